/*
 * Checks ExclusionsModel against real files in a temporary folder: the excluded-id list it reads
 * from and writes to AppSettings, the trust state it takes from the key sender, the running apps
 * it offers from the workspace, and the names and icons it finds in desktop entries. The fixture
 * points XDG_DATA_HOME and XDG_DATA_DIRS into that folder and keeps the settings there too, so
 * each test starts with nothing stored and no entries. ScopedEnv and ScopedLocale put process-wide
 * state back when they go out of scope. Every model is built over the fixture's settings,
 * workspace and key sender, and a second AppSettings on the same folder stands in for another
 * writer.
 */
#include "app/capture/ExclusionsModel.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "core/CapturePolicy.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    // The members are set up in declaration order, so `had_` and `old_` are read before qputenv
    // overwrites the variable. `name_` keeps the pointer and not a copy, so the string must
    // outlive this object; the fixture passes literals.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // qgetenv gives an empty value both for an unset variable and for one set to "", so `had_`
        // decides whether to restore the value or remove the variable.
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Counts the emissions of one signal.
class SignalCount {
public:
    // The count starts at zero and only grows when the signal fires; clear() resets it so that
    // each table step in a test counts only its own emissions.
    template <typename Signal>
    SignalCount(const ExclusionsModel* model, Signal signal) {
        QObject::connect(model, signal, [this] { ++count_; });
    }
    int count() const { return count_; }
    void clear() { count_ = 0; }

private:
    int count_ = 0;
};

// Makes `locale` the default locale for the life of the object.
class ScopedLocale {
public:
    // `old_` is default-constructed before this body runs, so it holds the default locale that was
    // in force before the new one is set.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

// Member order matters here: `dir_` must exist before the paths built from it, and both
// environment variables must be set before `settings_` and any model are built. sys1 is listed
// before sys2, so sys1 comes first in the data-folder search.
class ExclusionsModelTest : public testing::Test {
protected:
    ExclusionsModelTest()
        : dataHome_(dir_.path() + "/home"),
          systemData_(dir_.path() + "/sys1"),
          otherData_(dir_.path() + "/sys2"),
          home_("XDG_DATA_HOME", dataHome_.toUtf8()),
          dirs_("XDG_DATA_DIRS", (systemData_ + ':' + otherData_).toUtf8()),
          settings_(dir_.path() + "/config") {}

    // Writes applications/<fileName> under `dataDir`.
    static void writeEntry(const QString& dataDir, const QString& fileName,
                           const QByteArray& bytes) {
        // These ASSERTs end only this helper, not the test, so a failed write shows up later as a
        // wrong name or installed state.
        ASSERT_TRUE(QDir().mkpath(dataDir + "/applications"));
        QFile file(dataDir + "/applications/" + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Adds the Type and Exec keys to the caller's keys, so `entry("Name=Viewer")` yields a
    // four-line entry that ends in a newline.
    static QByteArray entry(const QByteArray& keys) {
        return "[Desktop Entry]\nType=Application\nExec=true\n" + keys + "\n";
    }

    // A square PNG filled with `color`, written to `path`.
    static void writeImage(const QString& path, const QColor& color, int size = 32) {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    // Each call builds a fresh model over the same settings, so it reads whatever is stored at
    // that moment.
    std::unique_ptr<ExclusionsModel> makeModel() {
        return std::make_unique<ExclusionsModel>(settings_, workspace_, keySender_);
    }

    // storedValue tells "nothing stored" apart from a registered default; the marker makes a
    // missing value fail comparisons instead of matching an empty list.
    QStringList storedIds() const {
        const auto stored = settings_.storedValue(SettingsKey::excludedBundleIds);
        return stored ? stored->toStringList() : QStringList{"<nothing stored>"};
    }

    QTemporaryDir dir_;
    QString dataHome_;
    QString systemData_;
    QString otherData_;
    ScopedEnv home_;
    ScopedEnv dirs_;
    AppSettings settings_;
    FakeWorkspace workspace_;
    FakeKeySender keySender_;
};

// The defaults are registered but not stored, so the first model shows the default set, sorted. A
// second settings object on the same folder then sees the list the first model wrote: the added id
// comes last and the removed one is gone.
TEST_F(ExclusionsModelTest, ListIsReadFromTheSettingAndSurvivesANewModel) {
    settings_.registerDefaults();
    {
        auto model = makeModel();
        QStringList defaults = CapturePolicy::defaultExcludedBundleIds().values();
        defaults.sort();
        EXPECT_EQ(model->bundleIds(), defaults) << "the registered default list";
        ASSERT_TRUE(model->remove("com.apple.Passwords").has_value());
        ASSERT_TRUE(model->add("org.example.Vault").has_value());
    }
    AppSettings reopened(dir_.path() + "/config");
    ExclusionsModel model(reopened, workspace_, keySender_);
    ASSERT_FALSE(model.bundleIds().isEmpty());
    EXPECT_EQ(model.bundleIds().last(), "org.example.Vault");
    EXPECT_FALSE(model.bundleIds().contains("com.apple.Passwords"));
    EXPECT_EQ(model.bundleIds(), reopened.stringListValue(SettingsKey::excludedBundleIds));
}

// What is shown is what is in force: a stored value that is not a list of strings stands
// for the default exclusions, so the list shows those.
TEST_F(ExclusionsModelTest, ASettingThatIsNotAListOfStringsShowsTheDefaultList) {
    // With nothing stored and no defaults registered, the model has no list at all.
    EXPECT_TRUE(makeModel()->bundleIds().isEmpty()) << "nothing stored, no default registered";
    QStringList defaults(CapturePolicy::defaultExcludedBundleIds().cbegin(),
                         CapturePolicy::defaultExcludedBundleIds().cend());
    defaults.sort();
    // A lone string, a list that mixes a string with a number, and a plain number are each
    // expected to show the defaults. The list of strings that follows is kept verbatim, with its
    // order and its duplicate.
    const QList<QVariant> values{QVariant("org.example.Vault"), QVariant(QVariantList{"a", 1}),
                                 QVariant(42)};
    for (const QVariant& value : values) {
        ASSERT_TRUE(settings_.setValue(SettingsKey::excludedBundleIds, value).has_value());
        EXPECT_EQ(makeModel()->bundleIds(), defaults) << value.toString().toStdString();
    }
    ASSERT_TRUE(settings_.setValue(SettingsKey::excludedBundleIds, QVariantList{"b", "a", "b"})
                    .has_value());
    EXPECT_EQ(makeModel()->bundleIds(), QStringList({"b", "a", "b"})) << "kept as stored";
}

TEST_F(ExclusionsModelTest, AddAndRemoveWriteTheWholeList) {
    ASSERT_TRUE(
        settings_.setValue(SettingsKey::excludedBundleIds, QStringList{"a", "b", "a"}).has_value());
    struct Step {
        const char* operation;
        QString id;
        QStringList expected;
        bool announced;
    };
    // Read together, the steps expect add to append unless the id is already present or empty,
    // remove to drop every copy ("a" leaves "b", "c", "C"), ids to be compared with case, and the
    // signal to fire only when the list changes.
    const QList<Step> steps{
        {"add", "c", {"a", "b", "a", "c"}, true},
        {"add", "c", {"a", "b", "a", "c"}, false},
        {"add", "C", {"a", "b", "a", "c", "C"}, true},
        {"add", "", {"a", "b", "a", "c", "C"}, false},
        {"remove", "a", {"b", "c", "C"}, true},
        {"remove", "unknown", {"b", "c", "C"}, false},
        {"remove", "c", {"b", "C"}, true},
        {"add", "a", {"b", "C", "a"}, true},
    };
    auto model = makeModel();
    SignalCount changed(model.get(), &ExclusionsModel::bundleIdsChanged);
    for (const Step& step : steps) {
        const std::string label = std::string(step.operation) + " " + step.id.toStdString();
        changed.clear();
        // Even the steps that change nothing (a duplicate, an empty id, an unknown id) must
        // succeed, so the assertion below holds for every row.
        const Result<void> result = std::string_view(step.operation) == "add"
                                        ? model->add(step.id)
                                        : model->remove(step.id);
        ASSERT_TRUE(result.has_value()) << label;
        EXPECT_EQ(model->bundleIds(), step.expected) << label;
        EXPECT_EQ(storedIds(), step.expected) << label;
        EXPECT_EQ(changed.count(), step.announced ? 1 : 0) << label;
    }
}

// Before the call nothing is stored, since the defaults are only registered. Removing an id that
// is not there still stores the full default list.
TEST_F(ExclusionsModelTest, RemovingAnAbsentIdStillWritesTheList) {
    settings_.registerDefaults();
    auto model = makeModel();
    ASSERT_FALSE(settings_.storedValue(SettingsKey::excludedBundleIds).has_value());
    ASSERT_TRUE(model->remove("org.example.Absent").has_value());
    EXPECT_EQ(storedIds(), model->bundleIds());
    EXPECT_EQ(storedIds().size(), CapturePolicy::defaultExcludedBundleIds().size());
}

// A failed write leaves the shown list empty, returns an error with a message, and emits no change
// signal, for add and for remove alike.
TEST_F(ExclusionsModelTest, AFailedWriteLeavesTheListAsStored) {
    // The settings folder would have to be made inside a regular file.
    QFile blocker(dir_.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings unwritable(dir_.path() + "/blocker/config");
    ExclusionsModel model(unwritable, workspace_, keySender_);
    SignalCount changed(&model, &ExclusionsModel::bundleIdsChanged);

    const Result<void> added = model.add("org.example.Vault");
    ASSERT_FALSE(added.has_value());
    EXPECT_FALSE(added.error().message.isEmpty());
    EXPECT_TRUE(model.bundleIds().isEmpty());
    EXPECT_FALSE(model.remove("org.example.Vault").has_value());
    EXPECT_EQ(changed.count(), 0);
}

// The first reload picks up both the list written by another settings object and the fake's trust
// flag set to false, and emits each signal once. The second reload finds nothing new and emits
// neither. The fake starts out trusted, as the first expectation shows.
TEST_F(ExclusionsModelTest, ReloadPicksUpOtherWritersAndTheTrustState) {
    auto model = makeModel();
    EXPECT_TRUE(model->accessibilityGranted());
    SignalCount idsChanged(model.get(), &ExclusionsModel::bundleIdsChanged);
    SignalCount trustChanged(model.get(), &ExclusionsModel::accessibilityGrantedChanged);

    AppSettings commandLine(dir_.path() + "/config");
    // apply takes the comma-separated text form, and the model is expected to read it as two
    // trimmed ids.
    ASSERT_TRUE(commandLine.apply(SettingsKey::excludedBundleIds, "x.one, x.two").has_value());
    keySender_.trusted = false;
    model->reload();
    EXPECT_EQ(model->bundleIds(), QStringList({"x.one", "x.two"}));
    EXPECT_FALSE(model->accessibilityGranted());
    EXPECT_EQ(idsChanged.count(), 1);
    EXPECT_EQ(trustChanged.count(), 1);

    model->reload();
    EXPECT_EQ(idsChanged.count(), 1) << "nothing changed, nothing announced";
    EXPECT_EQ(trustChanged.count(), 1);
}

TEST_F(ExclusionsModelTest, RunningAppsLeaveOutExclusionsAndSortByNameIgnoringCase) {
    // A fixed locale keeps the order below stable. "Äpfel" lands between "alpha" and "Beta" only
    // under locale-aware, case-blind ordering; a plain code-point comparison would put it after
    // "zed".
    ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(settings_.setValue(SettingsKey::excludedBundleIds, QStringList{"org.example.Vault"})
                    .has_value());
    workspace_.running = {
        {"org.example.Beta", "Beta"},
        {"org.example.Vault", "Vault"},
        {"org.example.Alpha", "Alpha"},
        {"", "No id"},
        {"org.example.Nameless", ""},
        {"org.example.alpha", "alpha"},
        {"org.example.Apfel", QString::fromUtf8("\xc3\x84pfel")},
        {"org.example.Zed", "zed"},
    };
    // The excluded Vault and the entry with an empty id are left out. The nameless app shows its
    // id as its name, so it sorts under "o", between "Beta" and "zed".
    const QList<AppIdentity> expected{
        // Equal but for case: the workspace's order stands.
        {"org.example.Alpha", "Alpha"},
        {"org.example.alpha", "alpha"},
        {"org.example.Apfel", QString::fromUtf8("\xc3\x84pfel")},
        {"org.example.Beta", "Beta"},
        {"org.example.Nameless", "org.example.Nameless"},
        {"org.example.Zed", "zed"},
    };
    auto model = makeModel();
    EXPECT_EQ(model->runningApps(), expected);

    // Excluding an id removes it from the offer at once, so the list shrinks by exactly one.
    ASSERT_TRUE(model->add("org.example.Beta").has_value());
    const QList<AppIdentity> offered = model->runningApps();
    EXPECT_EQ(offered.size(), expected.size() - 1);
    EXPECT_FALSE(offered.contains(AppIdentity{"org.example.Beta", "Beta"}));
}

TEST_F(ExclusionsModelTest, DisplayNamePrefersTheDesktopEntryThenKnownNamesThenTheId) {
    // Together these files cover the lookups: a data-home entry shadows a system one with the same
    // file name, the second system folder is searched too, ids match file names regardless of
    // case, StartupWMClass matches regardless of case, and Hidden=true in the higher folder hides
    // the lower entry.
    writeEntry(dataHome_, "org.example.Editor.desktop",
               entry("Name=Editor\nName[de]=Bearbeiter\nName[de_AT]=Editor (AT)"));
    writeEntry(systemData_, "org.example.Editor.desktop", entry("Name=Shadowed Editor"));
    writeEntry(otherData_, "org.example.Viewer.desktop", entry("Name=Viewer"));
    writeEntry(systemData_, "lowercase.app.desktop", entry("Name=Lower Case"));
    writeEntry(systemData_, "Mixed.Case.desktop", entry("Name=Mixed Case"));
    writeEntry(systemData_, "org.example.Terminal.desktop",
               entry("Name=Terminal\nStartupWMClass=ExampleTerm"));
    writeEntry(systemData_, "org.keepassxc.KeePassXC.desktop", entry("Name=KeePassXC (local)"));
    writeEntry(dataHome_, "org.example.Gone.desktop", entry("Name=Gone\nHidden=true"));
    writeEntry(systemData_, "org.example.Gone.desktop", entry("Name=Gone below"));

    struct Case {
        QString id;
        QLocale locale;
        QString name;
        bool installed;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Name[de_AT] is picked over Name[de] for Austria, and plain Name for English. An installed
    // entry beats a known name (KeePassXC). Known names apply only to uninstalled ids and are
    // matched with case, so the upper-case 1Password id falls back to itself. An empty id gives an
    // empty name.
    const QList<Case> cases{
        {"org.example.Editor", english, "Editor", true},
        {"org.example.Editor", QLocale(QLocale::German, QLocale::Germany), "Bearbeiter", true},
        {"org.example.Editor", QLocale(QLocale::German, QLocale::Austria), "Editor (AT)", true},
        {"org.example.Viewer", english, "Viewer", true},
        {"Lowercase.App", english, "Lower Case", true},
        {"MIXED.CASE", english, "Mixed Case", true},
        {"exampleterm", english, "Terminal", true},
        {"org.keepassxc.KeePassXC", english, "KeePassXC (local)", true},
        {"org.example.Gone", english, "org.example.Gone", false},
        {"com.agilebits.onepassword7", english, "1Password 7", false},
        {"com.apple.keychainaccess", english, "Keychain Access", false},
        {"com.bitwarden.desktop", english, "Bitwarden", false},
        {"org.example.Unknown", english, "org.example.Unknown", false},
        {"COM.AGILEBITS.ONEPASSWORD7", english, "COM.AGILEBITS.ONEPASSWORD7", false},
        {"", english, "", false},
    };
    auto model = makeModel();
    // One model serves every case while the default locale changes between iterations, so the
    // localized name is expected to follow the locale in force at each call.
    for (const Case& c : cases) {
        ScopedLocale locale(c.locale);
        const std::string label = c.id.toStdString() + " in " + c.locale.name().toStdString();
        EXPECT_EQ(model->displayName(c.id), c.name) << label;
        EXPECT_EQ(model->isInstalled(c.id), c.installed) << label;
    }
}

// Every default exclusion needs a known name, so it reads well even when no desktop entry exists;
// the two Linux ids check names from that table.
TEST_F(ExclusionsModelTest, EveryDefaultExcludedAppHasAKnownName) {
    for (const QString& id : CapturePolicy::defaultExcludedBundleIds()) {
        EXPECT_TRUE(ExclusionsModel::knownNames().contains(id)) << id.toStdString();
    }
    auto model = makeModel();
    EXPECT_EQ(model->displayName("kwalletmanager5"), "KWalletManager");
    EXPECT_EQ(model->displayName("org.gnome.seahorse.Application"), "Passwords and Keys");
}

TEST_F(ExclusionsModelTest, MalformedEntriesFallBackWithoutHarm) {
    // The binary sample is built with an explicit length so that its embedded NUL bytes are kept.
    // The other samples lack the Desktop Entry group, have only other groups, have empty names,
    // have keys without '=', are very large, or are empty.
    const QList<std::pair<QString, QByteArray>> files{
        {"binary", QByteArray("\x00\xff\xfe[Desktop Entry\x00Name=\xc3", 14)},
        {"nogroup", "Name=No Group\nIcon=x\n"},
        {"othergroup", "[Desktop Action new]\nName=Action\n[Other]\nName=Other\n"},
        {"emptyname", entry("Name=\nName[en]=")},
        {"noequals", "[Desktop Entry]\nName\n=Nameless\n"},
        {"huge", entry("Name=Huge\nComment=" + QByteArray(300 * 1024, 'x'))},
        {"empty", QByteArray()},
    };
    for (const auto& [id, bytes] : files) {
        writeEntry(dataHome_, id + ".desktop", bytes);
    }
    // A folder named like an entry must not be read as one.
    ASSERT_TRUE(QDir().mkpath(dataHome_ + "/applications/folder.desktop"));
    writeEntry(systemData_, "fine.desktop", entry("Name=Fine\nName[=Broken key\nIcon"));

    auto model = makeModel();
    // An id with no entry gives the generic icon, which every fallback below is compared against.
    const QImage generic = model->icon("org.example.NotInstalled");
    // The last two ids hold path separators; they are expected to count as unknown ids and not
    // reach any file.
    for (const QString& id :
         QStringList{"binary", "nogroup", "othergroup", "emptyname", "noequals", "huge", "empty",
                     "folder", "../home/applications/fine", "/etc/passwd"}) {
        EXPECT_FALSE(model->isInstalled(id)) << id.toStdString();
        EXPECT_EQ(model->displayName(id), id) << id.toStdString();
        EXPECT_EQ(model->icon(id), generic) << id.toStdString();
    }
    // In `fine`, broken keys after a good Name do not spoil that Name.
    EXPECT_EQ(model->displayName("fine"), "Fine");
}

// Covers an absolute icon path, an icon name found under the data home's pixmaps folder (128
// pixels, scaled down), and four cases that fall back to the generic icon: no Icon key, a missing
// file, a PNG header followed by junk, and a relative path.
TEST_F(ExclusionsModelTest, IconComesFromTheEntryElseTheGenericIcon) {
    const QString iconPath = dir_.path() + "/icons/editor.png";
    writeImage(iconPath, Qt::red);
    writeImage(dataHome_ + "/pixmaps/viewer-icon.png", Qt::blue, 128);
    QFile corrupt(dir_.path() + "/icons/corrupt.png");
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("\x89PNG\r\n\x1a\nnot really");
    corrupt.close();
    writeEntry(dataHome_, "org.example.Editor.desktop",
               entry("Name=Editor\nIcon=" + iconPath.toUtf8()));
    writeEntry(dataHome_, "org.example.Viewer.desktop", entry("Name=Viewer\nIcon=viewer-icon"));
    writeEntry(dataHome_, "org.example.NoIcon.desktop", entry("Name=No Icon"));
    writeEntry(dataHome_, "org.example.Missing.desktop",
               entry("Name=Missing\nIcon=" + dir_.path().toUtf8() + "/icons/missing.png"));
    writeEntry(dataHome_, "org.example.Corrupt.desktop",
               entry("Name=Corrupt\nIcon=" + dir_.path().toUtf8() + "/icons/corrupt.png"));
    writeEntry(dataHome_, "org.example.Relative.desktop",
               entry("Name=Relative\nIcon=icons/editor.png"));

    auto model = makeModel();
    const QImage generic = model->icon("org.example.NotInstalled");
    ASSERT_FALSE(generic.isNull());
    EXPECT_EQ(generic.size(), QSize(ExclusionsModel::kIconSize, ExclusionsModel::kIconSize));

    const QImage editor = model->icon("org.example.Editor");
    EXPECT_EQ(editor.size(), QSize(ExclusionsModel::kIconSize, ExclusionsModel::kIconSize));
    // Sampling at (32, 32) only works if kIconSize is above 32, so the 32-pixel red image is
    // expected to have been scaled up.
    EXPECT_EQ(QColor(editor.pixel(32, 32)), QColor(Qt::red));
    const QImage viewer = model->icon("org.example.Viewer");
    EXPECT_EQ(viewer.size(), QSize(ExclusionsModel::kIconSize, ExclusionsModel::kIconSize));
    EXPECT_EQ(QColor(viewer.pixel(32, 32)), QColor(Qt::blue));
    for (const char* id : {"org.example.NoIcon", "org.example.Missing", "org.example.Corrupt",
                           "org.example.Relative"}) {
        EXPECT_EQ(model->icon(id), generic) << id;
    }

    // Once read, an icon is served without reading its file again.
    ASSERT_TRUE(QFile::remove(iconPath));
    EXPECT_EQ(model->icon("org.example.Editor"), editor);
}

// Writes a minimal theme with one fixed 48-pixel folder and points QIcon at it, so the entry's
// Icon= name, which is not a path, must be resolved through the theme.
TEST_F(ExclusionsModelTest, IconNamesAreLookedUpInTheIconTheme) {
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    const QString themes = dir_.path() + "/themes";
    ASSERT_TRUE(QDir().mkpath(themes + "/brimtest/48x48/apps"));
    QFile index(themes + "/brimtest/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=brimtest\nDirectories=48x48/apps\n\n"
        "[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    writeImage(themes + "/brimtest/48x48/apps/org.example.Themed.png", Qt::green, 48);
    writeEntry(dataHome_, "org.example.Themed.desktop",
               entry("Name=Themed\nIcon=org.example.Themed"));
    QIcon::setThemeSearchPaths({themes});
    QIcon::setThemeName("brimtest");

    // The model is built and queried while the test theme is active.
    const QImage themed = makeModel()->icon("org.example.Themed");

    // Theme name and search paths are process-wide, so they are put back before the ASSERTs; a
    // failed ASSERT returns at once and would skip the restore.
    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);
    ASSERT_FALSE(themed.isNull());
    EXPECT_EQ(QColor(themed.pixel(themed.width() / 2, themed.height() / 2)), QColor(Qt::green));
}

}  // namespace
