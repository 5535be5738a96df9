#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandFakeInputKeySender.h"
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

namespace {

using namespace std::chrono_literals;
using TestItems::item;

// The restricted Wayland interfaces Brimwell's own desktop entry asks KWin for, as written.
QStringList shippedWaylandInterfaces() {
    return {shippedDesktopEntryValue("X-KDE-Wayland-Interfaces")};
}

// The session on a headless KWin that grants this test program what Brimwell's desktop entry
// asks for, as a Plasma desktop grants it to the installed Brimwell. A session bus without
// KDE's portal: only the windows, the clipboard and the keys are tested here.
class WaylandFakeInputKeySenderTest : public testing::Test {
protected:
    // Starts KWin (with the XKB settings of the environment) and opens the session on it.
    void startSession() {
        kwin_ = std::make_unique<KWinServer>(QList<KWinServer::Grant>{
            {QCoreApplication::applicationFilePath(), shippedWaylandInterfaces()}});
        ASSERT_TRUE(kwin_->isRunning())
            << "headless KWin is needed: " << kwin_->failure().toStdString();
        Result<DesktopSession> session = WaylandSession::open(kwin_->socket().toLocal8Bit());
        ASSERT_TRUE(session) << session.error().message.toStdString();
        session_ = std::move(*session);
        ASSERT_TRUE(session_.keySender->isTrusted())
            << "KWin did not grant its fake input for X-KDE-Wayland-Interfaces="
            << shippedWaylandInterfaces().join(' ').toStdString();
    }

    // Shows the probe window under `appId` and waits until KWin has it active.
    std::unique_ptr<ProbeWindow> showProbe(const QString& appId) {
        QProcessEnvironment environment = kwin_->environment();
        environment.insert("QT_QPA_PLATFORM", "wayland");
        auto probe = std::make_unique<ProbeWindow>(environment, appId);
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::optional<AppIdentity> front = session_.workspace->frontmostApplication();
                return front && front->appId == appId;
            },
            60s))
            << "the probe window never became the front app";
        return probe;
    }

    // Pastes "pasted on KWin" into the front window, as choosing a clip does.
    void paste() {
        session_.pasteboard->write({item({{PasteboardTypes::plainText, "pasted on KWin"}})});
        session_.keySender->rememberActiveWindow();
        session_.keySender->sendPaste();
    }

    PrivateSessionBus bus_;
    EnvironmentGuard busAddress_{"DBUS_SESSION_BUS_ADDRESS", bus_.address().toLocal8Bit()};
    std::unique_ptr<KWinServer> kwin_;
    DesktopSession session_;
};

TEST_F(WaylandFakeInputKeySenderTest, PasteReachesTheFocusedWindowThroughKWinsFakeInput) {
    ASSERT_NO_FATAL_FAILURE(startSession());
    std::unique_ptr<ProbeWindow> probe = showProbe("org.brimwell.Probe");
    paste();
    EXPECT_TRUE(probe->waitForLine("text pasted on KWin")) << probe->output().toStdString();
    EXPECT_TRUE(probe->output().split('\n').contains("key Ctrl+V"))
        << probe->output().toStdString();
}

TEST_F(WaylandFakeInputKeySenderTest, TerminalsGetControlShiftV) {
    ASSERT_NO_FATAL_FAILURE(startSession());
    std::unique_ptr<ProbeWindow> probe = showProbe("org.kde.konsole");
    paste();
    EXPECT_TRUE(probe->waitForLine("key Ctrl+Shift+V")) << probe->output().toStdString();
}

// In Dvorak the key that types "v" in US QWERTY types "k": the paste must use the seat's
// layout, or the window gets Ctrl+K.
TEST_F(WaylandFakeInputKeySenderTest, TheKeyPressedIsTheOneThatTypesVInTheSeatsLayout) {
    EnvironmentGuard layout("XKB_DEFAULT_LAYOUT", "us");
    EnvironmentGuard variant("XKB_DEFAULT_VARIANT", "dvorak");
    ASSERT_NO_FATAL_FAILURE(startSession());
    std::unique_ptr<ProbeWindow> probe = showProbe("org.brimwell.Probe");
    paste();
    EXPECT_TRUE(probe->waitForLine("text pasted on KWin")) << probe->output().toStdString();
    EXPECT_TRUE(probe->output().split('\n').contains("key Ctrl+V"))
        << probe->output().toStdString();
}

TEST(WaylandFakeInputGrantTest, WithoutTheGrantThePasterIsNotTrusted) {
    PrivateSessionBus bus;
    EnvironmentGuard busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
    const QList<QStringList> grants{{}, {"org_kde_plasma_window_management"}};
    for (const QStringList& interfaces : grants) {
        SCOPED_TRACE("granted: " + interfaces.join(',').toStdString());
        KWinServer kwin(
            interfaces.isEmpty()
                ? QList<KWinServer::Grant>{}
                : QList<KWinServer::Grant>{{QCoreApplication::applicationFilePath(), interfaces}});
        ASSERT_TRUE(kwin.isRunning())
            << "headless KWin is needed: " << kwin.failure().toStdString();
        const QByteArray socket = kwin.socket().toLocal8Bit();
        Result<std::unique_ptr<WaylandFakeInputKeySender>> sender =
            WaylandFakeInputKeySender::open(socket, "Brimwell", {});
        ASSERT_TRUE(sender) << sender.error().message.toStdString();
        EXPECT_FALSE((*sender)->isTrusted());
        (*sender)->rememberActiveWindow();
        (*sender)->sendPaste();

        Result<DesktopSession> session = WaylandSession::open(socket);
        ASSERT_TRUE(session) << session.error().message.toStdString();
        EXPECT_FALSE(session->keySender->isTrusted());
    }
}

}  // namespace
