#include "app/shell/TrayDesktop.h"
#include "app/shell/WorkAreaEdge.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>

namespace {

// The anchor sits where the desktop's panel takes room from the screen, at its right (or
// lower) end, and at the bottom centre when no panel takes any.
TEST(WorkAreaEdgeTest, TheAnchorIsBesideTheDesktopsPanel) {
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char* name;
        QRect workArea;
        QRect anchor;
    } cases[] = {
        {"a bottom panel", {0, 0, 1920, 1040}, {1919, 1039, 1, 1}},
        {"a top panel", {0, 32, 1920, 1048}, {1919, 32, 1, 1}},
        {"a right panel", {0, 0, 1872, 1080}, {1871, 1079, 1, 1}},
        {"a left dock", {64, 0, 1856, 1080}, {64, 1079, 1, 1}},
        {"top and bottom panels", {0, 28, 1920, 1012}, {1919, 1039, 1, 1}},
        {"no panel", {0, 0, 1920, 1080}, {959, 1079, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkAreaEdge::anchor(screen, c.workArea), c.anchor) << c.name;
    }
    // A second screen to the right: its own edges count.
    EXPECT_EQ(WorkAreaEdge::anchor({1920, 0, 1280, 1024}, {1920, 30, 1280, 994}),
              QRect(3199, 30, 1, 1));
}

// With no tray to tell a position, the real app opens its panel beside the desktop's panel
// that the window manager announces, and at the bottom centre when there is none.
TEST(WorkAreaEdgeTest, WithoutATrayTheAppsPanelOpensBesideTheDesktopsPanel) {
    const QRect screen(0, 0, 1280, 1024);
    const struct {
        const char* name;
        QRect workArea;
        // Where the panel must touch: its bottom, top, right and centre edges.
        std::function<bool(const QRect&)> placed;
    } cases[] = {
        {"a bottom panel",
         {0, 0, 1280, 984},
         [](const QRect& panel) {
             return panel.bottom() < 984 && panel.bottom() > 984 - 48 && panel.right() > 1280 - 48;
         }},
        {"a top panel",
         {0, 40, 1280, 984},
         [](const QRect& panel) {
             return panel.top() >= 40 && panel.top() < 40 + 48 && panel.right() > 1280 - 48;
         }},
        {"no panel", screen,
         [&](const QRect& panel) {
             return panel.bottom() > 1024 - 48 && std::abs(panel.center().x() - 640) <= 2;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayDesktop desktop(TrayDesktop::Tray::None);
        ASSERT_TRUE(desktop.isRunning());
        ASSERT_TRUE(desktop.setWorkArea(c.workArea));
        ASSERT_TRUE(desktop.startApp()) << desktop.appTrace().toStdString();
        ASSERT_EQ(desktop.runBrimwell({"--show"}).exitStatus, 0);
        QRect panel;
        EXPECT_TRUE(waitUntil([&] {
            const QStringList shown =
                desktop.search({"--onlyvisible", "--name", "^Brimwell history$"});
            panel = shown.isEmpty() ? QRect() : desktop.geometry(shown.first());
            return !panel.isEmpty() && c.placed(panel);
        })) << "the panel is at "
            << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    }
}

}  // namespace
