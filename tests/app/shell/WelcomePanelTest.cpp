#include "app/shell/TrayDesktop.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>

namespace {

using namespace std::chrono_literals;

// The welcome card of a first launch; empty until it is on screen.
QString welcomeWindow(const TrayDesktop& desktop) {
    return desktop.search({"--onlyvisible", "--name", "^Welcome to Brimwell$"}).value(0);
}

// Starts the app in `desktop` as a first launch and waits for its welcome card.
QString firstLaunch(TrayDesktop& desktop) {
    EXPECT_EQ(desktop.runBrimwell({"--set", "hasSeenWelcome=false"}).exitStatus, 0);
    EXPECT_TRUE(desktop.startApp());
    QString window;
    EXPECT_TRUE(waitUntil([&] {
        window = welcomeWindow(desktop);
        return !window.isEmpty();
    }));
    return window;
}

bool hasSeenWelcome(TrayDesktop& desktop) {
    QByteArray dump = desktop.runBrimwell({"--settings-dump"}).standardOutput;
    return dump.replace(" ", "").contains("\"hasSeenWelcome\":true");
}

// Presses `key` in the card, as the user would once it has the focus, until it closes.
bool pressUntilClosed(TrayDesktop& desktop, const QString& window, const QString& key) {
    return waitUntil([&] {
        desktop.xdotool({"windowfocus", "--sync", window});
        desktop.xdotool({"key", key});
        return waitUntil([&] { return welcomeWindow(desktop).isEmpty(); }, 500ms);
    });
}

TEST(WelcomePanelTest, AFirstLaunchGreetsOnceAndTheCardMovesByItsBackground) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    const QString window = firstLaunch(desktop);
    ASSERT_FALSE(window.isEmpty()) << "the welcome card never showed";
    EXPECT_TRUE(hasSeenWelcome(desktop));
    // The card is centred again once its wrapped texts have settled its height.
    // Settled: the same geometry for a whole second, however slowly the app runs.
    QRect before;
    QElapsedTimer unchanged;
    unchanged.start();
    ASSERT_TRUE(waitUntil([&] {
        const QRect now = desktop.geometry(window);
        if (now != before) {
            before = now;
            unchanged.restart();
        }
        return unchanged.hasExpired(1000);
    }));
    EXPECT_EQ(before.width(), 440);

    // A press on the background's margin, a drag, a release.
    const QPoint grab = before.topLeft() + QPoint(12, 60);
    ASSERT_TRUE(desktop.xdotool({"mousemove", "--sync", QString::number(grab.x()),
                                 QString::number(grab.y()), "mousedown", "1"}));
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(desktop.xdotool({"mousemove", "--sync", QString::number(grab.x() + 20 * step),
                                     QString::number(grab.y() + 15 * step)}));
    }
    ASSERT_TRUE(desktop.xdotool({"mouseup", "1"}));
    QRect after;
    EXPECT_TRUE(waitUntil([&] {
        after = desktop.geometry(window);
        return after.topLeft() == before.topLeft() + QPoint(80, 60);
    })) << after.x()
        << "," << after.y() << " from " << before.x() << "," << before.y();

    EXPECT_TRUE(pressUntilClosed(desktop, window, "Return"));
    EXPECT_EQ(desktop.app().state(), QProcess::Running);
}

TEST(WelcomePanelTest, EscapeClosesTheCardAndALaterLaunchDoesNotGreetAgain) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    const QString window = firstLaunch(desktop);
    ASSERT_FALSE(window.isEmpty()) << "the welcome card never showed";
    EXPECT_TRUE(pressUntilClosed(desktop, window, "Escape"));

    desktop.app().kill();
    desktop.app().waitForFinished();
    ASSERT_TRUE(desktop.startApp());
    // Well past the delay after which a first launch greets.
    EXPECT_FALSE(waitUntil([&] { return !welcomeWindow(desktop).isEmpty(); }, 3s));
}

}  // namespace
