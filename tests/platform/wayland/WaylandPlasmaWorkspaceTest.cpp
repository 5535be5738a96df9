#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandPlasmaWorkspace.h"
#include "platform/wayland/WaylandSession.h"
#include "support/EnvironmentGuard.h"
#include "support/KWinServer.h"
#include "support/PrivateSessionBus.h"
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

const QString kWindowManagement = QStringLiteral("org_kde_plasma_window_management");

// The probe window (a Qt text field) on KWin under a given app id.
class ProbeWindow {
public:
    ProbeWindow(const KWinServer& kwin, const QString& appId) {
        QProcessEnvironment environment = kwin.environment();
        environment.insert("QT_QPA_PLATFORM", "wayland");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(BRIMWELL_WAYLAND_PROBE, {appId});
    }
    ~ProbeWindow() { close(); }

    void close() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// A KWin that grants its window list to this test program, as a Plasma desktop grants it to
// Brimwell through Brimwell's desktop entry.
class WaylandPlasmaWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kwin_.isRunning())
            << "headless KWin is needed: " << kwin_.failure().toStdString();
    }

    QByteArray socket() const { return kwin_.socket().toLocal8Bit(); }

    KWinServer kwin_{{{QCoreApplication::applicationFilePath(), {kWindowManagement}}}};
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
    ASSERT_TRUE(workspace.knowsWindows()) << "KWin did not grant its window list";
    EXPECT_TRUE(workspace.knowsFrontmostApplication());
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_TRUE(workspace.runningApplications().isEmpty());

    ProbeWindow probe(kwin_, "org.brimwell.Probe");
    ASSERT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Probe"); }, 60s))
        << "the probe window never became the front app";
    EXPECT_EQ(workspace.frontmostApplication()->name, "Probe Notes");

    // A newer window takes the focus; both apps run.
    ProbeWindow other(kwin_, "org.brimwell.Other");
    ASSERT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Other"); }, 60s))
        << "the second window never became the front app";
    EXPECT_EQ(workspace.frontmostApplication()->name, "org.brimwell.Other");
    const QList<AppIdentity> running = workspace.runningApplications();
    EXPECT_EQ(running.size(), 2);
    EXPECT_TRUE(running.contains(AppIdentity{"org.brimwell.Probe", "Probe Notes"}));
    EXPECT_TRUE(running.contains(AppIdentity{"org.brimwell.Other", "org.brimwell.Other"}));

    // Closing windows hands the focus back, then leaves no front app and none running.
    other.close();
    EXPECT_TRUE(waitUntil([&] { return isFront(workspace, "org.brimwell.Probe"); }, 60s))
        << "the focus never went back to the first window";
    probe.close();
    EXPECT_TRUE(waitUntil(
        [&] {
            return !workspace.frontmostApplication() && workspace.runningApplications().isEmpty();
        },
        60s))
        << "closed windows are still known";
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
    // KWin offers ordinary clients no virtual keyboard: choosing a clip copies it.
    EXPECT_FALSE(session->keySender->isTrusted());

    {
        ProbeWindow probe(kwin_, "org.brimwell.Probe");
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
