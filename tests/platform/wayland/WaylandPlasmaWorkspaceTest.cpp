#include "core/PasteboardTypes.h"
#include "plasma-window-management-client.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandPlasmaWorkspace.h"
#include "platform/wayland/WaylandSession.h"
#include "support/EnvironmentGuard.h"
#include "support/KWinServer.h"
#include "support/PrivateSessionBus.h"
#include "support/ProbeWindow.h"
#include "support/ShippedDesktopEntry.h"
#include "support/TestItems.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;
using TestItems::item;

// The restricted Wayland interfaces Brimwell's own desktop entry asks KWin for, as written.
QString shippedWaylandInterfaces() {
    return shippedDesktopEntryValue("X-KDE-Wayland-Interfaces");
}

// The probe window (a Qt text field) on KWin under a given app id.
std::unique_ptr<ProbeWindow> showProbe(const KWinServer& kwin, const QString& appId) {
    QProcessEnvironment environment = kwin.environment();
    environment.insert("QT_QPA_PLATFORM", "wayland");
    return std::make_unique<ProbeWindow>(environment, appId);
}

// Asks KWin to activate the window of the app `appId`, as a taskbar does; false when KWin
// shows this program no such window.
bool activate(const KWinServer& kwin, const QString& appId) {
    auto connection = WaylandConnection::connect(kwin.socket().toLocal8Bit());
    if (!connection) {
        return false;
    }
    auto* manager = static_cast<org_kde_plasma_window_management*>(
        (*connection)->bind(&org_kde_plasma_window_management_interface, 16));
    if (!manager) {
        return false;
    }
    // Every window KWin announced, with its app id once told.
    using WindowList = QList<std::pair<org_kde_plasma_window*, QString>>;
    WindowList windows;
    static constexpr auto ignore = [](auto...) {};
    static const org_kde_plasma_window_listener windowListener = {
        .title_changed = ignore,
        .app_id_changed =
            [](void* data, org_kde_plasma_window* window, const char* id) {
                for (auto& [known, appId] : *static_cast<WindowList*>(data)) {
                    appId = known == window ? QString::fromUtf8(id) : appId;
                }
            },
        .state_changed = ignore,
        .virtual_desktop_changed = ignore,
        .themed_icon_name_changed = ignore,
        .unmapped = ignore,
        .initial_state = ignore,
        .parent_window = ignore,
        .geometry = ignore,
        .icon_changed = ignore,
        .pid_changed = ignore,
        .virtual_desktop_entered = ignore,
        .virtual_desktop_left = ignore,
        .application_menu = ignore,
        .activity_entered = ignore,
        .activity_left = ignore,
        .resource_name_changed = ignore,
    };
    static const org_kde_plasma_window_management_listener listener = {
        .show_desktop_changed = ignore,
        .window = ignore,
        .stacking_order_changed = ignore,
        .stacking_order_uuid_changed = ignore,
        .window_with_uuid =
            [](void* data, org_kde_plasma_window_management* manager, uint32_t, const char* uuid) {
                org_kde_plasma_window* window =
                    org_kde_plasma_window_management_get_window_by_uuid(manager, uuid);
                org_kde_plasma_window_add_listener(window, &windowListener, data);
                static_cast<WindowList*>(data)->append(std::pair(window, QString()));
            },
    };
    org_kde_plasma_window_management_add_listener(manager, &listener, &windows);
    (*connection)->roundTrip();
    (*connection)->roundTrip();
    bool found = false;
    for (const auto& [window, id] : windows) {
        if (id == appId && !found) {
            org_kde_plasma_window_set_state(window, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                            ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
            found = true;
        }
    }
    (*connection)->roundTrip();
    for (const auto& [window, id] : windows) {
        org_kde_plasma_window_destroy(window);
    }
    org_kde_plasma_window_management_destroy(manager);
    return found;
}

// A KWin that grants this test program what Brimwell's desktop entry asks for, as a Plasma
// desktop grants it to the installed Brimwell: KWin reads the value as one list, so a
// spelling it does not understand leaves the window list closed.
class WaylandPlasmaWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kwin_.isRunning())
            << "headless KWin is needed: " << kwin_.failure().toStdString();
    }

    QByteArray socket() const { return kwin_.socket().toLocal8Bit(); }

    KWinServer kwin_{{{QCoreApplication::applicationFilePath(), {shippedWaylandInterfaces()}}}};
};

bool isFront(const Workspace& workspace, const QString& appId) {
    const std::optional<AppIdentity> front = workspace.frontmostApplication();
    return front && front->appId == appId;
}

TEST_F(WaylandPlasmaWorkspaceTest, TheFrontAppIsTheWindowKWinHasActive) {
    // The probe's desktop entry names it.
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    QFile entry(data.filePath("applications/org.brimwell.Probe.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Probe Notes\nExec=true\n");
    entry.close();
    EnvironmentGuard dataHome("XDG_DATA_HOME", data.path().toLocal8Bit());

    Result<std::unique_ptr<WaylandPlasmaWorkspace>> opened = WaylandPlasmaWorkspace::open(socket());
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    const WaylandPlasmaWorkspace& workspace = **opened;
    ASSERT_TRUE(workspace.knowsWindows())
        << "KWin did not grant its window list for X-KDE-Wayland-Interfaces="
        << shippedWaylandInterfaces().toStdString();
    EXPECT_TRUE(workspace.knowsFrontmostApplication());
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_TRUE(workspace.runningApplications().isEmpty());

    std::unique_ptr<ProbeWindow> probe = showProbe(kwin_, "org.brimwell.Probe");
    ASSERT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Probe"); }, 60s))
        << "the probe window never became the front app";
    EXPECT_EQ(workspace.frontmostApplication()->name, "Probe Notes");
    EXPECT_EQ(workspace.clipboardSource(1),
              (ClipboardSource{AppIdentity{"org.brimwell.Probe", "Probe Notes"}, false}));

    // A newer window takes the focus; both apps run.
    std::unique_ptr<ProbeWindow> other = showProbe(kwin_, "org.brimwell.Other");
    ASSERT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Other"); }, 60s))
        << "the second window never became the front app";
    EXPECT_EQ(workspace.frontmostApplication()->name, "org.brimwell.Other");
    const QList<AppIdentity> running = workspace.runningApplications();
    EXPECT_EQ(running.size(), 2);
    EXPECT_TRUE(running.contains(AppIdentity{"org.brimwell.Probe", "Probe Notes"}));
    EXPECT_TRUE(running.contains(AppIdentity{"org.brimwell.Other", "org.brimwell.Other"}));

    // The older window brought to the front, as a taskbar does, is the front app again.
    ASSERT_TRUE(activate(kwin_, "org.brimwell.Probe"));
    EXPECT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Probe"); }, 60s))
        << "the reactivated window never became the front app";
    ASSERT_TRUE(activate(kwin_, "org.brimwell.Other"));
    EXPECT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Other"); }, 60s));

    // Closing windows hands the focus back, then leaves no front app and none running.
    other.reset();
    EXPECT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Probe"); }, 60s))
        << "the focus never went back to the first window";
    probe.reset();
    EXPECT_TRUE(waitUntil(
        [&] {
            return !workspace.frontmostApplication() && workspace.runningApplications().isEmpty();
        },
        60s))
        << "closed windows are still known";
}

TEST_F(WaylandPlasmaWorkspaceTest, AnOverlongAppIdIsCutToItsBound) {
    Result<std::unique_ptr<WaylandPlasmaWorkspace>> workspace =
        WaylandPlasmaWorkspace::open(socket());
    ASSERT_TRUE(workspace) << workspace.error().message.toStdString();
    const QString appId = "org.brimwell." + QString(3000, 'x');
    std::unique_ptr<ProbeWindow> probe = showProbe(kwin_, appId);
    ASSERT_TRUE(waitUntil([&] { return (*workspace)->frontmostApplication().has_value(); }, 60s))
        << "the probe window never became the front app";
    EXPECT_EQ((*workspace)->frontmostApplication()->appId, appId.left(1024));
}

TEST(WaylandPlasmaWorkspaceGrantTest, KWinShowsItsWindowsOnlyToAProgramItsDesktopEntryGrants) {
    KWinServer kwin;
    ASSERT_TRUE(kwin.isRunning()) << "headless KWin is needed: " << kwin.failure().toStdString();
    Result<std::unique_ptr<WaylandPlasmaWorkspace>> workspace =
        WaylandPlasmaWorkspace::open(kwin.socket().toLocal8Bit());
    ASSERT_TRUE(workspace) << workspace.error().message.toStdString();
    EXPECT_FALSE((*workspace)->knowsWindows());
    EXPECT_FALSE((*workspace)->knowsFrontmostApplication());
    EXPECT_FALSE((*workspace)->frontmostApplication());
}

TEST_F(WaylandPlasmaWorkspaceTest, TheSessionOnKWinCapturesRestoresAndKnowsTheFrontApp) {
    // A session bus without KDE's portal: only the clipboard and the windows are tested here.
    PrivateSessionBus bus;
    EnvironmentGuard busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
    Result<DesktopSession> session = WaylandSession::open(socket());
    ASSERT_TRUE(session) << session.error().message.toStdString();
    EXPECT_EQ(session->backendName, "wayland");
    EXPECT_TRUE(session->workspace->knowsFrontmostApplication());
    // KWin offers no virtual keyboard, but grants its fake input: choosing a clip pastes it.
    EXPECT_TRUE(session->keySender->isTrusted());

    {
        std::unique_ptr<ProbeWindow> probe = showProbe(kwin_, "org.brimwell.Probe");
        EXPECT_TRUE(
            waitUntil([&] { return isFront(*session->workspace, "org.brimwell.Probe"); }, 60s))
            << "the session's workspace never saw the probe window in front";
    }

    Pasteboard& pasteboard = *session->pasteboard;
    const int64_t before = pasteboard.changeCount();
    QProcess copy;
    copy.setProcessEnvironment(kwin_.environment());
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.start("wl-copy", {"--type", "text/html"});
    ASSERT_TRUE(copy.waitForStarted(10000)) << "wl-copy (package wl-clipboard) is needed";
    copy.write("<p>copied on <b>KWin</b></p>");
    copy.closeWriteChannel();
    ASSERT_TRUE(copy.waitForFinished(30000) && copy.exitCode() == 0);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }, 60s))
        << "the copy was never counted";
    Result<PasteboardContents> contents = pasteboard.read(1 << 20);
    ASSERT_TRUE(contents) << contents.error().message.toStdString();
    ASSERT_EQ(contents->items.size(), 1);
    EXPECT_EQ(contents->items[0].dataForType(PasteboardTypes::html),
              "<p>copied on <b>KWin</b></p>");

    pasteboard.write({item({{PasteboardTypes::plainText, "restored on KWin"}})});
    QProcess paste;
    paste.setProcessEnvironment(kwin_.environment());
    paste.start("wl-paste", {"--no-newline", "--type", "text/plain"});
    ASSERT_TRUE(paste.waitForFinished(30000));
    EXPECT_EQ(paste.readAllStandardOutput(), "restored on KWin");
}

}  // namespace
