#include "app/support/BrimwellHome.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/ProbeWindow.h"
#include "support/SwayServer.h"
#include "support/WaitUntil.h"
#include "support/WlClipboard.h"

#include <gtest/gtest.h>
#include <QProcess>

namespace {

// The app's id on Wayland: its desktop entry's name.
const QString kAppId = QStringLiteral("com.quenmarsh.brimwell");

// The real `brimwell` started in a headless sway session, as a user's desktop starts it.
class WaylandAppTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sway_.isRunning())
            << "headless sway is needed: " << sway_.failure().toStdString();
        ASSERT_TRUE(bus_.isRunning()) << bus_.failure().toStdString();
        ASSERT_TRUE(notifications_.serve(bus_.connect("notifications")));
    }

    void TearDown() override {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(30'000);
        }
    }

    // The home's environment in the sway session (no X11 display) with its own session bus, on
    // Qt's Wayland platform, with the trace on.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = home_.environment();
        environment.remove("DISPLAY");
        environment.insert("WAYLAND_DISPLAY", sway_.socket());
        environment.insert("QT_QPA_PLATFORM", "wayland");
        environment.insert("QT_QUICK_BACKEND", "software");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        environment.insert("PASTEHOLD_LOG", "debug");
        return environment;
    }

    // A returning user's start: the first-launch welcome card would be one more window.
    bool startApp() {
        if (home_.run({"--set", "hasSeenWelcome=true"}).exitStatus != 0) {
            return false;
        }
        app_.setProcessEnvironment(environment());
        app_.start(BRIMWELL_EXECUTABLE, {});
        return app_.waitForStarted(30'000) && waitForTrace("started, watching the clipboard");
    }

    bool waitForTrace(const QByteArray& text) {
        return waitUntil([&] {
            trace_.append(app_.readAllStandardError());
            return trace_.contains(text);
        });
    }

    // Whether a window of `appId` is the one the compositor has activated.
    static bool isFront(const WaylandWorkspace& windows, const QString& appId) {
        const std::optional<AppIdentity> front = windows.frontmostApplication();
        return front && front->appId == appId;
    }

    // Types `keys` (wtype's arguments) into the focused window through a virtual keyboard.
    // The seat has no keyboard until one is created, so the first keys would be lost without
    // the pause that wtype's -s gives before them.
    bool type(const QStringList& keys) const {
        QProcess wtype;
        wtype.setProcessEnvironment(sway_.environment());
        wtype.start("wtype", QStringList{"-s", "300"} + keys);
        return wtype.waitForFinished(30'000) && wtype.exitStatus() == QProcess::NormalExit &&
               wtype.exitCode() == 0;
    }

    // The stored clips, newest first.
    QList<ClipItem> storedItems() const {
        auto store = HistoryStore::open(home_.historyFile());
        EXPECT_TRUE(store.has_value());
        return store ? (*store)->allItems().value_or(QList<ClipItem>()) : QList<ClipItem>();
    }

    SwayServer sway_;
    PrivateSessionBus bus_;
    FakeNotificationServer notifications_;
    BrimwellHome home_;
    QProcess app_;
    QByteArray trace_;
};

TEST_F(WaylandAppTest, RecordsAWaylandCopyAndRestoresAClipForWaylandClients) {
    ASSERT_TRUE(startApp()) << trace_.toStdString();
    // Without DISPLAY there is no X11 to fall back to: the app runs on Wayland.
    const WlClipboard clipboard(sway_);

    ASSERT_TRUE(clipboard.copy("first copy from a Wayland client", "text/plain;charset=utf-8"));
    ASSERT_TRUE(waitForTrace("title=\"first copy from a Wayland client\"")) << trace_.toStdString();
    ASSERT_TRUE(clipboard.copy("second copy", "text/plain;charset=utf-8"));
    ASSERT_TRUE(waitForTrace("title=\"second copy\"")) << trace_.toStdString();

    const QList<ClipItem> items = storedItems();
    ASSERT_EQ(items.size(), 2);
    const ClipItem& first = items[1];
    EXPECT_EQ(first.title, "first copy from a Wayland client");
    ASSERT_TRUE(first.id.has_value());

    // --restore hands the clip to the running app, which serves it on the Wayland clipboard.
    const BrimwellHome::Run restore =
        home_.run({"--restore", QString::number(*first.id)}, environment());
    ASSERT_TRUE(restore.finished);
    ASSERT_EQ(restore.exitStatus, 0) << restore.standardError.toStdString();
    WlClipboard::Paste paste;
    EXPECT_TRUE(waitUntil([&] {
        paste = clipboard.paste("text/plain;charset=utf-8");
        return paste.succeeded && paste.bytes == "first copy from a Wayland client";
    })) << paste.bytes.toStdString();
    EXPECT_TRUE(clipboard.types().contains("UTF8_STRING"));
    // The app's own write is not recorded as a new copy.
    EXPECT_EQ(storedItems().size(), 2);
    EXPECT_EQ(app_.state(), QProcess::Running);
}

// No compositor here lets the app grab a key: the user binds `brimwell` instead, and that
// second start toggles the panel, which the compositor lists as a window while it shows.
TEST_F(WaylandAppTest, ALaterStartTogglesThePanel) {
    Result<std::unique_ptr<WaylandWorkspace>> windows =
        WaylandWorkspace::open(sway_.socket().toLocal8Bit());
    ASSERT_TRUE(windows) << windows.error().message.toStdString();
    ASSERT_TRUE(startApp()) << trace_.toStdString();
    const auto panelShown = [&] {
        for (const AppIdentity& app : (*windows)->runningApplications()) {
            if (app.appId == kAppId) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(panelShown());
    for (const bool shown : {true, false}) {
        const BrimwellHome::Run later = home_.run({}, environment());
        ASSERT_TRUE(later.finished);
        EXPECT_EQ(later.exitStatus, 0) << later.standardError.toStdString();
        EXPECT_TRUE(waitUntil([&] { return panelShown() == shown; })) << shown;
    }
}

// The user's round trip on Wayland: copies recorded in the background, the panel opened over
// the window they work in, an older clip chosen with the keys, and that clip pasted into the
// window, which the compositor focuses again when the panel goes. The confirmation is a
// desktop notification: a window of ours would take the keyboard before the paste arrives.
TEST_F(WaylandAppTest, AClipChosenInThePanelIsPastedIntoTheWindowBefore) {
    Result<std::unique_ptr<WaylandWorkspace>> windows =
        WaylandWorkspace::open(sway_.socket().toLocal8Bit());
    ASSERT_TRUE(windows) << windows.error().message.toStdString();
    ASSERT_TRUE(startApp()) << trace_.toStdString();
    const WlClipboard clipboard(sway_);
    for (const QByteArray text : {"words to paste back", "the newest copy"}) {
        ASSERT_TRUE(clipboard.copy(text, "text/plain;charset=utf-8"));
        ASSERT_TRUE(waitForTrace("title=\"" + text + "\"")) << trace_.toStdString();
    }
    QProcessEnvironment probeEnvironment = sway_.environment();
    probeEnvironment.insert("QT_QPA_PLATFORM", "wayland");
    ProbeWindow probe(probeEnvironment, "org.brimwell.Probe");
    ASSERT_TRUE(waitUntil([&] { return isFront(**windows, "org.brimwell.Probe"); }));

    ASSERT_EQ(home_.run({}, environment()).exitStatus, 0);
    ASSERT_TRUE(waitUntil([&] { return isFront(**windows, kAppId); })) << trace_.toStdString();
    ASSERT_TRUE(type({"-k", "Right", "-k", "Return"}));
    EXPECT_TRUE(probe.waitForLine("text words to paste back"))
        << probe.output().toStdString() << trace_.toStdString();
    EXPECT_TRUE(probe.output().contains("key Ctrl+V"));
    EXPECT_TRUE(waitUntil([&] { return notifications_.summaries() == QStringList{"Pasted"}; }))
        << notifications_.summaries().join(", ").toStdString();
    EXPECT_EQ(notifications_.received.value(0).hints.value("desktop-entry").toString(), kAppId);
}

// The compositor tells which window is in front, so a copy made while a password manager's
// window is there is not kept, and the next copy made elsewhere is.
TEST_F(WaylandAppTest, ACopyMadeWhileAPasswordManagerIsInFrontIsNotKept) {
    Result<std::unique_ptr<WaylandWorkspace>> windows =
        WaylandWorkspace::open(sway_.socket().toLocal8Bit());
    ASSERT_TRUE(windows) << windows.error().message.toStdString();
    ASSERT_TRUE(startApp()) << trace_.toStdString();
    QProcessEnvironment probeEnvironment = sway_.environment();
    probeEnvironment.insert("QT_QPA_PLATFORM", "wayland");
    const WlClipboard clipboard(sway_);
    {
        ProbeWindow vault(probeEnvironment, "org.keepassxc.KeePassXC");
        ASSERT_TRUE(waitUntil([&] { return isFront(**windows, "org.keepassxc.KeePassXC"); }));
        ASSERT_TRUE(clipboard.copy("hunter2", "text/plain;charset=utf-8"));
        ASSERT_TRUE(waitForTrace("change 1 skipped: excluded app")) << trace_.toStdString();
    }
    ProbeWindow editor(probeEnvironment, "org.brimwell.Probe");
    ASSERT_TRUE(waitUntil([&] { return isFront(**windows, "org.brimwell.Probe"); }));
    ASSERT_TRUE(clipboard.copy("an ordinary note", "text/plain;charset=utf-8"));
    ASSERT_TRUE(waitForTrace("title=\"an ordinary note\"")) << trace_.toStdString();
    const QList<ClipItem> items = storedItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, "an ordinary note");
    EXPECT_FALSE(trace_.contains("hunter2"));
}

}  // namespace
