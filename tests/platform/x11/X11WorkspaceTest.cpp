/*
 * Tests X11Workspace on Xvfb, with X11TestApp making windows that carry other apps' WM_CLASS, GTK
 * and KDE hints and setting the root properties a window manager would. The fixture saves the XDG
 * data variables and restores them in TearDown. Tests that call useTemporaryDataFolders see only
 * the desktop entries written under a temporary folder. The icon fixture adds sample files and a
 * throwaway icon theme, and reopens the workspace after each theme change. It checks each icon as
 * a 128 x 128 PNG and tells the icons apart by sampling pixel colours.
 */
#include "X11TestApp.h"
#include "platform/x11/X11Workspace.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

// Members are built in declaration order, so the server runs before app connects to it. They are
// destroyed in reverse, so the workspace and app let go of the display before the server stops.
class X11WorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(app.isConnected());
        ASSERT_TRUE(folder.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        // Icon tests replace this workspace in useIconTheme once their theme is set.
        auto opened = X11Workspace::open(server.display());
        ASSERT_TRUE(opened.has_value()) << qPrintable(opened.error().message);
        workspace = std::move(*opened);
    }

    void TearDown() override {
        qputenv("XDG_DATA_HOME", savedDataHome);
        qputenv("XDG_DATA_DIRS", savedDataDirs);
    }

    // Desktop entries come from "home" and "share" in the temporary folder only. (This hides
    // the MIME database too.)
    void useTemporaryDataFolders() {
        // "missing" is never created, so lookups must cope with a data folder that does not exist.
        qputenv("XDG_DATA_HOME", path("home").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (path("share") + ":" + path("missing")).toLocal8Bit());
    }

    QString path(const QString& relative) const { return folder.filePath(relative); }

    // Parent folders are made first. An ASSERT failure returns early from this void helper, and
    // the file is closed when out leaves scope.
    void write(const QString& relative, const QByteArray& contents) {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    XvfbServer server;
    X11TestApp app{server.display()};
    QTemporaryDir folder;
    QByteArray savedDataHome;
    QByteArray savedDataDirs;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(X11WorkspaceTest, TheFrontAppIsNamedByItsDesktopEntry) {
    useTemporaryDataFolders();
    // The Name under [Desktop Entry] is expected, not the action's later "New Note", and the
    // leading comment line is skipped.
    write("share/applications/org.example.Notes.desktop",
          "# notes\n[Desktop Entry]\nType=Application\nName=Notes Deluxe\nExec=notes\n\n"
          "[Desktop Action new]\nName=New Note\n");
    // The spaces around '=' are expected to be trimmed and \s to become a space, giving "Image
    // Viewer".
    write("home/applications/org.example.Viewer.desktop",
          "[Desktop Entry]\nName = Image\\sViewer\n");
    write("share/applications/frobber.desktop", "[Desktop Entry]\nName=Frobber Pro\n");
    // This entry sits in a subfolder and matches only through StartupWMClass=brw-bin, the window's
    // instance name.
    write("share/applications/web/browser.desktop",
          "[Desktop Entry]\nName=Web Browser\nStartupWMClass=brw-bin\n");
    // An entry the user hid hides the system's entry of the same id.
    write("share/applications/hidden.desktop", "[Desktop Entry]\nName=Hidden App\n");
    write("home/applications/hidden.desktop", "[Desktop Entry]\nName=Hidden App\nHidden=true\n");
    // Ids come from other programs' windows: they never lead out of the applications folders.
    write("share/secret.desktop", "[Desktop Entry]\nName=Leaked\n");

    // Each expected app id is the hint's id with ".desktop" removed, or else the WM_CLASS class,
    // or the instance name when there is no class. When no visible entry is found, the name falls
    // back to the same string: the hidden entry, "plainapp", and "../secret" all show this, the
    // last because it is not followed out of the applications folders.
    const struct Case {
        X11TestApp::WindowTraits window;
        AppIdentity expected;
    } cases[] = {
        {{"notes", "Notes", "org.example.Notes", {}, {}, {}},
         {"org.example.Notes", "Notes Deluxe"}},
        {{"viewer", "viewer", {}, "org.example.Viewer.desktop", {}, {}},
         {"org.example.Viewer", "Image Viewer"}},
        {{"frobber", "Frobber", {}, {}, {}, {}}, {"Frobber", "Frobber Pro"}},
        {{"brw-bin", "Brw-bin", {}, {}, {}, {}}, {"Brw-bin", "Web Browser"}},
        {{"hidden", "hidden", {}, {}, {}, {}}, {"hidden", "hidden"}},
        {{"plainapp", "Plainapp", {}, {}, {}, {}}, {"Plainapp", "Plainapp"}},
        {{"sneaky", "Sneaky", "../secret", {}, {}, {}}, {"../secret", "Sneaky"}},
        {{"onlyinstance", {}, {}, {}, {}, {}}, {"onlyinstance", "onlyinstance"}},
    };
    for (const Case& c : cases) {
        const xcb_window_t window = app.createWindow(c.window);
        // Earlier windows stay mapped, so only _NET_ACTIVE_WINDOW decides which window is in
        // front.
        app.setRootWindows("_NET_ACTIVE_WINDOW", {window});
        const auto front = workspace->frontmostApplication();
        ASSERT_TRUE(front.has_value()) << qPrintable(c.expected.appId);
        EXPECT_EQ(front->appId, c.expected.appId);
        EXPECT_EQ(front->name, c.expected.name) << qPrintable(c.expected.appId);
    }
}

TEST_F(X11WorkspaceTest, WithoutAnActiveWindowThereIsNoFrontApp) {
    useTemporaryDataFolders();
    const xcb_window_t editor = app.createWindow({"gedit", "Gedit", {}, {}, {}, {}});
    // The focus goes to the child, so the workspace must climb to the top-level window to find its
    // WM_CLASS.
    const xcb_window_t field = app.createChild(editor);

    // No window manager and the focus following the pointer: nothing is in front.
    EXPECT_FALSE(workspace->frontmostApplication());

    // No window manager, but a window holds the focus: its top-level window's app.
    app.setFocus(field);
    ASSERT_TRUE(workspace->frontmostApplication());
    EXPECT_EQ(workspace->frontmostApplication()->appId, "Gedit");

    // A window manager's word wins over the focus.
    app.setRootWindows("_NET_ACTIVE_WINDOW", {XCB_WINDOW_NONE});
    EXPECT_FALSE(workspace->frontmostApplication());

    // A window with no traits has no WM_CLASS and no hints, so it yields no app.
    const xcb_window_t nameless = app.createWindow({});
    app.setRootWindows("_NET_ACTIVE_WINDOW", {nameless});
    EXPECT_FALSE(workspace->frontmostApplication());

    app.setRootWindows("_NET_ACTIVE_WINDOW", {editor});
    // The property still names the window after it is destroyed, so the lookup must survive the
    // server's error.
    app.destroyWindow(editor);
    EXPECT_FALSE(workspace->frontmostApplication());
}

TEST_F(X11WorkspaceTest, RunningAppsAreTheRegularWindowsOncePerApp) {
    useTemporaryDataFolders();
    write("share/applications/org.gnome.gedit.desktop", "[Desktop Entry]\nName=Text Editor\n");
    // The window with this process's pid is expected to be left out, while ourPid + 1 is someone
    // else's window and counts.
    const uint32_t ourPid = static_cast<uint32_t>(getpid());
    const QList<xcb_window_t> clients{
        app.createWindow(
            {"gedit", "Gedit", "org.gnome.gedit", {}, "_NET_WM_WINDOW_TYPE_NORMAL", {}}),
        app.createWindow({"panel", "Panel", {}, {}, "_NET_WM_WINDOW_TYPE_DOCK", {}}),
        app.createWindow(
            {"gedit", "Gedit", "org.gnome.gedit", {}, "_NET_WM_WINDOW_TYPE_DIALOG", {}}),
        app.createWindow({"brimwell", "Brimwell", {}, {}, {}, ourPid}),
        app.createWindow({"splash", "Splash", {}, {}, "_NET_WM_WINDOW_TYPE_SPLASH", {}}),
        app.createWindow({"navigator", "firefox", {}, {}, {}, ourPid + 1}),
        app.createWindow({"tool", "Tool", {}, {}, "_NET_WM_WINDOW_TYPE_DIALOG", {}}),
    };
    // Windows are mapped but _NET_CLIENT_LIST is not set yet, so the list is empty.
    EXPECT_TRUE(workspace->runningApplications().isEmpty());

    app.setRootWindows("_NET_CLIENT_LIST", clients);
    // The dock and splash windows are dropped, as are the second gedit window (a dialog of an app
    // already listed) and the window with our own pid. The standalone "Tool" dialog still counts,
    // and the order follows _NET_CLIENT_LIST.
    const QList<AppIdentity> expected{
        {"org.gnome.gedit", "Text Editor"}, {"firefox", "firefox"}, {"Tool", "Tool"}};
    EXPECT_EQ(workspace->runningApplications(), expected);
}

class X11WorkspaceIconTest : public X11WorkspaceTest {
protected:
    void SetUp() override {
        X11WorkspaceTest::SetUp();
        savedSearchPaths = QIcon::themeSearchPaths();
        savedTheme = QIcon::themeName();
        write("notes.txt", "Some plain text.\n");
        // This file stands for one whose type the theme has no icon for.
        write("blob.zq9", QByteArray("\x00\x01\x02\xff\xfe", 5));
        write("doc.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        QDir().mkpath(path("folder"));
    }

    void TearDown() override {
        // The icon search paths and theme name are process-wide, so they are restored before the
        // base fixture's TearDown to keep them from leaking into later tests.
        QIcon::setThemeSearchPaths(savedSearchPaths);
        QIcon::setThemeName(savedTheme);
        X11WorkspaceTest::TearDown();
    }

    // A solid square means any sampled pixel shows which icon file was used.
    void writeIcon(const QString& relative, int size, Qt::GlobalColor color) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        ASSERT_TRUE(image.save(path(relative)));
    }

    // A theme with only a red generic text icon and a green folder.
    void installTheme() {
        write("icons/brimwell-test/index.theme",
              "[Icon Theme]\nName=Brimwell Test\nDirectories=48x48/mimetypes,48x48/places\n\n"
              "[48x48/mimetypes]\nSize=48\nContext=MimeTypes\nType=Fixed\n\n"
              "[48x48/places]\nSize=48\nContext=Places\nType=Fixed\n");
        writeIcon("icons/brimwell-test/48x48/mimetypes/text-x-generic.png", 48, Qt::red);
        writeIcon("icons/brimwell-test/48x48/places/folder.png", 48, Qt::green);
        useIconTheme("brimwell-test");
    }

    // Makes `name` the application's icon theme, with its themes in "icons", and reopens the
    // workspace: it takes the theme the application has when it is opened.
    void useIconTheme(const QString& name) {
        // Only the temporary icons folder is searched, so system themes cannot answer.
        QIcon::setThemeSearchPaths({path("icons")});
        QIcon::setThemeName(name);
        auto opened = X11Workspace::open(server.display());
        ASSERT_TRUE(opened.has_value()) << qPrintable(opened.error().message);
        workspace = std::move(*opened);
    }

    // The icon of `file` decoded, after checking that it is a 128 x 128 PNG.
    QImage icon(const QString& file) {
        // EXPECT rather than ASSERT: a missing PNG decodes to a null image, and the later pixel
        // checks then fail too.
        const auto png = workspace->iconPNG(path(file));
        EXPECT_TRUE(png.has_value()) << qPrintable(file);
        const QImage image = QImage::fromData(png.value_or(QByteArray()), "PNG");
        EXPECT_EQ(image.size(), QSize(128, 128)) << qPrintable(file);
        return image;
    }

    QStringList savedSearchPaths;
    QString savedTheme;
};

TEST_F(X11WorkspaceIconTest, IconsComeFromTheThemeByTheFilesType) {
    installTheme();
    // text/plain has no "text-plain" here: its generic icon is used, scaled up to fill.
    const QImage text = icon("notes.txt");
    // The 48-pixel icon is scaled to 128, so even the pixel at (2, 2) is red.
    EXPECT_EQ(text.pixelColor(64, 64), QColor(Qt::red));
    EXPECT_EQ(text.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(icon("folder").pixelColor(64, 64), QColor(Qt::green));

    // A type the theme has no icon for gets the drawn page: opaque paper, clear around.
    const QImage unknown = icon("blob.zq9");
    // The corner is transparent and the paper at (40, 20) is the colour 0xfafafa.
    EXPECT_EQ(unknown.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(unknown.pixelColor(40, 20), QColor(0xfa, 0xfa, 0xfa));
}

TEST_F(X11WorkspaceIconTest, TheClosestSizeWinsThroughInheritedThemesAndHicolor) {
    installTheme();
    // The generic text icon at 32 and 96 pixels; the folder comes from the inherited theme,
    // the PDF icon from hicolor.
    write("icons/brimwell-child/index.theme",
          "[Icon Theme]\nName=Child\nInherits=brimwell-test\nDirectories=32/mime,96/mime\n\n"
          "[32/mime]\nSize=32\nType=Fixed\n\n[96/mime]\nSize=96\nType=Fixed\n");
    writeIcon("icons/brimwell-child/32/mime/text-x-generic.png", 32, Qt::blue);
    writeIcon("icons/brimwell-child/96/mime/text-x-generic.png", 96, Qt::yellow);
    write("icons/hicolor/index.theme",
          "[Icon Theme]\nDirectories=64x64/mimetypes\n\n[64x64/mimetypes]\nSize=64\n");
    writeIcon("icons/hicolor/64x64/mimetypes/application-pdf.png", 64, Qt::magenta);
    useIconTheme("brimwell-child");

    const QImage text = icon("notes.txt");
    // The 32- and 96-pixel icons are 96 and 32 pixels away from 128, so the 96-pixel yellow icon
    // is chosen and scaled to fill, as (1, 1) shows.
    EXPECT_EQ(text.pixelColor(64, 64), QColor(Qt::yellow));
    EXPECT_EQ(text.pixelColor(1, 1), QColor(Qt::yellow));
    // The child theme has no folder or PDF icon, so they come from the inherited theme and from
    // hicolor.
    EXPECT_EQ(icon("folder").pixelColor(64, 64), QColor(Qt::green));
    EXPECT_EQ(icon("doc.pdf").pixelColor(64, 64), QColor(Qt::magenta));
    EXPECT_EQ(icon("blob.zq9").pixelColor(40, 20), QColor(0xfa, 0xfa, 0xfa));
}

// The clipboard monitor asks for icons on its own thread while the main thread uses QIcon.
TEST_F(X11WorkspaceIconTest, IconsAreDrawnOnAnotherThreadWhileTheMainThreadUsesQIcon) {
    installTheme();
    // done is written by the worker and read by the main thread, so it is atomic. wrong is read
    // only after join.
    std::atomic<bool> done = false;
    int wrong = 0;
    std::thread worker([&] {
        for (int round = 0; round < 100; ++round) {
            for (const auto& [file, color] :
                 {std::pair{"notes.txt", QColor(Qt::red)}, std::pair{"folder", QColor(Qt::green)},
                  std::pair{"blob.zq9", QColor(0xfa, 0xfa, 0xfa)}}) {
                // Every round expects the theme taken at open, even while the main thread has set
                // another theme name. That covers 300 calls in all.
                const auto png = workspace->iconPNG(path(file));
                const QImage image = QImage::fromData(png.value_or(QByteArray()), "PNG");
                if (image.size() != QSize(128, 128) || image.pixelColor(40, 20) != color) {
                    ++wrong;
                }
            }
        }
        done = true;
    });
    int uses = 0;
    int drawn = 0;
    // The loop runs at least once, and it keeps switching themes until the worker finishes.
    while (!done || uses == 0) {
        QIcon::setThemeName(uses % 2 == 0 ? "brimwell-test" : "hicolor");
        if (!QIcon::fromTheme("text-x-generic").pixmap(QSize(48, 48)).isNull() &&
            QIcon::hasThemeIcon("folder")) {
            ++drawn;
        }
        ++uses;
    }
    worker.join();
    EXPECT_EQ(wrong, 0);
    // A count above zero shows the main thread really loaded theme icons while the worker ran.
    EXPECT_GT(drawn, 0);
}

TEST_F(X11WorkspaceIconTest, WithoutAnyIconThemeAPageOrAFolderIsDrawn) {
    // An empty theme name leaves no icon theme, so every icon is drawn.
    useIconTheme(QString());
    const QImage page = icon("notes.txt");
    EXPECT_EQ(page.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(page.pixelColor(40, 20), QColor(0xfa, 0xfa, 0xfa));
    // The path does not exist, but its .pdf name still yields the drawn page.
    EXPECT_EQ(icon("no-such-file.pdf").pixelColor(40, 20), QColor(0xfa, 0xfa, 0xfa));

    const QImage folderIcon = icon("folder");
    // The folder is drawn in blue, 0x86b4e6 at (64, 80), and must differ from the page.
    EXPECT_EQ(folderIcon.pixelColor(64, 80), QColor(0x86, 0xb4, 0xe6));
    EXPECT_NE(folderIcon, page);
}

}  // namespace
