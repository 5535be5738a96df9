/*
 * End-to-end tests that run the app on a test desktop provided by TrayDesktop and drive it with
 * xdotool, xclip and xev. They cover the panel on launch and on later starts handed to the running
 * instance, the URL-command gate, the tray icon's clicks and menu, the global shortcut, pausing,
 * clipboard takeover after the owner exits, restores, and a toast that lets clicks pass through.
 * Windows are found by exact title and visibility is polled with waitUntil, because every effect
 * happens in another process. The last test runs with no display at all and expects startup to end
 * with status 1.
 */
#include "app/shell/TrayDesktop.h"
#include "app/support/StoredClips.h"

#include "support/WaitUntil.h"
#include "support/Xclip.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cstring>

namespace {

// The tray icon's place once the host shows it; empty when it never does.
QRect shownTrayIcon(const TrayDesktop& desktop) {
    QRect icon;
    // Polls until the host reports a non-empty rectangle; if waitUntil gives up, the last empty
    // rectangle is returned.
    waitUntil([&] {
        icon = desktop.trayIcon();
        return !icon.isEmpty();
    });
    return icon;
}

TEST(AppLaunchTest, ShowOpensThePanelAndHideAfterClosesIt) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    // --hide-after 1 must close the panel on its own, and the app must keep running once the panel
    // is gone.
    ASSERT_TRUE(desktop.startApp({"--show", "--hide-after", "1"}));
    EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return !desktop.panelVisible(); }));
    EXPECT_EQ(desktop.app().state(), QProcess::Running);
}

TEST(AppLaunchTest, WithPersistenceOffOnlyPinnedClipsOutliveTheStart) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    // Two clips are stored and only the first is pinned; starting with persistHistory=false must
    // leave the pinned one alone.
    storeTextClips(desktop.home(), {"kept pinned", "dropped"}, {"kept pinned"});
    ASSERT_EQ(desktop.runBrimwell({"--set", "persistHistory=false"}).exitStatus, 0);
    ASSERT_TRUE(desktop.startApp());
    EXPECT_TRUE(desktop.appTrace().contains("persistence off: cleared unpinned history at launch"));
    EXPECT_EQ(storedTitles(desktop.home()), QStringList{"kept pinned"});
}

TEST(AppLaunchTest, AnUnopenableHistoryShowsTheAlertAndEndsWithStatusOne) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    // A folder where the database file should be cannot be opened as one.
    ASSERT_TRUE(QDir().mkpath(desktop.home().historyFile()));
    QProcess app;
    app.setProcessEnvironment(desktop.environment());
    app.start(BRIMWELL_EXECUTABLE, {});
    QString alert;
    ASSERT_TRUE(waitUntil([&] {
        // The alert is found by its exact window name; the panel, checked at the end, has a
        // different name and must never appear.
        const QStringList found = desktop.search({"--onlyvisible", "--name", "^Brimwell$"});
        alert = found.value(0);
        return !alert.isEmpty();
    }));
    // The alert may still be settling when first found; Return is pressed until it ends.
    ASSERT_TRUE(waitUntil([&] {
        desktop.xdotool({"key", "--window", alert, "Return"});
        // Each round presses Return and waits 200 ms for the app to exit, so a press that arrives
        // too early is simply repeated.
        return app.waitForFinished(200);
    }));
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_TRUE(app.readAllStandardError().contains("could not open the clipboard history"));
    EXPECT_TRUE(desktop.search({"--class", "brimwell", "--name", "^Brimwell history$"}).isEmpty());
}

TEST(AppInstanceTest, ALaterStartTogglesThePanelOfTheRunningApp) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    // Each run without arguments is handed to the running instance and flips the panel: shown,
    // hidden, shown.
    for (const bool visible : {true, false, true}) {
        const BrimwellHome::Run later = desktop.runBrimwell({});
        ASSERT_TRUE(later.finished);
        EXPECT_EQ(later.exitStatus, 0) << later.standardError.toStdString();
        EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible() == visible; })) << visible;
    }
    EXPECT_EQ(desktop.app().state(), QProcess::Running);
}

// "--show --hide-after" handed to the running app does what it does at launch.
TEST(AppInstanceTest, ALaterShowWithHideAfterClosesThePanelOfTheRunningApp) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    const BrimwellHome::Run later = desktop.runBrimwell({"--show", "--hide-after", "1"});
    ASSERT_TRUE(later.finished);
    EXPECT_EQ(later.exitStatus, 0) << later.standardError.toStdString();
    EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return !desktop.panelVisible(); }));
    EXPECT_EQ(desktop.app().state(), QProcess::Running);
}

TEST(AppInstanceTest, UrlCommandsAreHandedOverAndObeyTheGate) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    ASSERT_EQ(desktop.runBrimwell({"brimwell://show"}).exitStatus, 0);
    // Before the gate opens, a URL is only traced as ignored and the panel stays hidden.
    EXPECT_TRUE(desktop.waitForTrace("url ignored: allowURLCommands is off"));
    EXPECT_FALSE(desktop.panelVisible());

    ASSERT_EQ(desktop.runBrimwell({"--set", "allowURLCommands=true"}).exitStatus, 0);
    struct Case {
        QString url;
        bool visibleAfter;
    };
    // The scheme and the command match without regard to case, and any path, query or fragment is
    // ignored. A URL with a different scheme leaves the panel as the previous case left it (shown)
    // and is never traced.
    const Case cases[] = {
        {"brimwell://SHOW", true},
        {"BRIMWELL://hide", false},
        {"brimwell://show/anything?x=1", true},
        {"otherscheme://hide", true},
        {"brimwell://Hide#part", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(desktop.runBrimwell({c.url}).exitStatus, 0) << c.url.toStdString();
        EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible() == c.visibleAfter; }))
            << c.url.toStdString();
    }
    // A URL with the scheme but no command is traced as unknown and changes nothing.
    ASSERT_EQ(desktop.runBrimwell({"brimwell://"}).exitStatus, 0);
    EXPECT_TRUE(desktop.waitForTrace("url brimwell://: unknown command"));
    EXPECT_FALSE(desktop.appTrace().contains("otherscheme"));
}

TEST(AppInstanceTest, ADebugRunObeysUrlsWithTheGateClosed) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    QProcessEnvironment environment = desktop.environment();
    // With this variable set, the app obeys URLs even though allowURLCommands was never turned on.
    environment.insert("PASTEHOLD_DEBUG", "1");
    ASSERT_TRUE(desktop.startApp({}, environment));
    ASSERT_EQ(desktop.runBrimwell({"brimwell://show"}).exitStatus, 0);
    EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible(); }));
}

TEST(AppInstanceTest, AUrlStartsTheAppWhenNoneRunsAndAStaleSocketIsTakenOver) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_EQ(desktop.runBrimwell({"--set", "allowURLCommands=true"}).exitStatus, 0);
    // A crashed app leaves its socket file behind with nobody listening.
    const QString folder = desktop.home().runtimeDir() + "/brimwell";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray path = QFile::encodeName(folder + "/instance.socket");
    // Binding without listening, then closing, leaves a socket file that refuses connections. The
    // zeroed address keeps the copied path terminated.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    // With no instance answering, the URL run must become the app itself, take over the socket and
    // show the panel; the later hide shows that it now accepts handovers.
    ASSERT_TRUE(desktop.startApp({"brimwell://show"}));
    EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible(); }));
    const BrimwellHome::Run later = desktop.runBrimwell({"brimwell://hide"});
    EXPECT_EQ(later.exitStatus, 0) << later.standardError.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !desktop.panelVisible(); }));
}

TEST(AppInstanceTest, RestoreHandsTheClipToTheRunningApp) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    const QList<int64_t> ids = storeTextClips(desktop.home(), {"restored through the app"});
    ASSERT_TRUE(desktop.startApp());
    const BrimwellHome::Run restore = desktop.runBrimwell({"--restore", QString::number(ids[0])});
    ASSERT_TRUE(restore.finished);
    EXPECT_EQ(restore.exitStatus, 0) << restore.standardError.toStdString();
    // The paste is answered by the running app, because the restore was handed over to it instead
    // of being served by a process of its own.
    const Xclip::Paste paste = Xclip(desktop.server()).paste();
    EXPECT_TRUE(paste.succeeded);
    EXPECT_EQ(paste.bytes, "restored through the app");
    // The app serves it; no detached server was needed, and the write is not a new copy.
    desktop.app().waitForReadyRead(1000);
    EXPECT_FALSE(desktop.appTrace().contains("stored id="));
    EXPECT_EQ(storedTitles(desktop.home()), QStringList{"restored through the app"});
}

TEST(AppInstanceTest, TheGlobalShortcutOpensAndThenClosesThePanel) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    for (const bool visible : {true, false}) {
        // The same shortcut opens the panel and then closes it.
        ASSERT_TRUE(desktop.xdotool({"key", "shift+super+v"}));
        EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible() == visible; })) << visible;
    }
}

TEST(TrayIconTest, ThePauseEntryStopsAndResumesRecording) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    const QRect icon = shownTrayIcon(desktop);
    ASSERT_FALSE(icon.isEmpty()) << "the tray icon never showed";
    const auto choosePauseEntry = [&] {
        // Each choice first waits for any open menu to close, because a right click while the menu
        // shows would only close it.
        ASSERT_TRUE(waitUntil([&] { return !desktop.menuVisible(); }));
        ASSERT_TRUE(desktop.xdotool({"mousemove", "--sync", QString::number(icon.center().x()),
                                     QString::number(icon.center().y()), "click", "3"}));
        ASSERT_TRUE(waitUntil([&] { return desktop.menuVisible(); }));
        // "Show Clipboard History", "Settings…", then the pause entry.
        ASSERT_TRUE(desktop.xdotool({"key", "--delay", "100", "Down", "Down", "Down", "Return"}));
    };
    const Xclip xclip(desktop.server());

    choosePauseEntry();
    // The copy made while paused must not show up in the trace; the copy made after resuming
    // proves the second choice turned recording back on.
    ASSERT_TRUE(xclip.copy({}, "copied while paused"));
    EXPECT_TRUE(desktop.waitForTrace("recording paused"));
    choosePauseEntry();
    ASSERT_TRUE(xclip.copy({}, "copied after resuming"));
    EXPECT_TRUE(desktop.waitForTrace("title=\"copied after resuming\""));
    EXPECT_FALSE(desktop.appTrace().contains("title=\"copied while paused\""));
}

TEST(AppInstanceTest, TheNewestClipOutlivesTheProgramThatCopiedIt) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    // xclip in the foreground owns the clipboard until it is ended, which takes the
    // clipboard with it.
    QProcess xclip;
    xclip.setProcessEnvironment(desktop.server().environment());
    // -quiet keeps xclip in the foreground as the clipboard owner until it ends; the app must
    // record the copy before the owner is killed.
    xclip.start("xclip", {"-selection", "clipboard", "-quiet"});
    xclip.write("outlives its owner");
    xclip.closeWriteChannel();
    EXPECT_TRUE(desktop.waitForTrace("title=\"outlives its owner\""));
    xclip.kill();
    ASSERT_TRUE(xclip.waitForFinished(30'000));
    // The app takes the clipboard over once it has seen the owner go.
    Xclip::Paste paste;
    // Pastes are retried until one succeeds, since the app only takes over after it notices the
    // owner is gone.
    EXPECT_TRUE(waitUntil([&] {
        paste = Xclip(desktop.server()).paste();
        return paste.succeeded;
    }));
    EXPECT_EQ(paste.bytes, "outlives its owner");
}

TEST(TrayIconTest, LeftClickTogglesThePanelAndRightClickOpensTheMenu) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    const QRect icon = shownTrayIcon(desktop);
    ASSERT_FALSE(icon.isEmpty()) << "the tray icon never showed";
    // The pointer rests on the icon's centre, so later clicks without coordinates land there.
    const QStringList at = {"mousemove", "--sync", QString::number(icon.center().x()),
                            QString::number(icon.center().y())};
    ASSERT_TRUE(desktop.xdotool(at));
    for (const bool visible : {true, false}) {
        ASSERT_TRUE(desktop.xdotool({"click", "1"}));
        EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible() == visible; })) << visible;
    }
    ASSERT_TRUE(desktop.xdotool({"click", "3"}));
    EXPECT_TRUE(waitUntil([&] { return desktop.menuVisible(); }));
    EXPECT_FALSE(desktop.panelVisible());
    // The panel opens under the icon. The click waits for the menu to go: while it shows,
    // the menu holds the pointer and a click only closes it.
    ASSERT_TRUE(desktop.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !desktop.menuVisible(); }));
    ASSERT_TRUE(desktop.xdotool({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return desktop.panelVisible(); }));
    const QRect panel =
        desktop.geometry(desktop.search({"--onlyvisible", "--name", "^Brimwell history$"})[0]);
    // Screen y grows downward, so the panel's top lying below the icon's bottom puts it under the
    // icon.
    EXPECT_GT(panel.top(), icon.bottom());

    // Where a host opens the menu on any click, its first entry opens the panel.
    ASSERT_TRUE(desktop.xdotool({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return !desktop.panelVisible(); }));
    // A click that lands while the closing panel still holds the pointer is lost; it is
    // made again until the menu shows.
    ASSERT_TRUE(waitUntil([&] {
        desktop.xdotool({"click", "3"});
        // Each right click gets 2 s to show the menu before another one is sent.
        return waitUntil([&] { return desktop.menuVisible(); }, std::chrono::seconds(2));
    }));
    // One Down then Return chooses the menu's first entry, which must open the panel.
    ASSERT_TRUE(desktop.xdotool({"key", "--delay", "100", "Down", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return desktop.panelVisible(); }));
}

}  // namespace

namespace {

// A window that reports every button press on its standard output.
std::unique_ptr<QProcess> startClickRecorder(const TrayDesktop& desktop) {
    // The window covers 1280x900 starting 30 px from the top; only button events are reported, on
    // standard output. The caller owns the process and must end it.
    auto xev = std::make_unique<QProcess>();
    xev->setProcessEnvironment(desktop.server().environment());
    // xev runs on the test desktop's display because it uses the server's environment.
    xev->start("xev",
               {"-geometry", "1280x900+0+30", "-name", "click-recorder", "-event", "button"});
    return xev;
}

TEST(ToastTest, AClickOnTheToastReachesTheWindowUnderIt) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    const std::unique_ptr<QProcess> recorder = startClickRecorder(desktop);
    ASSERT_TRUE(waitUntil([&] {
        return !desktop.search({"--onlyvisible", "--name", "^click-recorder$"}).isEmpty();
    }));
    // Closing the first start's welcome card leaves a toast at the tray icon; it lives for
    // about a second, so a click that lands after it went is not evidence and the start is
    // tried again.
    bool clickedOnToast = false;
    // Up to five starts, each with hasSeenWelcome reset so the welcome card appears again; the app
    // is killed after each start so the next one begins fresh.
    for (int attempt = 0; attempt < 5 && !clickedOnToast; ++attempt) {
        ASSERT_EQ(desktop.runBrimwell({"--set", "hasSeenWelcome=false"}).exitStatus, 0);
        ASSERT_TRUE(desktop.startApp());
        QString welcome;
        ASSERT_TRUE(waitUntil([&] {
            welcome = desktop.search({"--onlyvisible", "--name", "^Welcome to Brimwell$"}).value(0);
            return !welcome.isEmpty();
        }));
        // The card may not have the focus yet when the first Escape arrives.
        ASSERT_TRUE(waitUntil([&] {
            desktop.xdotool({"windowfocus", "--sync", welcome});
            desktop.xdotool({"key", "Escape"});
            return waitUntil(
                [&] {
                    return desktop.search({"--onlyvisible", "--name", "^Welcome to Brimwell$"})
                        .isEmpty();
                },
                std::chrono::milliseconds(500));
        }));
        QString toast;
        if (waitUntil(
                [&] {
                    toast =
                        desktop.search({"--onlyvisible", "--name", "^Brimwell toast$"}).value(0);
                    return !toast.isEmpty();
                },
                std::chrono::seconds(5))) {
            const QPoint centre = desktop.geometry(toast).center();
            // Clears earlier output, so a press reported later must come from this click.
            recorder->readAllStandardOutput();
            desktop.xdotool({"mousemove", "--sync", QString::number(centre.x()),
                             QString::number(centre.y()), "click", "1"});
            // The click only counts if the toast is still showing right after it; otherwise it may
            // have landed after the toast had gone.
            clickedOnToast =
                !desktop.search({"--onlyvisible", "--name", "^Brimwell toast$"}).isEmpty();
        }
        desktop.app().kill();
        desktop.app().waitForFinished();
    }
    ASSERT_TRUE(clickedOnToast);
    EXPECT_TRUE(waitUntil([&] {
        recorder->waitForReadyRead(10);
        // peek looks at up to 65536 bytes without consuming them, so output that arrives across
        // several polls accumulates until the press shows up.
        return recorder->peek(1 << 16).contains("ButtonPress event");
    }));
    recorder->kill();
    recorder->waitForFinished();
}

}  // namespace

namespace {

// Lines without a command start the app; without a desktop it says so and ends.
TEST(AppLaunchTest, LinesWithoutACommandStartTheApp) {
    // None of these lines is a recognised command: an empty line, an unknown flag, a flag in the
    // wrong case or a set written with "=", and display flags without a command, so every one
    // tries to start the app.
    const QStringList lines[] = {{},
                                 {"--frobnicate", "--show"},
                                 {"--DUMP", "--set=historyLimit=3"},
                                 {"--hide-after", "3", "--log-level", "debug"}};
    for (const QStringList& line : lines) {
        BrimwellHome home;
        QProcessEnvironment environment = home.environment();
        // Removing both display variables leaves the app no desktop, so it must print the message,
        // write nothing to standard output and end with status 1.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        const BrimwellHome::Run run = home.run(line, environment);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_TRUE(run.standardError.startsWith("brimwell: no desktop to run on"))
            << run.standardError.toStdString();
        EXPECT_EQ(run.exitStatus, 1);
    }
}

}  // namespace
