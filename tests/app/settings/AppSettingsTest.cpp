/*
 * Checks AppSettings, which keeps settings as a JSON file in a private folder. Registered defaults
 * are answered but never written, and the device id is made and saved on first read. apply parses
 * text against the schema and answers either an optional warning or an error coded kRejected or
 * kNotSaved; setValue stores a typed value. Typed reads convert stored values of other types, and
 * the two protective settings fall back to their defaults with a single warning. Each read sees
 * the latest write of any object on the same folder, concurrent writers lose nothing, keys the
 * schema does not know survive, and a corrupt file is warned about once and kept as a copy before
 * being replaced.
 */
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "app/settings/SettingsSchema.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <limits>
#include <thread>

namespace {

class AppSettingsTest : public testing::Test {
protected:
    // The folder sits two levels below the temporary one, so one test can check that both levels
    // are created private. Defaults are registered here so every test starts from them.
    AppSettingsTest() : folder_(dir_.path() + "/config/Brimwell"), settings_(folder_) {
        settings_.registerDefaults();
    }

    // Reads the file named by filePath; a missing file reads as empty.
    QByteArray fileBytes() const {
        QFile file(settings_.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // mkpath comes first because the folder may not exist yet when only defaults have been read.
    // Truncate drops the previous case's contents. A failed ASSERT ends only this helper.
    void writeFile(const QByteArray& bytes) const {
        QDir().mkpath(folder_);
        QFile file(settings_.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Declaration order matters: folder_ is built from dir_, and settings_ from folder_.
    QTemporaryDir dir_;
    QString folder_;
    AppSettings settings_;
};

TEST_F(AppSettingsTest, SnapshotHoldsTheDefaultsUntilTheDeviceIdIsFirstRead) {
    QVariantMap snapshot = settings_.snapshot();
    // Sixteen keys come from the defaults, without the device id.
    EXPECT_EQ(snapshot.size(), 16);
    EXPECT_FALSE(snapshot.contains(SettingsKey::syncDeviceId));
    EXPECT_EQ(snapshot.value("hotkey").toString(), "Shift+Super+V");
    EXPECT_FALSE(QFile::exists(settings_.filePath())) << "defaults are never written";

    // The first read makes the id and saves it, so it turns up in a second object and the snapshot
    // grows to 17 keys.
    const QString id = settings_.syncDeviceId();
    // Upper-case hexadecimal in 8-4-4-4-12 groups.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(settings_.syncDeviceId(), id);
    AppSettings another(folder_);
    EXPECT_EQ(another.syncDeviceId(), id);
    snapshot = settings_.snapshot();
    EXPECT_EQ(snapshot.size(), 17);
    EXPECT_EQ(snapshot.value(SettingsKey::syncDeviceId).toString(), id);
}

// An empty stored id counts as none: a new one of 36 characters (32 hex digits and 4 hyphens) is
// made and stored in its place.
TEST_F(AppSettingsTest, AnEmptyStoredDeviceIdIsReplaced) {
    ASSERT_TRUE(settings_.setValue(SettingsKey::syncDeviceId, QString()).has_value());
    const QString id = settings_.syncDeviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(settings_.stringValue(SettingsKey::syncDeviceId), id);
}

// The snapshot's hotkey comes from KeyboardShortcuts and not from the settings file; the default
// reads as Shift+Meta+V as a key sequence and as Shift+Super+V in the snapshot.
TEST_F(AppSettingsTest, TheHotkeyIsTheShortcutFacilitysChoiceKeptApart) {
    KeyboardShortcuts& shortcuts = settings_.shortcuts();
    const KeyboardShortcuts::Name& openPanel = KeyboardShortcuts::openPanel();
    EXPECT_EQ(shortcuts.shortcut(openPanel), QKeySequence("Shift+Meta+V"));

    ASSERT_TRUE(shortcuts.setShortcut(openPanel, QKeySequence("Ctrl+Alt+H")).has_value());
    // A new object sees the recorded choice, so it is persisted, yet the settings file is still
    // not created.
    EXPECT_EQ(AppSettings(folder_).snapshot().value("hotkey").toString(), "Ctrl+Alt+H");
    EXPECT_FALSE(QFile::exists(settings_.filePath())) << "the choice is not a settings key";

    // Clearing the shortcut leaves an empty sequence and an empty hotkey text.
    ASSERT_TRUE(shortcuts.setShortcut(openPanel, QKeySequence()).has_value());
    EXPECT_TRUE(shortcuts.shortcut(openPanel).isEmpty());
    EXPECT_EQ(settings_.snapshot().value("hotkey").toString(), "");
}

struct ApplyCase {
    QString key;
    QString value;
    // An invalid QVariant marks a case whose value must be rejected with exactly the given
    // message.
    QVariant stored;  // invalid when rejected
    QString message;
};

TEST_F(AppSettingsTest, ApplyValidatesStoresAndExplains) {
    // Booleans take true, false, yes, no, 1 and 0 in any case, but not "on" or empty. Integers
    // take an optional plus sign and range up to the int64 maximum, with no minus, fraction, space
    // or overflow. Strings are kept verbatim. Themes are lower-cased and checked against their
    // lists. Lists split on commas, trim each entry, drop empty ones and keep duplicates. Keys are
    // case-sensitive, and syncDeviceId cannot be set through apply.
    const QList<ApplyCase> cases{
        {"pasteAutomatically", "YES", true, {}},
        {"pasteAutomatically", "0", false, {}},
        {"ocrImages", "No", false, {}},
        {"hasSeenWelcome", "TRUE", true, {}},
        {"pasteAutomatically", "on", {}, "pasteAutomatically needs true or false"},
        {"syncEnabled", "", {}, "syncEnabled needs true or false"},
        {"historyLimit", "+20", qint64(20), {}},
        {"historyLimit", "0", qint64(0), {}},
        {"maxItemMegabytes",
         "9223372036854775807",
         qint64(std::numeric_limits<int64_t>::max()),
         {}},
        {"historyLimit", "-5", {}, "historyLimit needs a non-negative integer"},
        {"historyLimit", "1.5", {}, "historyLimit needs a non-negative integer"},
        {"historyLimit", " 20", {}, "historyLimit needs a non-negative integer"},
        {"retentionDays", "9223372036854775808", {}, "retentionDays needs a non-negative integer"},
        {"retentionDays", "", {}, "retentionDays needs a non-negative integer"},
        {"syncFolderPath", "", QString(), {}},
        {"syncFolderPath", " /a=b ", QString(" /a=b "), {}},
        {"appearanceTheme", "DARK", QString("dark"), {}},
        {"appearanceTheme", "blue", {}, "appearanceTheme needs system, light or dark"},
        {"accentTheme", "Blue", QString("blue"), {}},
        {"accentTheme",
         "teal",
         {},
         "accentTheme needs one of: system, blue, purple, pink, red, orange, yellow, green, "
         "graphite"},
        {"excludedBundleIds", " a.b , ,c\t,,a.b", QStringList{"a.b", "c", "a.b"}, {}},
        {"excludedBundleIds", "", QStringList{}, {}},
        {"excludedBundleIds", " , \t", QStringList{}, {}},
        {"historylimit",
         "5",
         {},
         "unknown setting historylimit; known: " + SettingsKey::all().join(", ")},
        {"syncDeviceId",
         "X",
         {},
         "unknown setting syncDeviceId; known: " + SettingsKey::all().join(", ")},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE((c.key + "=" + c.value).toStdString());
        // Kept so a rejected case can show that the stored value did not change.
        const std::optional<QVariant> before = settings_.storedValue(c.key);
        const Result<QString> applied = settings_.apply(c.key, c.value);
        if (c.stored.isValid()) {
            ASSERT_TRUE(applied.has_value()) << applied.error().message.toStdString();
            // A fresh object reads the file, proving the value was written and not only held in
            // memory.
            const std::optional<QVariant> stored = AppSettings(folder_).storedValue(c.key);
            ASSERT_TRUE(stored.has_value());
            // Lists are compared through stringListValue. Other values are compared as stored and
            // by whether both are Bool, so "0" must store false and not the number 0.
            if (c.stored.typeId() == QMetaType::QStringList) {
                EXPECT_EQ(settings_.stringListValue(c.key), c.stored.toStringList());
            } else {
                EXPECT_EQ(*stored, c.stored);
                EXPECT_EQ(stored->typeId() == QMetaType::Bool,
                          c.stored.typeId() == QMetaType::Bool);
            }
        } else {
            ASSERT_FALSE(applied.has_value());
            EXPECT_EQ(applied.error().code, AppSettings::kRejected);
            EXPECT_EQ(applied.error().message, c.message);
            EXPECT_EQ(settings_.storedValue(c.key), before) << "a rejected value stores nothing";
        }
    }
}

// The default is 500 items with no age limit. A count of 0 reads as 1. Negative values stored
// through setValue skip apply's checks: negative days mean no age limit, and a negative count
// reads as 1.
TEST_F(AppSettingsTest, RetentionPolicyComesFromTheSettings) {
    EXPECT_EQ(settings_.retentionPolicy(), (RetentionPolicy{500, std::nullopt}));
    ASSERT_TRUE(settings_.apply("historyLimit", "0").has_value());
    ASSERT_TRUE(settings_.apply("retentionDays", "30").has_value());
    EXPECT_EQ(settings_.retentionPolicy(), (RetentionPolicy{1, 30}));
    ASSERT_TRUE(settings_.setValue(SettingsKey::retentionDays, qint64(-3)).has_value());
    ASSERT_TRUE(settings_.setValue(SettingsKey::historyLimit, qint64(-8)).has_value());
    EXPECT_EQ(settings_.retentionPolicy(), (RetentionPolicy{1, std::nullopt}));
}

// Zero megabytes gives 1,048,576 bytes. "a,b,a" keeps its duplicate in the store, but the policy
// holds a and b once. The largest megabyte count gives the int64 maximum in bytes.
TEST_F(AppSettingsTest, CapturePolicyComesFromTheSettingsAtEachRead) {
    EXPECT_EQ(settings_.capturePolicy(), CapturePolicy(CapturePolicy::defaultExcludedBundleIds(),
                                                       CapturePolicy::defaultMaxBytes, true));
    ASSERT_TRUE(settings_.apply("maxItemMegabytes", "0").has_value());
    ASSERT_TRUE(settings_.apply("ignoreConcealed", "false").has_value());
    ASSERT_TRUE(settings_.apply("excludedBundleIds", "a,b,a").has_value());
    EXPECT_EQ(settings_.capturePolicy(), CapturePolicy({"a", "b"}, 1'048'576, false));
    ASSERT_TRUE(settings_.apply("maxItemMegabytes", "9223372036854775807").has_value());
    ASSERT_TRUE(settings_.apply("excludedBundleIds", "").has_value());
    EXPECT_EQ(settings_.capturePolicy(),
              CapturePolicy({}, std::numeric_limits<int64_t>::max(), false));
}

// A slip in a hand-edited file must not turn protection off: a value of the two settings
// that guard secrets which does not read as its type stands for the default.
TEST_F(AppSettingsTest, UnreadableProtectiveSettingsMeanTheirDefaultsWithAWarning) {
    // What the policy must be whenever a protective value cannot be read as its type.
    const CapturePolicy defaults(CapturePolicy::defaultExcludedBundleIds(),
                                 CapturePolicy::defaultMaxBytes, true);
    struct Case {
        QByteArray file;
        CapturePolicy policy;
        bool warned;
    };
    // A list that is not an array of strings, or a flag that does not read as a boolean, falls
    // back to the default and warns. " No " and 0 both read as false, without a warning.
    const QList<Case> cases{
        {R"({"excludedBundleIds": "a.b"})", defaults, true},
        {R"({"excludedBundleIds": ["a", 1]})", defaults, true},
        {R"({"excludedBundleIds": {"a": "b"}})", defaults, true},
        {R"({"excludedBundleIds": null})", defaults, true},
        {R"({"ignoreConcealed": "on"})", defaults, true},
        {R"({"ignoreConcealed": [false]})", defaults, true},
        {R"({"ignoreConcealed": {}})", defaults, true},
        {R"({"excludedBundleIds": [], "ignoreConcealed": " No "})",
         CapturePolicy({}, CapturePolicy::defaultMaxBytes, false), false},
        {R"({"excludedBundleIds": ["a"], "ignoreConcealed": 0})",
         CapturePolicy({"a"}, CapturePolicy::defaultMaxBytes, false), false},
    };
    // Static because a message handler cannot capture; it collects warnings only.
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg) {
                warnings << message;
            }
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        warnings.clear();
        writeFile(c.file);
        // Two reads of the same file must give one warning, not one per read.
        EXPECT_EQ(settings_.capturePolicy(), c.policy);
        EXPECT_EQ(settings_.capturePolicy(), c.policy);
        EXPECT_EQ(warnings.size(), c.warned ? 1 : 0) << warnings.join("\n").toStdString();
        if (c.warned && !warnings.isEmpty()) {
            EXPECT_TRUE(warnings.first().contains("its default is in force"))
                << warnings.first().toStdString();
        }
    }
    // Restores the earlier handler so later tests log as usual.
    qInstallMessageHandler(previous);
    // The last case's file is still in place, so the stored list is just "a".
    EXPECT_EQ(settings_.stringListValue(SettingsKey::excludedBundleIds), QStringList{"a"});
}

TEST_F(AppSettingsTest, EmptyingTheExcludedAppsWarnsThatTheDefaultsAreGone) {
    // Emptying the list succeeds with a warning text; the other changes below succeed with an
    // empty one.
    const Result<QString> emptied = settings_.apply("excludedBundleIds", " , ");
    ASSERT_TRUE(emptied.has_value());
    EXPECT_TRUE(emptied->contains("the default exclusions are removed")) << emptied->toStdString();
    EXPECT_TRUE(settings_.capturePolicy().excludedBundleIds.isEmpty());
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{
             {"excludedBundleIds", "a"}, {"syncFolderPath", ""}, {"ignoreConcealed", "false"}}) {
        const Result<QString> applied = settings_.apply(key, value);
        ASSERT_TRUE(applied.has_value());
        EXPECT_EQ(*applied, QString()) << key.toStdString();
    }
}

TEST(AppSettingsMaxBytes, IsAtLeastOneMegabyteAndClampedAtTheTop) {
    // Bytes are megabytes times 1,048,576, with at least one megabyte for zero or negative input:
    // 50 gives 52,428,800.
    EXPECT_EQ(AppSettings::maxBytes(0), 1'048'576);
    EXPECT_EQ(AppSettings::maxBytes(-4), 1'048'576);
    EXPECT_EQ(AppSettings::maxBytes(50), 52'428'800);
    // (2^43 − 1) × 2^20 = 2^63 − 2^20, which is the int64 maximum minus 1,048,575. At 2^43 the
    // product would reach 2^63 and overflow, so it is clamped to the maximum.
    EXPECT_EQ(AppSettings::maxBytes((int64_t(1) << 43) - 1),
              std::numeric_limits<int64_t>::max() - 1'048'575);
    EXPECT_EQ(AppSettings::maxBytes(int64_t(1) << 43), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(AppSettings::maxBytes(std::numeric_limits<int64_t>::max()),
              std::numeric_limits<int64_t>::max());
}

// Hand-edited files hold values of other types; reads convert what can be converted.
TEST_F(AppSettingsTest, TypedReadsConvertStoredValuesOfOtherTypes) {
    // "12" reads as 12, 0 as false, "yes" and 2 as true, 3.9 as 3 and 42 as "42". A list holding a
    // number reads as none, and a list where a string belongs reads as none.
    writeFile(R"({"historyLimit": "12", "pasteAutomatically": 0, "ocrImages": "yes",
                  "retentionDays": 3.9, "syncFolderPath": 42, "excludedBundleIds": ["a", 1],
                  "accentTheme": ["x"], "preferPlainText": 2, "someList": ["a", 1]})");
    EXPECT_EQ(settings_.integerValue(SettingsKey::historyLimit), 12);
    EXPECT_FALSE(settings_.boolValue(SettingsKey::pasteAutomatically));
    EXPECT_TRUE(settings_.boolValue(SettingsKey::ocrImages));
    EXPECT_TRUE(settings_.boolValue(SettingsKey::preferPlainText));
    EXPECT_EQ(settings_.integerValue(SettingsKey::retentionDays), 3);
    EXPECT_EQ(settings_.stringValue(SettingsKey::syncFolderPath), "42");
    EXPECT_EQ(settings_.stringListValue("someList"), std::nullopt);
    // For excludedBundleIds an unreadable list gives the schema default instead of none.
    EXPECT_EQ(settings_.stringListValue(SettingsKey::excludedBundleIds),
              SettingsSchema::find(SettingsKey::excludedBundleIds)->defaultValue.toStringList())
        << "a setting that guards secrets reads as its default instead";
    EXPECT_EQ(settings_.stringValue(SettingsKey::accentTheme), std::nullopt);
    // An unset, unregistered key reads as false and 0.
    EXPECT_FALSE(settings_.boolValue("neverSet"));
    EXPECT_EQ(settings_.integerValue("neverSet"), 0);
}

TEST_F(AppSettingsTest, FileKeepsTypesAndIsPrivate) {
    ASSERT_TRUE(settings_.apply("maxItemMegabytes", "9223372036854775807").has_value());
    ASSERT_TRUE(settings_.apply("ocrImages", "false").has_value());
    ASSERT_TRUE(settings_.apply("excludedBundleIds", "a/b,c").has_value());
    // Keys are sorted and indented by two spaces, a slash is escaped as \/, and the int64 maximum
    // is written as an exact integer.
    EXPECT_EQ(fileBytes().toStdString(),
              "{\n"
              "  \"excludedBundleIds\" : [\n"
              "    \"a\\/b\",\n"
              "    \"c\"\n"
              "  ],\n"
              "  \"maxItemMegabytes\" : 9223372036854775807,\n"
              "  \"ocrImages\" : false\n"
              "}\n");
    EXPECT_EQ(AppSettings(folder_).integerValue(SettingsKey::maxItemMegabytes),
              std::numeric_limits<int64_t>::max());
    // The file is readable and writable by its owner only, and both folders made for it are
    // owner-only.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(settings_.filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const QString& folder : {folder_, dir_.path() + "/config"}) {
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

TEST_F(AppSettingsTest, OtherKeysInTheFileSurviveWrites) {
    // Keys the schema does not know, and nested arrays holding null, must be written back
    // unchanged.
    writeFile(R"({"migratedFromPastehold": true, "somethingElse": {"nested": [1, null]}})");
    ASSERT_TRUE(settings_.apply("historyLimit", "7").has_value());
    EXPECT_EQ(settings_.storedValue("migratedFromPastehold"), QVariant(true));
    EXPECT_TRUE(fileBytes().contains("\"nested\" : [\n      1,\n      null\n    ]"))
        << fileBytes().toStdString();
}

// A value written through one object (another process, in effect) is seen by the next
// read of another, even when writes follow each other faster than the file system's
// clock and keep the file's size.
TEST_F(AppSettingsTest, EveryReadSeesTheLatestWrite) {
    AppSettings reader(folder_);
    reader.registerDefaults();
    EXPECT_EQ(reader.integerValue(SettingsKey::historyLimit), 500);
    // Values stay three digits long, so the file keeps its size across the one, then three, writes
    // made between reads.
    for (int value = 100; value < 160; value += 2) {
        ASSERT_TRUE(settings_.apply("historyLimit", QString::number(value)).has_value());
        ASSERT_EQ(reader.integerValue(SettingsKey::historyLimit), value);
        ASSERT_TRUE(settings_.apply("historyLimit", QString::number(value + 1)).has_value());
        ASSERT_TRUE(settings_.apply("historyLimit", QString::number(value + 2)).has_value());
        ASSERT_EQ(reader.integerValue(SettingsKey::historyLimit), value + 2);
    }
}

TEST_F(AppSettingsTest, ConcurrentWritersLoseNoChange) {
    // Each thread writes through its own object; a failed ASSERT ends only that thread's loop.
    auto writer = [this](const QString& key) {
        AppSettings own(folder_);
        for (int value = 1; value <= 40; ++value) {
            ASSERT_TRUE(own.setValue(key, qint64(value)).has_value());
        }
    };
    // Two threads write different keys; both ending at 40 shows that no write dropped the other
    // thread's latest value.
    std::thread first(writer, QString("historyLimit"));
    std::thread second(writer, QString("retentionDays"));
    first.join();
    second.join();
    EXPECT_EQ(settings_.integerValue(SettingsKey::historyLimit), 40);
    EXPECT_EQ(settings_.integerValue(SettingsKey::retentionDays), 40);
}

QStringList corruptCopies(const QString& folder) {
    return QDir(folder).entryList({"settings.json.corrupt-*"}, QDir::Files);
}

TEST_F(AppSettingsTest, ACorruptFileIsReportedOnceAndKeptBeforeItIsReplaced) {
    // Cut-off JSON that cannot be parsed.
    const QByteArray garbage = "{\"historyLimit\": 12,";
    writeFile(garbage);
    // Static so the capture-free handler can count; reset here in case the test runs again in the
    // same process.
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && message.contains("settings")) {
                ++warnings;
            }
        });
    // A corrupt file reads as defaults. Two reads and a snapshot must warn only once.
    EXPECT_EQ(settings_.integerValue(SettingsKey::historyLimit), 500);
    EXPECT_EQ(settings_.integerValue(SettingsKey::historyLimit), 500);
    settings_.snapshot();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(fileBytes(), garbage) << "reading never replaces the file";

    // The first write keeps the corrupt bytes as a copy and then writes a new file.
    ASSERT_TRUE(settings_.apply("retentionDays", "4").has_value());
    qInstallMessageHandler(previous);

    const QStringList copies = corruptCopies(folder_);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(folder_ + "/" + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), garbage);
    // The copy is not readable by group or others.
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(settings_.integerValue(SettingsKey::retentionDays), 4);
    // The value in the corrupt file is not recovered: historyLimit stays at its default of 500.
    EXPECT_EQ(settings_.integerValue(SettingsKey::historyLimit), 500);
}

// Tests run as root, for whom file modes do not stop reading; a folder in the file's place
// cannot be read by anyone, nor copied.
TEST_F(AppSettingsTest, AFileThatCannotBeKeptAsACopyIsNotReplaced) {
    // A folder where the file should be: reads fall back to defaults, and the write fails with
    // kNotSaved and leaves the folder as it was.
    QDir().mkpath(settings_.filePath());
    EXPECT_EQ(settings_.integerValue(SettingsKey::historyLimit), 500);
    const Result<QString> applied = settings_.apply("historyLimit", "3");
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().code, AppSettings::kNotSaved);
    EXPECT_TRUE(QFileInfo(settings_.filePath()).isDir());
}

}  // namespace
