/*
 * Exercises the settings window's tab state objects through a SettingsWindowController built from
 * the fixture's collaborators, plus the static helpers of SettingsTabs and HistorySettingsState.
 * Fakes from SettingsTestFixture let a test change what a tab sees, call a tab setter, then read
 * the stored settings or a fresh reader back. values and texts pull the option maps apart.
 * LocaleGuard pins the default locale so number formats are predictable and restores it
 * afterwards. Some tests build their own controller from altered collaborators to cover an OCR
 * reason, an update feed or a refused login item.
 */
#include "app/preferences/GeneralSettingsState.h"
#include "app/preferences/HistorySettingsState.h"
#include "app/preferences/PrivacySettingsState.h"
#include "app/preferences/SettingsTab.h"
#include "app/preferences/SettingsTestFixture.h"
#include "app/preferences/SyncSettingsState.h"
#include "app/preferences/UpdateController.h"
#include "app/settings/SettingsKey.h"
#include "support/WaitUntil.h"

#include <sys/stat.h>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <functional>

namespace {

// Each option is a map with "value" and "text" keys; a missing key converts to 0 or an empty
// string.
QList<int64_t> values(const QVariantList& options) {
    QList<int64_t> list;
    for (const QVariant& option : options) {
        list.append(option.toMap().value(QStringLiteral("value")).toLongLong());
    }
    return list;
}

QStringList texts(const QVariantList& options) {
    QStringList list;
    for (const QVariant& option : options) {
        list.append(option.toMap().value(QStringLiteral("text")).toString());
    }
    return list;
}

// saved_ is built before the constructor body runs and QLocale() gives the current default, so it
// holds the locale in force before setDefault. The destructor restores it even when an assertion
// ends the test early.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

class SettingsTabsTest : public SettingsTestFixture {
protected:
    void SetUp() override {
        SettingsTestFixture::SetUp();
        // The controller is made after the fixture's SetUp, so collaborators() already points at
        // the fixture's fakes.
        controller_ = std::make_unique<SettingsWindowController>(collaborators());
    }

    std::unique_ptr<SettingsWindowController> controller_;
};

// Each tab's int value maps back to the tab. fromName ignores case, as "sync" shows. Indexes 4 and
// -1 lie outside the four tabs and give nullopt.
TEST(SettingsTabTest, TabsInToolbarOrderAndByName) {
    QStringList titles;
    for (const SettingsTab tab : SettingsTabs::all()) {
        titles.append(SettingsTabs::title(tab));
        EXPECT_EQ(SettingsTabs::fromIndex(int(tab)), tab);
    }
    EXPECT_EQ(titles, (QStringList{"General", "History", "Sync", "Privacy"}));
    EXPECT_EQ(SettingsTabs::fromName("Privacy"), SettingsTab::privacy);
    EXPECT_EQ(SettingsTabs::fromName("sync"), SettingsTab::sync);
    EXPECT_EQ(SettingsTabs::fromName("colours"), std::nullopt);
    EXPECT_EQ(SettingsTabs::fromIndex(4), std::nullopt);
    EXPECT_EQ(SettingsTabs::fromIndex(-1), std::nullopt);
}

// including leaves a list that already holds the value unchanged and otherwise inserts it in
// sorted place. 750 lands between 500 and 1000, 2000 goes after 500, and 0 goes first.
TEST(HistoryOptionsTest, OutsideValuesJoinTheListInOrder) {
    const struct {
        int64_t value;
        QList<int64_t> options;
        QList<int64_t> offered;
    } cases[] = {
        {500,
         HistorySettingsState::historyLimitChoices(),
         {100, 250, 500, 1000, 2500, 5000, 10000}},
        {750,
         HistorySettingsState::historyLimitChoices(),
         {100, 250, 500, 750, 1000, 2500, 5000, 10000}},
        {14, HistorySettingsState::retentionDaysChoices(), {0, 1, 7, 14, 30, 90, 365}},
        {2000,
         HistorySettingsState::maxItemMegabytesChoices(),
         {5, 10, 25, 50, 100, 250, 500, 2000}},
        {0, HistorySettingsState::maxItemMegabytesChoices(), {0, 5, 10, 25, 50, 100, 250, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistorySettingsState::including(c.value, c.options), c.offered) << c.value;
    }
}

// Exact spans get named ages, such as 7 becoming "1 week" and 365 "1 year", while 14 and 1000 fall
// back to a day count. Clip counts take the locale's grouping, so 10000 is "10,000" in US English
// and "10.000" in German. Megabytes are not grouped, as "5000 MB" shows.
TEST(HistoryOptionsTest, Labels) {
    const LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList ages = {"Never",    "1 day",  "1 week",  "1 month",
                              "3 months", "1 year", "14 days", "1000 days"};
    QStringList shown;
    for (const int64_t days : {0, 1, 7, 30, 90, 365, 14, 1000}) {
        shown.append(HistorySettingsState::ageLabel(days));
    }
    EXPECT_EQ(shown, ages);
    EXPECT_EQ(HistorySettingsState::megabytesLabel(500), "500 MB");
    EXPECT_EQ(HistorySettingsState::megabytesLabel(5000), "5000 MB");
    EXPECT_EQ(HistorySettingsState::clipCountLabel(10000), "10,000 clips");
    EXPECT_EQ(HistorySettingsState::clipCountLabel(100), "100 clips");
    // The guards unwind in reverse order: german restores US English, then english restores the
    // locale the test started with.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(HistorySettingsState::clipCountLabel(10000), "10.000 clips");
}

TEST_F(SettingsTabsTest, HistoryPickersShowAValueSetElsewhereAndWriteThrough) {
    const LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    HistorySettingsState& history = controller_->history();
    // The values are written straight to settings, as another part of the app would, and refresh
    // makes the tab read them.
    ASSERT_TRUE(settings_.apply(SettingsKey::historyLimit, "750"));
    ASSERT_TRUE(settings_.apply(SettingsKey::retentionDays, "14"));
    history.refresh();

    EXPECT_EQ(values(history.historyLimitOptions()),
              (QList<int64_t>{100, 250, 500, 750, 1000, 2500, 5000, 10000}));
    // Index 3 is where including put 750, so the picker shows a value the stock list lacks.
    EXPECT_EQ(history.historyLimitIndex(), 3);
    EXPECT_EQ(texts(history.historyLimitOptions()).at(3), "750 clips");
    EXPECT_EQ(texts(history.historyLimitOptions()).last(), "10,000 clips");
    // Entries 2 to 4 show 14 days inserted between a week and a month, which is why its index is
    // 3.
    EXPECT_EQ(texts(history.retentionDaysOptions()).mid(2, 3),
              (QStringList{"1 week", "14 days", "1 month"}));
    EXPECT_EQ(history.retentionDaysIndex(), 3);
    EXPECT_EQ(texts(history.maxItemMegabytesOptions()).last(), "500 MB");
    EXPECT_EQ(history.maxItemMegabytesIndex(), 3);  // the default, 50

    int changed = 0;
    QObject::connect(&history, &HistorySettingsState::changed, [&] { ++changed; });
    history.setHistoryLimit(2500);
    history.setRetentionDays(30);
    history.setMaxItemMegabytes(5);
    history.setPersistHistory(false);
    history.setOcrImages(false);
    // Each of the five setters emits changed once.
    EXPECT_EQ(changed, 5);
    // A fresh reader of the same file, as another part of the app reads it.
    AppSettings reader(folder_.filePath(QStringLiteral("settings")));
    reader.registerDefaults();
    EXPECT_EQ(reader.retentionPolicy().maxCount, 2500);
    EXPECT_EQ(reader.integerValue(SettingsKey::retentionDays), 30);
    EXPECT_EQ(reader.capturePolicy().maxBytes, 5 * 1048576);
    EXPECT_FALSE(reader.boolValue(SettingsKey::persistHistory));
    EXPECT_FALSE(reader.boolValue(SettingsKey::ocrImages));
    // 750 is no longer the value: the list is the plain one again.
    EXPECT_EQ(values(history.historyLimitOptions()), HistorySettingsState::historyLimitChoices());

    history.clearHistory();
    // clearHistory goes to the fixture's clear handler rather than touching settings.
    EXPECT_EQ(clearRequests_, 1);
}

// The History tab tells why text in images is not recognised, as it is known at each showing.
TEST_F(SettingsTabsTest, HistoryTabSaysWhenTextRecognitionIsUnavailable) {
    EXPECT_EQ(controller_->history().ocrUnavailable(), QString());
    QString reason;
    SettingsWindowController::Collaborators withReason = collaborators();
    // The lambda captures reason by reference, so later changes to reason are seen whenever the
    // tab asks again.
    withReason.ocrUnavailable = [&] { return reason; };
    SettingsWindowController controller(std::move(withReason));
    HistorySettingsState& history = controller.history();
    EXPECT_EQ(history.ocrUnavailable(), QString());
    // reason is set only after the controller exists, so the match below shows showSettings reads
    // it again.
    reason = QStringLiteral("Text recognition is unavailable: no model data");
    int changed = 0;
    QObject::connect(&history, &HistorySettingsState::changed, [&] { ++changed; });
    controller.showSettings(SettingsTab::history);
    EXPECT_GE(changed, 1);
    EXPECT_EQ(history.ocrUnavailable(), reason);
    ASSERT_NE(controller.window(), nullptr);
    // The search walks the QML item tree depth-first and skips the whole subtree of any hidden
    // item, so a match means the text is really visible.
    const std::function<bool(const QQuickItem*)> shows = [&](const QQuickItem* item) {
        if (!item->isVisible())
            return false;
        if (item->property("text").toString() == reason)
            return true;
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.begin(), children.end(), shows);
    };
    const auto shown = [&] { return shows(controller.window()->contentItem()); };
    // Visibility in the window can settle only after event-loop turns, hence the wait.
    EXPECT_TRUE(waitUntil(shown));
}

TEST_F(SettingsTabsTest, AccessibilityRowFollowsPastingAndTrust) {
    GeneralSettingsState& general = controller_->general();
    // The fixture starts with pasting on and the key sender trusted, so the row is shown and
    // granted.
    EXPECT_TRUE(general.pasteAutomatically());
    EXPECT_TRUE(general.accessibilityRowVisible());
    EXPECT_TRUE(general.accessibilityGranted());

    general.setPasteAutomatically(false);
    EXPECT_FALSE(general.accessibilityRowVisible());
    EXPECT_FALSE(settings_.boolValue(SettingsKey::pasteAutomatically));

    // A trust change reaches the tab only at the next showing, hence the showSettings call below.
    keySender_.trusted = false;
    general.setPasteAutomatically(true);
    controller_->showSettings();  // reads the trust again, as each showing does
    EXPECT_TRUE(general.accessibilityRowVisible());
    EXPECT_FALSE(general.accessibilityGranted());
    general.requestAccessibility();
    // requestAccessibility forwards once to the key sender's trust request.
    EXPECT_EQ(keySender_.trustRequests(), 1);

    general.setPreferPlainText(true);
    EXPECT_TRUE(settings_.boolValue(SettingsKey::preferPlainText));
}

TEST_F(SettingsTabsTest, SwatchRingFollowsTheChosenAccent) {
    GeneralSettingsState& general = controller_->general();
    const auto selected = [&] {
        QStringList ids;
        for (const QVariant& swatch : general.accentSwatches()) {
            if (swatch.toMap().value("selected").toBool()) {
                ids.append(swatch.toMap().value("id").toString());
            }
        }
        return ids;
    };
    const QVariantList swatches = general.accentSwatches();
    // Nine swatches, the first being the system accent. selected() lists every swatch marked
    // selected, so a one-entry list proves exactly one ring, including after choosing the same
    // accent twice.
    ASSERT_EQ(swatches.size(), 9);
    EXPECT_EQ(swatches.first().toMap().value("accessibleName").toString(), "System accent");
    EXPECT_EQ(swatches.at(2).toMap().value("label").toString(), "Purple");
    EXPECT_EQ(swatches.at(2).toMap().value("accessibleName").toString(), "Purple accent");
    EXPECT_EQ(selected(), QStringList{"system"});

    general.chooseAccent("purple");
    EXPECT_EQ(selected(), QStringList{"purple"});
    EXPECT_EQ(settings_.stringValue(SettingsKey::accentTheme), "purple");
    general.chooseAccent("purple");
    EXPECT_EQ(selected(), QStringList{"purple"});
    general.chooseAccent("graphite");
    EXPECT_EQ(selected(), QStringList{"graphite"});
}

TEST_F(SettingsTabsTest, UpdateRowsAndLoginEntry) {
    // An empty available version gives the current version; any other is announced as available.
    EXPECT_EQ(GeneralSettingsState::updateTitle("", "1.4.0"), "Brimwell 1.4.0");
    EXPECT_EQ(GeneralSettingsState::updateTitle("2.0.1", "1.4.0"), "Brimwell 2.0.1 is available");
    EXPECT_FALSE(GeneralSettingsState::versionText().isEmpty());

    GeneralSettingsState& general = controller_->general();
    // The fixture supplies no updater, so the default button text and current-version title show.
    EXPECT_FALSE(general.hasUpdater());
    EXPECT_EQ(general.updateButtonText(), "Check for Updates…");
    EXPECT_EQ(general.updateTitle(), "Brimwell " + GeneralSettingsState::versionText());

    // The fixture's login item writes under the test folder's autostart directory.
    const QString entry = folder_.filePath(QStringLiteral("autostart/brimwell.desktop"));
    ASSERT_TRUE(general.loginItemAvailable());
    EXPECT_FALSE(general.openAtLogin());
    general.setOpenAtLogin(true);
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(general.openAtLogin());
    general.setOpenAtLogin(false);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(general.openAtLogin());
    EXPECT_EQ(general.loginItemProblem(), "");
}

// A build without an update feed leaves updating to the distribution: no update rows.
TEST_F(SettingsTabsTest, UpdateRowsShowOnlyForABuildWithAFeed) {
    // Only a config with a feed URL and a 32-byte key makes hasUpdater true; without them the rows
    // stay hidden.
    QNetworkAccessManager network;
    for (const bool feed : {false, true}) {
        SCOPED_TRACE(feed);
        UpdateController::Config config;
        if (feed) {
            config.builtInFeed = QUrl(QStringLiteral("https://example.org/brimwell/feed.json"));
            config.publicKey = QByteArray(32, 'k');
        }
        config.stateFolder = folder_.filePath(QStringLiteral("updater"));
        config.currentVersion = QStringLiteral("1.0.0");
        UpdateController updates(settings_, network, config);
        SettingsWindowController::Collaborators chosen = collaborators();
        chosen.updates = &updates;
        SettingsWindowController controller(chosen);

        EXPECT_EQ(controller.general().hasUpdater(), feed);
    }
}

// A program that another user could change is never started at login: the tab says why and
// turning the switch on writes nothing.
TEST_F(SettingsTabsTest, OpenAtLoginIsRefusedWithWhyForAProgramOthersCouldChange) {
    const QString shared = folder_.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared + "/bin"));
    QFile program(shared + "/bin/brimwell");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // The installed path does not exist, so the running program under shared is the only
    // candidate, and shared is 0777.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    SettingsWindowController::Collaborators refused = collaborators();
    refused.loginItem = LoginItem::forProgram(folder_.filePath(QStringLiteral("autostart")),
                                              folder_.filePath(QStringLiteral("none/brimwell")),
                                              shared + "/bin/brimwell");
    SettingsWindowController controller(refused);
    GeneralSettingsState& general = controller.general();

    general.setOpenAtLogin(true);

    // The item still counts as available; the refusal shows in loginItemProblem with its prefix,
    // and openAtLogin stays off.
    EXPECT_TRUE(general.loginItemAvailable());
    EXPECT_EQ(general.loginItemProblem(),
              "Open at login is unavailable: " + QFileInfo(shared).canonicalFilePath() +
                  " is writable by its group or by others");
    EXPECT_FALSE(general.openAtLogin());
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath(QStringLiteral("autostart/brimwell.desktop"))));
}

TEST_F(SettingsTabsTest, ExcludedAppsListWithAMissingApp) {
    install("org.example.Editor", "Editor");
    install("org.keepassxc.KeePassXC", "KeePassXC");
    ASSERT_TRUE(settings_.apply(SettingsKey::excludedBundleIds,
                                "org.keepassxc.KeePassXC,com.agilebits.onepassword7,org.gone.App"));
    workspace_.running = {{"org.example.Editor", "Editor"},
                          {"org.keepassxc.KeePassXC", "KeePassXC"},
                          {"org.example.alpha", "alpha"}};
    PrivacySettingsState& privacy = controller_->privacy();
    controller_->showSettings(SettingsTab::privacy);

    ExcludedAppsListModel& list = *privacy.excludedApps();
    // Rows follow the order of the stored setting. Row 0 is installed. Row 1 has a display name
    // though it is not installed. Row 2 is an id with neither, so it shows the id and an icon URL
    // built from it.
    ASSERT_EQ(list.rowCount(), 3);
    const auto row = [&](int r, int role) { return list.data(list.index(r), role); };
    EXPECT_EQ(row(0, ExcludedAppsListModel::nameRole).toString(), "KeePassXC");
    EXPECT_TRUE(row(0, ExcludedAppsListModel::installedRole).toBool());
    EXPECT_EQ(row(1, ExcludedAppsListModel::nameRole).toString(), "1Password 7");
    EXPECT_FALSE(row(1, ExcludedAppsListModel::installedRole).toBool());
    EXPECT_EQ(row(2, ExcludedAppsListModel::nameRole).toString(), "org.gone.App");
    EXPECT_FALSE(row(2, ExcludedAppsListModel::installedRole).toBool());
    EXPECT_EQ(row(2, ExcludedAppsListModel::iconSourceRole).toString(),
              "image://settingsicon/app/org.gone.App");

    // "Add app" offers the running apps not yet ignored, by name.
    QStringList running;
    for (const QVariant& app : privacy.runningApps()) {
        running.append(app.toMap().value("appId").toString());
    }
    // Ignored apps are left out and the rest are sorted by name ignoring case, so "alpha" comes
    // before "Editor".
    EXPECT_EQ(running, (QStringList{"org.example.alpha", "org.example.Editor"}));
    // "Choose another app…" offers every installed app not yet ignored.
    QStringList installed;
    for (const QVariant& app : privacy.installedApps()) {
        installed.append(app.toMap().value("appId").toString());
    }
    // Only the Editor app is installed and not yet ignored.
    EXPECT_EQ(installed, QStringList{"org.example.Editor"});

    // A missing app can still be removed; an added one goes last; both reach the setting.
    privacy.remove("org.gone.App");
    privacy.add("org.example.Editor");
    // Removing one and adding one keeps three rows, with the added id last.
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(row(2, ExcludedAppsListModel::bundleIdRole).toString(), "org.example.Editor");
    EXPECT_EQ(settings_.capturePolicy().excludedBundleIds,
              (QSet<QString>{"org.keepassxc.KeePassXC", "com.agilebits.onepassword7",
                             "org.example.Editor"}));

    workspace_.running.clear();
    // With no running apps, the list is empty while frontAppKnown stays true.
    EXPECT_TRUE(privacy.runningApps().isEmpty());
    EXPECT_TRUE(privacy.frontAppKnown());
    privacy.setIgnoreConcealed(false);
    EXPECT_FALSE(settings_.capturePolicy().ignoreConcealed);
}

TEST_F(SettingsTabsTest, SyncRowsFollowTheController) {
    SyncSettingsState& sync = controller_->sync();
    EXPECT_FALSE(sync.enabled());

    sync.setEnabled(true);
    EXPECT_TRUE(settings_.boolValue(SettingsKey::syncEnabled));
    EXPECT_EQ(sync.folderButtonText(), "Choose…");
    EXPECT_EQ(sync.folderDisplay(), sync_->folderDisplay());

    // Cancelling the folder dialog changes nothing.
    sync.chooseFolder();
    // chosenFolder_ is still empty here, so the fake folder dialog models a cancel.
    EXPECT_TRUE(sync_->folderPath().isEmpty());

    const QString folder = homeFolder() + QStringLiteral("/Shared/Brimwell");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    chosenFolder_ = folder;
    int changed = 0;
    QObject::connect(&sync, &SyncSettingsState::changed, [&] { ++changed; });
    sync.chooseFolder();
    EXPECT_EQ(settings_.stringValue(SettingsKey::syncFolderPath), folder);
    EXPECT_EQ(sync.folderButtonText(), "Change…");
    // A folder under the home folder is shown with the home part as ~.
    EXPECT_EQ(sync.folderDisplay(), "~/Shared/Brimwell");

    // The status row follows the pass that the new folder started.
    changed = 0;
    sync_->waitForPasses();
    ASSERT_TRUE(waitUntil([&] { return sync_->lastSync().isValid(); }));
    EXPECT_GT(changed, 0);
    EXPECT_EQ(sync.statusText(), sync_->statusText());
    EXPECT_EQ(sync.statusIcon(), "emblem-synchronized");

    sync.setEnabled(false);
    EXPECT_FALSE(settings_.boolValue(SettingsKey::syncEnabled));
    // Turning sync off switches the status icon at once.
    EXPECT_EQ(sync.statusIcon(), "network-offline");
}

TEST_F(SettingsTabsTest, RecorderReleasesTheGrabAndKeepsTheOldShortcutWhenRefused) {
    const KeyboardShortcuts::Name& openPanel = KeyboardShortcuts::openPanel();
    ASSERT_TRUE(shortcut_.setShortcut(settings_.shortcuts().shortcut(openPanel)));
    ShortcutRecorder& recorder = *controller_->general().recorder();
    // The stored shortcut is shown with Super where QKeySequence says Meta, so "Shift+Super+V" and
    // "Shift+Meta+V" are the same keys.
    EXPECT_EQ(recorder.displayText(), "Shift+Super+V");

    recorder.start();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(shortcut_.shortcut().isEmpty());  // released while recording
    // A modifier alone waits; Escape cancels and grabs the old shortcut again.
    EXPECT_TRUE(recorder.keyPressed(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(recorder.keyPressed(Qt::Key_Escape, 0));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(shortcut_.shortcut(), QKeySequence("Shift+Meta+V"));

    // A letter without Ctrl, Alt or Super is refused.
    recorder.start();
    recorder.keyPressed(Qt::Key_K, Qt::ShiftModifier);
    // The refused letter leaves a message, and the old shortcut is grabbed again.
    EXPECT_FALSE(recorder.message().isEmpty());
    EXPECT_EQ(shortcut_.shortcut(), QKeySequence("Shift+Meta+V"));

    // A combination another app holds: said so, the old one stays in force and stored.
    shortcut_.takenByOthers = {QKeySequence("Ctrl+Alt+T")};
    recorder.start();
    // start clears the message left by the refused attempt.
    EXPECT_TRUE(recorder.message().isEmpty());
    recorder.keyPressed(Qt::Key_T, int(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(recorder.message(), "Ctrl+Alt+T is taken by another app");
    EXPECT_EQ(shortcut_.shortcut(), QKeySequence("Shift+Meta+V"));
    EXPECT_EQ(settings_.shortcuts().displayText(openPanel), "Shift+Super+V");

    // The current combination can be recorded again, and a new one replaces it.
    recorder.start();
    // Recording the combination already in force is not reported as taken.
    recorder.keyPressed(Qt::Key_V, int(Qt::ShiftModifier | Qt::MetaModifier));
    EXPECT_TRUE(recorder.message().isEmpty());
    recorder.start();
    recorder.keyPressed(Qt::Key_K, int(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(shortcut_.shortcut(), QKeySequence("Ctrl+Alt+K"));
    // The new shortcut is both grabbed and stored under "hotkey".
    EXPECT_EQ(settings_.snapshot().value("hotkey").toString(), "Ctrl+Alt+K");
    // A successful record ends recording, so further keys are not taken.
    EXPECT_TRUE(recorder.keyPressed(Qt::Key_F9, 0) == false);  // not recording

    // Clearing releases the grab and leaves an empty display.
    recorder.clearShortcut();
    EXPECT_TRUE(shortcut_.shortcut().isEmpty());
    EXPECT_EQ(recorder.displayText(), "");
}

}  // namespace
