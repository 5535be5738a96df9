#include "app/shell/TrayDesktop.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

bool settingsVisible(const TrayDesktop& desktop) {
    return !desktop.search({"--onlyvisible", "--name", "^Brimwell Settings$"}).isEmpty();
}

// The running app opens its settings window from the tray menu's "Settings…" and from
// brimwell://settings, and a second request shows the same window.
TEST(SettingsAppTest, TheTrayMenuAndTheUrlOpenOneSettingsWindow) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startApp());
    QRect icon;
    ASSERT_TRUE(waitUntil([&] {
        icon = desktop.trayIcon();
        return !icon.isEmpty();
    })) << "the tray icon never showed";
    ASSERT_TRUE(desktop.xdotool({"mousemove", "--sync", QString::number(icon.center().x()),
                                 QString::number(icon.center().y()), "click", "3"}));
    ASSERT_TRUE(waitUntil([&] { return desktop.menuVisible(); }));
    // "Show Clipboard History", then "Settings…".
    ASSERT_TRUE(desktop.xdotool({"key", "--delay", "100", "Down", "Down", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return settingsVisible(desktop); }));

    ASSERT_EQ(desktop.runBrimwell({"--set", "allowURLCommands=true"}).exitStatus, 0);
    ASSERT_EQ(desktop.runBrimwell({"brimwell://settings"}).exitStatus, 0);
    EXPECT_TRUE(waitUntil([&] {
        return desktop.search({"--onlyvisible", "--name", "^Brimwell Settings$"}).size() == 1;
    }));
    EXPECT_EQ(desktop.app().state(), QProcess::Running);
}

}  // namespace
