/*
 * Tests the sync controller in two ways. Table-driven checks cover its static helpers: status
 * text, folder display, default folder choice, sync file names and device ids, and device names.
 * Step-by-step scenarios use the SyncControllerSteps fixture, which builds a controller over a
 * temporary Computer (home folder, settings and in-memory history) with a clock the test moves by
 * assigning `now`. Each scenario drives the controller with setEnabled, setFolderPath and tick,
 * then calls finishPasses before checking state, stored settings, signals and files, so every
 * background pass has ended and its queued result has reached the main thread.
 */
#include "SyncControllerTestSupport.h"

#include "app/common/SignalHub.h"
#include "app/settings/SettingsKey.h"

#include <sys/stat.h>
#include <thread>

using namespace SyncControllerTesting;

namespace {

// The row order shows the precedence statusText keeps: off wins over everything, including a
// refusal. With sync on, an empty folder asks for one, a refusal replaces the rest, and otherwise
// an optional peer prefix is joined to the sync age with " · ".
TEST(SyncControllerTest, StatusTextTable) {
    // A fixed `now` makes each secondsAgo a fixed last-sync time, so the age text is the same on
    // every run.
    const QDateTime now = at(100000);
    struct Row {
        bool enabled;
        QString folder;
        int peers;
        std::optional<int> secondsAgo;  // none: no pass yet
        QString expected;
        // Defaults to empty, so only the last two rows carry a reason.
        QString refusal = QString();
    };
    // Worked ages: 59 s is still "synced now", 90 s is "1m ago" and 7200 s is "2h ago". Zero peers
    // drops the prefix, and one peer takes the singular "computer".
    const Row rows[] = {
        {false, "/s", 3, 10, "Off"},
        {false, "", 0, std::nullopt, "Off"},
        {true, "", 2, 10, "Choose a folder your computers share"},
        {true, "/s", 0, std::nullopt, "starting…"},
        {true, "/s", 3, std::nullopt, "3 other computers · starting…"},
        {true, "/s", 1, 90, "1 other computer · synced 1m ago"},
        {true, "/s", 2, 0, "2 other computers · synced now"},
        {true, "/s", 0, 59, "synced now"},
        {true, "/s", 0, 7200, "synced 2h ago"},
        {true, "/s", 0, 10, "Folder not used: other users can write to it",
         "other users can write to it"},
        {false, "/s", 0, 10, "Off", "other users can write to it"},
    };
    for (const Row& row : rows) {
        // A row with no pass yet gives an invalid QDateTime, which the rows expect to show as
        // "starting…".
        const QDateTime lastSync = row.secondsAgo ? now.addSecs(-*row.secondsAgo) : QDateTime();
        // The streamed values name the failing row, because a table failure otherwise shows only
        // the two strings.
        EXPECT_EQ(SyncController::statusText(row.enabled, row.folder, row.refusal, row.peers,
                                             lastSync, now),
                  row.expected)
            << row.enabled << " " << row.folder.toStdString() << " " << row.peers;
    }
}

// Home is replaced by "~" only at a whole path component: "/home/anabel" is not under "/home/ana".
// A trailing slash on home is tolerated, a home of "/" or "" leaves paths absolute, and an empty
// path reads "No folder chosen".
TEST(SyncControllerTest, FolderDisplayTable) {
    struct Row {
        QString path;
        QString home;
        QString expected;
    };
    const Row rows[] = {
        {"", "/home/ana", "No folder chosen"},
        {"/home/ana/Sync/Brimwell", "/home/ana", "~/Sync/Brimwell"},
        {"/home/ana/Sync", "/home/ana", "~/Sync"},
        {"/home/ana/Dropbox/Brimwell", "/home/ana/", "~/Dropbox/Brimwell"},
        {"/home/ana", "/home/ana", "~"},
        {"/home/anabel/Sync", "/home/ana", "/home/anabel/Sync"},
        {"/mnt/shared/Brimwell", "/home/ana", "/mnt/shared/Brimwell"},
        {"/srv/Brimwell", "/", "/srv/Brimwell"},
        {"/srv/Brimwell", "", "/srv/Brimwell"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SyncController::folderDisplay(row.path, row.home), row.expected)
            << row.path.toStdString() << " in " << row.home.toStdString();
    }
}

// The rows with several folders show a fixed priority among the three service names that does not
// depend on creation order. The lower-case row shows that names match case-sensitively. The result
// is the app's own subfolder inside the chosen service folder.
TEST(SyncControllerTest, DefaultFolderIsTheFirstServiceFolderFound) {
    struct Row {
        QStringList folders;   // made in the home folder
        QString expectedBase;  // empty: none
    };
    const Row rows[] = {
        {{}, ""},
        {{"Dropbox"}, "Dropbox"},
        {{"Nextcloud", "Dropbox"}, "Nextcloud"},
        {{"Sync", "Nextcloud", "Dropbox"}, "Sync"},
        {{"sync", "dropbox"}, ""},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh temporary home, so folders made for one row never affect the next.
        QTemporaryDir home;
        for (const QString& folder : row.folders) {
            QDir(home.path()).mkdir(folder);
        }
        const std::optional<QString> folder = SyncController::defaultFolder(home.path());
        if (row.expectedBase.isEmpty()) {
            EXPECT_FALSE(folder) << row.folders.join(",").toStdString();
        } else {
            EXPECT_EQ(folder, home.path() + u'/' + row.expectedBase + "/Brimwell");
        }
    }
    // A regular file named like the top-priority folder is skipped. defaultFolderBase returns the
    // service folder itself, without the subfolder.
    QTemporaryDir home;
    writeFile(home.path() + "/Sync", "not a folder");
    QDir(home.path()).mkdir("Dropbox");
    EXPECT_EQ(SyncController::defaultFolderBase(home.path()), home.path() + "/Dropbox");
}

TEST(SyncControllerTest, FileNamesTakeOnlySafeDeviceIds) {
    EXPECT_EQ(SyncController::fileName("8C1F3A2B-1D2E-4F50-9A6B-7C8D9E0F1A2B"),
              "brimwell-8C1F3A2B-1D2E-4F50-9A6B-7C8D9E0F1A2B.json");
    // Upper and lower letters, digits, hyphens and underscores are accepted, and each accepted id
    // also makes a name that isSyncFileName accepts.
    for (const char* safe : {"8C1F3A2B-1D2E-4F50-9A6B-7C8D9E0F1A2B", "a", "lower-case_id"}) {
        EXPECT_TRUE(SyncController::isSafeDeviceId(QString(safe))) << safe;
        EXPECT_TRUE(SyncController::isSyncFileName(SyncController::fileName(safe))) << safe;
    }
    // Rejected ids: empty, dot names, either path separator, a space, any dot, a control character
    // and a non-ASCII letter.
    for (const char* unsafe : {"", ".", "..", "../x", "a/b", "a\\b", "a b", "a.b", "a\nb", "é"}) {
        EXPECT_FALSE(SyncController::isSafeDeviceId(QString(unsafe))) << unsafe;
    }
    // The embedded NUL is built with QChar(0), because a C string literal would end at it.
    EXPECT_FALSE(SyncController::isSafeDeviceId(QString("a") + QChar(0) + "b"));
    // The length limit is inclusive: 128 characters pass and 129 fail.
    EXPECT_TRUE(SyncController::isSafeDeviceId(QString(128, u'A')));
    EXPECT_FALSE(SyncController::isSafeDeviceId(QString(129, u'A')));
    // Peers are recognised by name: the prefix, a safe device id and the exact extension.
    for (const char* name : {"brimwell-A.json", "brimwell-8C1F3A2B-1D2E-4F50-9A6B.json"}) {
        EXPECT_TRUE(SyncController::isSyncFileName(QString(name))) << name;
    }
    // Rejected names: a changed case in the extension or prefix, extra suffixes, a hidden
    // temporary name, a missing or unsafe id, an id with a dot, and a sync-conflict copy.
    for (const char* name :
         {"brimwell-A.JSON", "brimwell-A.json.tmp", "Brimwell-A.json", "brimwell-A.txt",
          "other.json", ".brimwell-A.json.Xy12Zq", "brimwell-json", "brimwell-.json",
          "brimwell-a b.json", "brimwell-A.b.json",
          "brimwell-A.sync-conflict-20240501-120000-ABCDEFG.json"}) {
        EXPECT_FALSE(SyncController::isSyncFileName(QString(name))) << name;
    }
}

// Machine-info text is parsed like shell assignments: double quotes, single quotes that keep inner
// double quotes, and backslash escapes. An empty value falls back to the host name, and an empty
// host name falls back to "This computer".
TEST(SyncControllerTest, DeviceNamePrefersThePrettyHostName) {
    struct Row {
        QByteArray machineInfo;
        QString hostName;
        QString expected;
    };
    const Row rows[] = {
        {"PRETTY_HOSTNAME=\"Ana's Laptop\"\nCHASSIS=laptop\n", "ana-lt", "Ana's Laptop"},
        {"CHASSIS=desktop\nPRETTY_HOSTNAME='Work \"Box\"'\n", "wb", "Work \"Box\""},
        {"PRETTY_HOSTNAME=Say\\ \\\"hi\\\"\n", "h", "Say \"hi\""},
        {"PRETTY_HOSTNAME=\n", "ana-lt", "ana-lt"},
        {"", "ana-lt", "ana-lt"},
        {"", "", "This computer"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SyncController::deviceNameFrom(row.machineInfo, row.hostName), row.expected)
            << row.machineInfo.toStdString();
    }
    // Only checks that the real system lookup returns something; the exact text depends on the
    // machine running the test.
    EXPECT_FALSE(SyncController::systemDeviceName().isEmpty());
}

// Each test gets a fresh Computer, so settings, history and files never carry over between tests.
class SyncControllerSteps : public testing::Test {
protected:
    Computer computer;
    // The clock starts at at(0); tests assign `now` to move time between steps.
    QDateTime now = at(0);
    // The lambda reads `now` on every call, so a change made after the controller exists is seen
    // by its next reading.
    Clock clock{[this] { return now; }};

    // Each call builds a new controller that reads the current settings. Settings written before
    // the call therefore apply at construction, and the default-folder search only sees the
    // temporary home.
    std::unique_ptr<SyncController> makeController() {
        return std::make_unique<SyncController>(computer.store(), computer.settings(), clock,
                                                QStringLiteral("Test Computer"), computer.home());
    }
};

// A new controller has nothing stored: it is off, has no folder and no peers, and takes its device
// id from settings.
TEST_F(SyncControllerSteps, StartsOffWithNothingChosen) {
    auto controller = makeController();
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(controller->folderPath(), "");
    EXPECT_FALSE(controller->lastSync().isValid());
    EXPECT_EQ(controller->peerCount(), 0);
    EXPECT_FALSE(controller->passesScheduled());
    EXPECT_EQ(controller->statusText(), "Off");
    EXPECT_EQ(controller->statusSymbol(), "icloud.slash");
    EXPECT_EQ(controller->folderDisplay(), "No folder chosen");
    EXPECT_EQ(controller->deviceId(), computer.settings().syncDeviceId());
    EXPECT_EQ(controller->deviceName(), "Test Computer");
}

TEST_F(SyncControllerSteps, SwitchingOnPicksTheDefaultFolderAndWritesTheFirstFile) {
    // The folder is made private because sync refuses one that other users can write to.
    makePrivateFolder(computer.home() + "/Sync");
    auto controller = makeController();
    SignalCounter enabledChanged(controller.get(), &SyncController::enabledChanged);
    SignalCounter folderChanged(controller.get(), &SyncController::folderPathChanged);
    // One call stores both keys, emits each change signal once and starts the first pass at once.
    controller->setEnabled(true);

    const QString folder = computer.home() + "/Sync/Brimwell";
    EXPECT_EQ(controller->folderPath(), folder);
    EXPECT_EQ(controller->folderDisplay(), "~/Sync/Brimwell");
    EXPECT_EQ(enabledChanged.count(), 1);
    EXPECT_EQ(folderChanged.count(), 1);
    EXPECT_EQ(computer.settings().storedValue(SettingsKey::syncEnabled), QVariant(true));
    EXPECT_EQ(computer.settings().storedValue(SettingsKey::syncFolderPath), QVariant(folder));
    EXPECT_TRUE(controller->passesScheduled());
    EXPECT_TRUE(controller->syncing()) << "the first pass starts at once";
    EXPECT_EQ(controller->statusText(), "starting…");
    EXPECT_EQ(controller->statusSymbol(), "checkmark.icloud");

    // The counter is made after switching on, so it counts only the signal sent when the pass
    // finishes.
    SignalCounter lastSyncChanged(controller.get(), &SyncController::lastSyncChanged);
    // The clock moves before the pass is delivered: lastSync takes the time of delivery (5), while
    // the written file keeps the time the pass began (0).
    now = at(5);
    finishPasses(*controller);
    EXPECT_EQ(lastSyncChanged.count(), 1);
    EXPECT_EQ(controller->lastSync(), at(5));
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile());
    const auto written = Sync::decode(readFile(computer.ownFileIn(folder)));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->deviceName, "Test Computer");
    EXPECT_EQ(written->updatedAt, at(0)) << "dated by the clock when the pass began";
    // 90 seconds after the sync, the age reads in whole minutes.
    now = at(5 + 90);
    EXPECT_EQ(controller->statusText(), "synced 1m ago");
}

// With no service folder in home, sync is on but idle: no pass is scheduled and no folder path is
// stored.
TEST_F(SyncControllerSteps, SwitchingOnWithoutAServiceFolderWaitsForAFolder) {
    auto controller = makeController();
    controller->setEnabled(true);
    EXPECT_TRUE(controller->enabled());
    EXPECT_EQ(controller->folderPath(), "");
    EXPECT_EQ(controller->statusText(), "Choose a folder your computers share");
    EXPECT_EQ(controller->statusSymbol(), "icloud.slash");
    EXPECT_FALSE(controller->passesScheduled());
    EXPECT_FALSE(controller->syncing());
    EXPECT_EQ(computer.settings().storedValue(SettingsKey::syncEnabled), QVariant(true));
    EXPECT_FALSE(computer.settings().storedValue(SettingsKey::syncFolderPath));

    const QString folder = computer.home() + "/shared";
    // The folder does not exist yet; choosing it schedules passes, and the pass still leaves the
    // own file in it.
    controller->setFolderPath(folder);
    EXPECT_TRUE(controller->passesScheduled());
    finishPasses(*controller);
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile());
}

// Setting a value to what it already is emits nothing and stores nothing, not even the default.
TEST_F(SyncControllerSteps, WritingTheCurrentValueDoesNothing) {
    auto controller = makeController();
    SignalCounter enabledChanged(controller.get(), &SyncController::enabledChanged);
    SignalCounter folderChanged(controller.get(), &SyncController::folderPathChanged);
    controller->setEnabled(false);
    controller->setFolderPath("");
    EXPECT_EQ(enabledChanged.count(), 0);
    EXPECT_EQ(folderChanged.count(), 0);
    EXPECT_FALSE(computer.settings().storedValue(SettingsKey::syncEnabled));
    EXPECT_FALSE(computer.settings().storedValue(SettingsKey::syncFolderPath));

    const QString folder = computer.home() + "/shared";
    controller->setFolderPath(folder);
    controller->setEnabled(true);
    finishPasses(*controller);
    // lastSync is kept so the repeated setters below can be shown not to restart or reset
    // anything.
    const QDateTime lastSync = controller->lastSync();
    controller->setEnabled(true);
    controller->setFolderPath(folder);
    EXPECT_EQ(enabledChanged.count(), 1);
    EXPECT_EQ(folderChanged.count(), 1);
    EXPECT_FALSE(controller->syncing()) << "nothing restarted";
    EXPECT_EQ(controller->lastSync(), lastSync);
}

// Changing the folder drops the old sync time with one signal, so the status falls back to
// "starting…" until a pass runs in the new folder.
TEST_F(SyncControllerSteps, FolderChangeForgetsTheLastSyncAndWritesThere) {
    const QString first = computer.home() + "/first";
    const QString second = computer.home() + "/second";
    auto controller = makeController();
    controller->setFolderPath(first);
    controller->setEnabled(true);
    finishPasses(*controller);
    ASSERT_TRUE(controller->lastSync().isValid());

    SignalCounter lastSyncChanged(controller.get(), &SyncController::lastSyncChanged);
    controller->setFolderPath(second);
    EXPECT_FALSE(controller->lastSync().isValid());
    EXPECT_EQ(lastSyncChanged.count(), 1);
    EXPECT_EQ(controller->statusText(), "starting…");
    EXPECT_EQ(computer.settings().storedValue(SettingsKey::syncFolderPath), QVariant(second));
    finishPasses(*controller);
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(second)).isFile());
}

// Switching off stops scheduling and stores false at once, but a pass already in flight still
// completes.
TEST_F(SyncControllerSteps, SwitchingOffStopsPasses) {
    auto controller = makeController();
    controller->setFolderPath(computer.home() + "/shared");
    controller->setEnabled(true);
    EXPECT_TRUE(controller->passesScheduled());
    controller->setEnabled(false);
    EXPECT_FALSE(controller->passesScheduled());
    EXPECT_EQ(controller->statusText(), "Off");
    EXPECT_EQ(computer.settings().storedValue(SettingsKey::syncEnabled), QVariant(false));

    // The pass already running still reports.
    finishPasses(*controller);
    // The in-flight pass still sets lastSync; the tick afterwards starts nothing because sync is
    // off.
    EXPECT_TRUE(controller->lastSync().isValid());
    controller->tick();
    EXPECT_FALSE(controller->syncing());
}

// Settings that are already on make the constructor pick the default folder, store it and schedule
// passes with no setter call.
TEST_F(SyncControllerSteps, StartsAtCreationWhenSettingsSaySo) {
    makePrivateFolder(computer.home() + "/Nextcloud");
    ASSERT_TRUE(computer.settings().setValue(SettingsKey::syncEnabled, true));
    auto controller = makeController();
    const QString folder = computer.home() + "/Nextcloud/Brimwell";
    EXPECT_EQ(controller->folderPath(), folder);
    EXPECT_EQ(computer.settings().storedValue(SettingsKey::syncFolderPath), QVariant(folder));
    EXPECT_TRUE(controller->passesScheduled());
    finishPasses(*controller);
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile());
}

TEST_F(SyncControllerSteps, OwnFileIsWrittenAfterLocalChangesOnly) {
    const QString folder = computer.home() + "/shared";
    auto controller = makeController();
    controller->setFolderPath(folder);
    controller->setEnabled(true);
    finishPasses(*controller);
    const QString ownFile = computer.ownFileIn(folder);
    // Deleting the own file shows whether the next pass writes, since an unchanged history gives
    // nothing new to share.
    ASSERT_TRUE(QFile::remove(ownFile));

    controller->tick();
    finishPasses(*controller);
    EXPECT_FALSE(QFileInfo::exists(ownFile)) << "nothing changed: the pass only reads";

    // A change announced on a background thread reaches the controller on the main thread.
    const ClipItem copy = recorded(computer.store(), textCopy("copied here", at(1)));
    // The signal is posted from another thread, so it arrives as a queued call. sendPostedEvents
    // delivers it and marks a local change before the tick starts a writing pass.
    std::thread([] { SignalHub::postHistoryDidChange(); }).join();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    controller->tick();
    finishPasses(*controller);
    const auto written = Sync::decode(readFile(ownFile));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->clips.size(), 1);
    EXPECT_EQ(written->clips[0].hash, copy.hash);
    EXPECT_EQ(written->device, controller->deviceId());
    EXPECT_EQ(written->deviceName, controller->deviceName());
}

TEST_F(SyncControllerSteps, AMergingPassAnnouncesTheChangeAndSharesItOnTheNextPass) {
    const QString folder = computer.home() + "/shared";
    makePrivateFolder(folder);
    // The peer's copy is dated 60 s before the clock so that it is an older entry from elsewhere.
    const SyncEntry peerCopy = textCopy("copied on the other computer", at(-60));
    // The peer file uses the sync prefix, the safe id "PEER" and the exact extension, so the pass
    // reads it as a peer.
    writeFile(folder + "/brimwell-PEER.json", peerFile({peerCopy}));
    auto controller = makeController();
    // The count is taken on the shared hub, where the merge announces its change to the rest of
    // the app.
    SignalCounter historyChanged(&SignalHub::instance(), &SignalHub::historyDidChange);
    SignalCounter peersChanged(controller.get(), &SyncController::peerCountChanged);
    controller->setFolderPath(folder);
    controller->setEnabled(true);
    finishPasses(*controller);

    EXPECT_TRUE(findByHash(computer.store(), peerCopy.item.hash));
    EXPECT_EQ(historyChanged.count(), 1);
    EXPECT_EQ(controller->peerCount(), 1);
    EXPECT_EQ(peersChanged.count(), 1);
    EXPECT_EQ(controller->statusText(), "1 other computer · synced now");

    // The second pass merges nothing new, yet it writes the merged clip into the own file: a merge
    // counts as a change to pass on.
    controller->tick();
    finishPasses(*controller);
    EXPECT_EQ(historyChanged.count(), 1) << "the second pass merged nothing";
    const auto own = Sync::decode(readFile(computer.ownFileIn(folder)));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->clips.size(), 1) << "the merged clip is shared on";
    EXPECT_EQ(own->clips[0].hash, peerCopy.item.hash);
}

// A regular file stands where a parent folder is needed, so the pass cannot create the folder.
TEST_F(SyncControllerSteps, AFolderThatCannotBeCreatedIsTracedAndTriedAgain) {
    const QString blocker = computer.home() + "/blocker";
    writeFile(blocker, "a file where a folder should be");
    const QString folder = blocker + "/Brimwell";
    auto controller = makeController();
    controller->setFolderPath(folder);
    now = at(30);
    const QString trace = traced([&] {
        controller->setEnabled(true);
        finishPasses(*controller);
    });
    // The trace names the target folder and then the inner failure, which carries the blocking
    // path and the system error text.
    EXPECT_TRUE(trace.contains("] sync: cannot create " + folder + ": cannot create the folder " +
                               blocker + ": Not a directory\n"))
        << trace.toStdString();
    // The failed pass still counts as a sync at 30 s with no peers, so the status reads "synced
    // now".
    EXPECT_EQ(controller->lastSync(), at(30));
    EXPECT_EQ(controller->peerCount(), 0);
    EXPECT_EQ(controller->statusText(), "synced now");

    // Removing the blocker and ticking shows that the failed write stays pending for the next
    // pass.
    ASSERT_TRUE(QFile::remove(blocker));
    controller->tick();
    finishPasses(*controller);
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile())
        << "the write that could not happen is due again";
}

TEST_F(SyncControllerSteps, AFolderOthersCanWriteToIsRefusedWithTheReason) {
    const QString folder = computer.home() + "/shared";
    ASSERT_TRUE(QDir().mkpath(folder));
    // chmod is called directly to give exact group and world write bits whatever the umask.
    ASSERT_EQ(chmod(qPrintable(folder), 0777), 0);
    auto controller = makeController();
    controller->setFolderPath(folder);
    controller->setEnabled(true);
    finishPasses(*controller);
    // A refusal shows its reason with a warning symbol and writes nothing into the folder.
    EXPECT_EQ(controller->statusText(), "Folder not used: other users can write to it");
    EXPECT_EQ(controller->statusSymbol(), "exclamationmark.icloud");
    EXPECT_FALSE(QFileInfo::exists(computer.ownFileIn(folder)));

    // Once only the owner can write, the next pass accepts the folder and writes the pending file.
    ASSERT_EQ(chmod(qPrintable(folder), 0700), 0);
    controller->tick();
    finishPasses(*controller);
    EXPECT_EQ(controller->statusText(), "synced now");
    EXPECT_TRUE(QFileInfo(computer.ownFileIn(folder)).isFile()) << "the write is due again";
}

TEST_F(SyncControllerSteps, AFileThatCannotBeWrittenIsTracedAndTriedAgain) {
    const QString folder = computer.home() + "/shared";
    const QString ownFile = computer.ownFileIn(folder);
    makePrivateFolder(folder);
    // A folder in the own file's place makes the write fail without touching the folder's
    // permissions.
    QDir().mkpath(ownFile);  // a folder in the file's place
    auto controller = makeController();
    controller->setFolderPath(folder);
    const QString trace = traced([&] {
        controller->setEnabled(true);
        finishPasses(*controller);
    });
    EXPECT_TRUE(trace.contains("] sync: cannot write " + ownFile + ": ")) << trace.toStdString();
    // Counting files and hidden files catches a leftover temporary file; the blocking directory is
    // not a file, so it is not counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0)
        << "no temporary file left behind";

    // Removing the blocker and ticking shows that the failed write is retried.
    ASSERT_TRUE(QDir(ownFile).removeRecursively());
    controller->tick();
    finishPasses(*controller);
    EXPECT_TRUE(QFileInfo(ownFile).isFile());
}

}  // namespace
