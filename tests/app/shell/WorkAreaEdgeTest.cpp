#include "app/shell/WorkAreaEdge.h"

#include <gtest/gtest.h>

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

}  // namespace
