#include "X11TestApp.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Workspace.h"
#include "support/PeerProgram.h"
#include "support/ProbeWindow.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

void PrintTo(const ClipboardSource& source, std::ostream* out) {
    *out << (source.app ? source.app->appId.toStdString() + " / " + source.app->name.toStdString()
                        : std::string("no app"))
         << (source.unknown ? " (unknown)" : "");
}

namespace {

// A display whose clipboard is counted by an X11Pasteboard and whose copies the workspace
// traces to their source, with a few windows of other apps: a terminal, a text editor, a dock
// like trayer's panel and a window of this process.
class X11ClipboardSourceFixture : public testing::Test {
protected:
    explicit X11ClipboardSourceFixture(const QStringList& serverArguments = {})
        : server(serverArguments) {}

    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(app.isConnected());
        ASSERT_TRUE(dataHome.isValid());
        // No desktop entry names any app here: names are the windows' and programs' own.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        useDataFolders("missing", "missing");
        auto pasteboard = X11Pasteboard::create(server.display().toLocal8Bit());
        ASSERT_TRUE(pasteboard) << qPrintable(pasteboard.error().message);
        clipboard = std::move(*pasteboard);
        auto opened = X11Workspace::open(
            server.display(), [this](int64_t count) { return clipboard->ownerOfChange(count); });
        ASSERT_TRUE(opened) << qPrintable(opened.error().message);
        workspace = std::move(*opened);
        terminal = app.createWindow({"xterm", "XTerm", {}, {}, {}, {}});
        editor = app.createWindow({"gedit", "Gedit", {}, {}, "_NET_WM_WINDOW_TYPE_NORMAL", {}});
        panel = app.createWindow({"panel", "trayer", {}, {}, "_NET_WM_WINDOW_TYPE_DOCK", {}});
        ownWindow =
            app.createWindow({"brimwell", "Brimwell", {}, {}, {}, static_cast<uint32_t>(getpid())});
        app.setRootWindows("_NET_CLIENT_LIST", {terminal, editor, panel, ownWindow});
    }

    void TearDown() override {
        qputenv("XDG_DATA_HOME", savedDataHome);
        qputenv("XDG_DATA_DIRS", savedDataDirs);
    }

    // The source the workspace names for the copy that `copy` makes, asked once the
    // clipboard has counted it.
    ClipboardSource sourceOf(const std::function<void()>& copy) {
        const int64_t before = clipboard->changeCount();
        copy();
        EXPECT_TRUE(waitUntil([&] { return clipboard->changeCount() > before; }));
        return workspace->clipboardSource(clipboard->changeCount());
    }

    // Desktop entries come from these folders of the temporary folder only.
    void useDataFolders(const QString& home, const QString& shared) {
        qputenv("XDG_DATA_HOME", dataHome.filePath(home).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", dataHome.filePath(shared).toLocal8Bit());
    }

    void writeEntry(const QString& relative, const QByteArray& contents) {
        const QString file = dataHome.filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    void activate(xcb_window_t window) { app.setRootWindows("_NET_ACTIVE_WINDOW", {window}); }

    void xclipCopy(const QByteArray& text) { ASSERT_TRUE(Xclip(server).copy({}, text)); }

    XvfbServer server;
    X11TestApp app{server.display()};
    QTemporaryDir dataHome;
    QByteArray savedDataHome;
    QByteArray savedDataDirs;
    std::unique_ptr<X11Pasteboard> clipboard;
    std::unique_ptr<X11Workspace> workspace;
    xcb_window_t terminal = XCB_WINDOW_NONE;
    xcb_window_t editor = XCB_WINDOW_NONE;
    xcb_window_t panel = XCB_WINDOW_NONE;
    xcb_window_t ownWindow = XCB_WINDOW_NONE;
};

class X11ClipboardSourceTest : public X11ClipboardSourceFixture {};

// An X server without X-Resource: the owner of a copy cannot be traced to its process.
class X11ClipboardSourceWithoutXResTest : public X11ClipboardSourceFixture {
protected:
    X11ClipboardSourceWithoutXResTest()
        : X11ClipboardSourceFixture({QStringLiteral("-extension"), QStringLiteral("X-Resource")}) {}
};

const ClipboardSource kNoApp{};

ClipboardSource appSource(const QString& appId, const QString& name) {
    return {AppIdentity{appId, name}, false};
}

TEST_F(X11ClipboardSourceTest, ACopyMadeWithXclipIsXclipsWhateverWindowIsInFront) {
    // xclip serves its copy from a window it never shows: its program names it.
    std::unique_ptr<QProcess> xclip;
    const auto copyInForeground = [&] { xclip = Xclip(server).copyInForeground("copied"); };
    for (const xcb_window_t front : {terminal, panel, ownWindow, xcb_window_t{XCB_WINDOW_NONE}}) {
        activate(front);
        EXPECT_EQ(sourceOf(copyInForeground), appSource("xclip", "xclip")) << "front " << front;
    }
    // Nothing has the focus and no window manager says which window is active.
    app.removeRootProperty("_NET_ACTIVE_WINDOW");
    EXPECT_EQ(sourceOf(copyInForeground), appSource("xclip", "xclip"));

    // By default the xclip that connected exits, and a child it forked serves the copy: no
    // process names it, and the terminal in front did not make it.
    activate(terminal);
    EXPECT_EQ(sourceOf([&] { xclipCopy("from a script"); }), kNoApp);
}

TEST_F(X11ClipboardSourceTest, AProgramWithoutWindowsIsNamedByTheOneDesktopEntryThatRunsIt) {
    writeEntry("home/applications/org.example.ClipTool.desktop",
               "[Desktop Entry]\nName=Clip Tool\nExec=\"/usr/bin/xclip\" -selection clipboard\n");
    writeEntry("home/applications/org.example.Other.desktop",
               "[Desktop Entry]\nName=Other\nExec=xclipboard-viewer\n");
    useDataFolders("home", "share");
    std::unique_ptr<QProcess> xclip;
    const auto copyInForeground = [&] { xclip = Xclip(server).copyInForeground("copied"); };
    EXPECT_EQ(sourceOf(copyInForeground), appSource("org.example.ClipTool", "Clip Tool"));

    // A second entry that runs it: neither names the program.
    writeEntry("second/applications/org.example.Wrapper.desktop",
               "[Desktop Entry]\nName=Wrapper\nTryExec=xclip\nExec=sh -c 'xclip -o'\n");
    useDataFolders("home", "second");
    EXPECT_EQ(sourceOf(copyInForeground), appSource("xclip", "xclip"));
}

TEST_F(X11ClipboardSourceTest, ACopyInAQtAppIsThatAppsWhileAnotherWindowIsActive) {
    QProcessEnvironment environment = server.environment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    ProbeWindow probe(environment, QStringLiteral("org.brimwell.Probe"));
    ASSERT_TRUE(app.run("xdotool", {"search", "--sync", "--classname", "wayland_probe_window",
                                    "windowfocus", "--sync"}));
    ASSERT_TRUE(app.run("xdotool", {"type", "notes"}));
    ASSERT_TRUE(probe.waitForLine("text notes"));
    activate(terminal);

    // Qt serves the copy from a window of its own; the process's shown window names the app.
    const ClipboardSource source = sourceOf([&] {
        ASSERT_TRUE(app.run("xdotool", {"key", "ctrl+a", "ctrl+c"}));
    });
    EXPECT_EQ(source, appSource("wayland_probe_window", "wayland_probe_window"));
}

TEST_F(X11ClipboardSourceTest, ACopyServedByThisAppHasNoSource) {
    activate(ownWindow);
    EXPECT_EQ(sourceOf([&] { app.takeClipboard(ownWindow); }), kNoApp);
    activate(editor);
    EXPECT_EQ(sourceOf([&] { app.takeClipboard(editor); }), kNoApp);
}

TEST_F(X11ClipboardSourceWithoutXResTest, TheActiveWindowIsTheSourceUnlessItIsADockOrThisApps) {
    const struct Case {
        const char* name;
        std::function<void()> arrange;
        ClipboardSource expected;
    } cases[] = {
        {"an editor is active", [&] { activate(editor); }, appSource("Gedit", "Gedit")},
        {"a dock is active", [&] { activate(panel); }, kNoApp},
        {"this app's window is active", [&] { activate(ownWindow); }, kNoApp},
        {"no window is active", [&] { activate(XCB_WINDOW_NONE); }, kNoApp},
        {"a dock has the focus and no window manager runs",
         [&] {
             app.removeRootProperty("_NET_ACTIVE_WINDOW");
             app.setFocus(panel);
         },
         kNoApp},
        {"a terminal has the focus and no window manager runs", [&] { app.setFocus(terminal); },
         appSource("XTerm", "XTerm")},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(sourceOf([&] { xclipCopy(c.name); }), c.expected) << c.name;
    }
}

}  // namespace
