#include "platform/DesktopBackend.h"
#include "platform/wayland/WaylandKeySender.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "support/EnvironmentGuard.h"
#include "support/PrivateSessionBus.h"
#include "support/SwayServer.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// A sway whose XWayland display is written to a file, so that X11 windows can be shown on it;
// they are toplevels of the compositor like any other.
class WaylandSessionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sway_.isRunning())
            << "headless sway is needed: " << sway_.failure().toStdString();
    }

    QByteArray socket() const { return sway_.socket().toLocal8Bit(); }

    // A session bus without a desktop portal, as on sway.
    PrivateSessionBus bus_;
    EnvironmentGuard busAddress_{"DBUS_SESSION_BUS_ADDRESS", bus_.address().toLocal8Bit()};
    QTemporaryDir scratch_;
    SwayServer sway_{
        QStringLiteral("exec sh -c 'echo $DISPLAY > %1/x11-display'").arg(scratch_.path())};
};

TEST_F(WaylandSessionTest, OpensEverySeamOnAWlrootsCompositor) {
    Result<DesktopSession> session = WaylandSession::open(socket());
    ASSERT_TRUE(session) << session.error().message.toStdString();
    EXPECT_EQ(session->backendName, "wayland");
    EXPECT_TRUE(session->keySender->isTrusted());
    EXPECT_TRUE(session->workspace->knowsFrontmostApplication());
    EXPECT_FALSE(session->globalShortcut->canGrab());
    EXPECT_FALSE(session->globalShortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    EXPECT_TRUE(session->globalShortcut->shortcut().isEmpty());
}

TEST_F(WaylandSessionTest, TheChooserTakesWaylandWhereDataControlIsOffered) {
    EnvironmentGuard guard("WAYLAND_DISPLAY", socket());
    QString notice;
    Result<DesktopSession> session = DesktopBackend::openDesktopSession(&notice);
    ASSERT_TRUE(session) << session.error().message.toStdString();
    EXPECT_EQ(session->backendName, "wayland");
    EXPECT_TRUE(notice.isEmpty());
}

TEST(DesktopBackendTest, AWaylandSessionWithoutDataControlFallsBackToX11WithANotice) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    EnvironmentGuard display("DISPLAY", xvfb.display().toLocal8Bit());
    PrivateSessionBus bus;
    EnvironmentGuard busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
    // A compositor that cannot be used for the clipboard, as GNOME's is.
    EnvironmentGuard wayland("WAYLAND_DISPLAY", QByteArray("/nonexistent/wayland-socket"));
    QString notice;
    Result<DesktopSession> session = DesktopBackend::openDesktopSession(&notice);
    ASSERT_TRUE(session) << session.error().message.toStdString();
    EXPECT_EQ(session->backendName, "x11");
    EXPECT_EQ(notice, "background capture needs a compositor with the data-control protocol");
    // No desktop portal here: the settings show the command to bind instead of the recorder.
    EXPECT_FALSE(session->globalShortcut->canGrab());
    EXPECT_FALSE(session->globalShortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
}

TEST(DesktopBackendTest, WithoutAWaylandSessionX11IsChosenSilently) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    EnvironmentGuard display("DISPLAY", xvfb.display().toLocal8Bit());
    EnvironmentGuard wayland("WAYLAND_DISPLAY", std::nullopt);
    QString notice;
    Result<DesktopSession> session = DesktopBackend::openDesktopSession(&notice);
    ASSERT_TRUE(session) << session.error().message.toStdString();
    EXPECT_EQ(session->backendName, "x11");
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_TRUE(session->globalShortcut->canGrab());
}

TEST_F(WaylandSessionTest, TheFrontAppIsTheActivatedToplevel) {
    Result<std::unique_ptr<WaylandWorkspace>> workspace = WaylandWorkspace::open(socket());
    ASSERT_TRUE(workspace) << workspace.error().message.toStdString();
    ASSERT_TRUE((*workspace)->knowsWindows());
    EXPECT_FALSE((*workspace)->frontmostApplication());

    const QString displayFile = scratch_.filePath("x11-display");
    ASSERT_TRUE(waitUntil([&] { return QFile(displayFile).size() > 0; }));
    QFile file(displayFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QProcessEnvironment environment = sway_.environment();
    environment.insert("DISPLAY", QString::fromLatin1(file.readAll().trimmed()));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.start("xmessage", {"-name", "brimwell-probe", "hello"});
    ASSERT_TRUE(window.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return (*workspace)->frontmostApplication().has_value(); }))
        << "the window never became the front app";
    const AppIdentity front = *(*workspace)->frontmostApplication();
    EXPECT_EQ(front.appId.toLower(), "xmessage");
    EXPECT_TRUE((*workspace)->runningApplications().contains(front));
    // Data-control names no owner: a copy is the one activated toplevel's.
    EXPECT_EQ((*workspace)->clipboardSource(1), (ClipboardSource{front, false}));

    window.kill();
    window.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return !(*workspace)->frontmostApplication(); }));
}

}  // namespace
