/*
 * Checks the shell and panel helpers that compute placement, motion and text against tables of
 * expected values, without showing any window. Each table row's name is streamed into its failure
 * message.
 */
#include "app/panel/HistoryPanelController.h"
#include "app/panel/PanelSpring.h"
#include "app/panel/ShelfBackground.h"
#include "app/panel/ShelfEmptyState.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ReduceMotion.h"
#include "app/shell/ToastController.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Rows assume a 200×40 toast centred on the anchor, 8 away from it and kept 8 inside the frame.
// Anchor 600..624 gives x = 612 − 100 = 512 and y = 24 + 8 = 32. At 1250 the toast is clamped to
// 1280 − 8 − 200 = 1072.
TEST(ToastPlacementTest, CentredOnTheAnchorAndKeptInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize toast(200, 40);
    struct Case {
        const char* name;
        QRect anchor;
        std::optional<QRect> frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"below a top tray icon", {600, 0, 24, 24}, screen, {512, 32}},
        {"pushed in from the right edge", {1250, 0, 24, 24}, screen, {1072, 32}},
        {"pushed in from the left edge", {0, 0, 24, 24}, screen, {8, 32}},
        {"above a bottom tray icon", {600, 776, 24, 24}, screen, {512, 728}},
        {"no anchor: top centre", {}, screen, {540, 12}},
        {"no screen: not clamped", {1250, 0, 24, 24}, std::nullopt, {1162, 32}},
        {"too narrow: the right bound wins", {50, 0, 24, 24}, QRect(0, 0, 150, 800), {-58, 32}},
    };
    // In the 150-wide frame the bounds 8 and 150 − 8 − 200 = −58 cross, and the right bound is
    // expected to win.
    for (const Case& c : cases) {
        EXPECT_EQ(ToastController::placement(toast, c.anchor, c.frame), c.expected) << c.name;
    }
}

// The panel is 250 high and at most 1100 wide, kept 20 in from the sides and 6 from the anchor. A
// 1000-wide area gives a width of 960 at x 20, and a bottom icon at 1010 gives y = 1010 − 6 − 250
// = 754.
TEST(PanelPlacementTest, AsWideAsFitsBelowATopTrayAndAboveABottomOne) {
    struct Case {
        const char* name;
        QRect anchor;
        QRect visible;
        QRect expected;
    };
    const QRect wide(0, 24, 1920, 1056);
    const Case cases[] = {
        {"narrow screen: 20 on each side", {490, 0, 20, 24}, {0, 0, 1000, 800}, {20, 30, 960, 250}},
        {"wide screen: 1100 centred", {950, 0, 20, 24}, wide, {410, 30, 1100, 250}},
        {"icon near the right edge", {1890, 0, 24, 24}, wide, {800, 30, 1100, 250}},
        {"icon near the left edge", {4, 0, 24, 24}, wide, {20, 30, 1100, 250}},
        {"tray at the bottom: above it",
         {1000, 1010, 24, 24},
         {0, 0, 1920, 1040},
         {462, 754, 1100, 250}},
        {"bottom tray outside the work area",
         {1800, 1044, 24, 36},
         {0, 0, 1920, 1040},
         {800, 782, 1100, 250}},
        {"no anchor: the pointer's x at the top", {300, 24, 0, 0}, wide, {20, 30, 1100, 250}},
        {"offset screen", {2900, 0, 24, 24}, {1920, 0, 1280, 1024}, {2080, 30, 1100, 250}},
    };
    // An anchor below the work area (1044 > 1040) expects y 782, which is 8 above that area's
    // bottom. The offset screen clamps x to 1920 + 1280 − 20 − 1100 = 2080.
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryPanelController::targetFrame(c.anchor, c.visible), c.expected) << c.name;
    }
}

// Cards repeat every 216 (200 plus a 16 gap) after a 20 margin, and a hidden card is brought just
// inside the margin. Card 6 ends at 1496, so the target is 1496 − 1100 + 20 = 416, and card 1
// starts at 216, so its target is 196. The last card stops at the list end: 2144 + 20 − 1100 =
// 1064.
TEST(PanelPlacementTest, TheShelfScrollsJustEnoughToShowTheSelectedCard) {
    struct Case {
        const char* name;
        int index;
        qreal contentX;
        qreal expected;
    };
    // A view 1100 wide shows about five cards of 200 with 16 between them.
    const Case cases[] = {
        {"visible card: no move", 2, -20, -20},
        {"card past the right edge", 6, -20, 6 * 216 + 200 - 1100 + 20},
        {"card before the left edge", 1, 1000, 216 - 20},
        {"first card: back to the margin", 0, 300, -20},
        {"last card: no further than the end", 9, -20, 10 * 216 - 16 + 20 - 1100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryPanelController::scrollTarget(c.index, c.contentX, 1100, 10), c.expected)
            << c.name;
    }
    EXPECT_EQ(HistoryPanelController::scrollTarget(1, -20, 1100, 2), -20) << "short list";
}

// Each row writes one file into its own empty config directory, so requestedIn sees that setting
// alone. An empty KDE factor does not count as zero.
TEST(ReduceMotionTest, FollowsGtkAndKdeAnimationSwitches) {
    struct Case {
        const char* file;
        const char* text;
        bool reduced;
    };
    const Case cases[] = {
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=0\n", true},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=false\n", true},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=true\n", false},
        {"kdeglobals", "[KDE]\nAnimationDurationFactor=0\n", true},
        {"kdeglobals", "[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"kdeglobals", "[KDE]\nAnimationDurationFactor=\n", false},
        {"unrelated", "", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir config;
        const QString path = config.path() + "/" + c.file;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        EXPECT_EQ(ReduceMotion::requestedIn(config.path()), c.reduced) << c.text;
    }
}

// Sampling every 5 ms until settling must find an overshoot below 1.005. At the settling time
// itself the scale must be exactly 1.
TEST(PanelSpringTest, FadesInAndSettlesOnFullSize) {
    EXPECT_DOUBLE_EQ(PanelSpring::scaleAt(0), 0.97);
    EXPECT_DOUBLE_EQ(PanelSpring::opacityAt(0), 0.0);
    EXPECT_DOUBLE_EQ(PanelSpring::opacityAt(0.12), 1.0);
    EXPECT_GT(PanelSpring::opacityAt(0.06), 0.5) << "ease-out";
    EXPECT_GT(PanelSpring::scaleAt(0.05), 0.97);
    EXPECT_NEAR(PanelSpring::settlingSeconds(), 0.65, 0.1);
    double highest = 0;
    for (double t = 0; t < PanelSpring::settlingSeconds(); t += 0.005) {
        highest = std::max(highest, PanelSpring::scaleAt(t));
    }
    EXPECT_GT(highest, 1.0) << "the spring overshoots a little";
    EXPECT_LT(highest, 1.005);
    EXPECT_DOUBLE_EQ(PanelSpring::scaleAt(PanelSpring::settlingSeconds()), 1.0);
}

// A search always yields "No matches" with no hint. The shortcut sentence is added only for the
// recent filter with a non-empty shortcut.
TEST(ShelfEmptyStateTest, SaysWhyTheShelfIsEmptyAndNamesTheShortcutSet) {
    using Filter = HistoryViewModel::Filter;
    struct Case {
        bool searching;
        Filter filter;
        QString shortcut;
        QString title;
        QString hint;
    };
    const Case cases[] = {
        {true, Filter::recent, "Shift+Super+V", "No matches", ""},
        {true, Filter::pinned, "Shift+Super+V", "No matches", ""},
        {false, Filter::pinned, "Shift+Super+V", "Nothing pinned yet", ""},
        {false, Filter::recent, "Shift+Super+V", "Nothing copied yet",
         "Copy anything and it appears here. Open Brimwell with Shift+Super+V."},
        {false, Filter::recent, "Ctrl+Alt+H", "Nothing copied yet",
         "Copy anything and it appears here. Open Brimwell with Ctrl+Alt+H."},
        {false, Filter::recent, "", "Nothing copied yet", "Copy anything and it appears here."},
    };
    for (const Case& c : cases) {
        const ShelfEmptyState state = ShelfEmptyState::describe(c.searching, c.filter, c.shortcut);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.hint, c.hint);
        EXPECT_EQ(state.symbol, c.searching ? "system-search" : "mail-attachment");
    }
}

// choose takes the reduce-transparency request first and the presence of a compositor second; the
// request wins either way.
TEST(ShelfBackgroundTest, TranslucentOnlyWithACompositorAndWithoutHighContrast) {
    using namespace ShelfBackgrounds;
    EXPECT_EQ(describe(choose(false, true)), "translucent (compositor)");
    EXPECT_EQ(describe(choose(false, false)), "solid (no compositor)");
    EXPECT_EQ(describe(choose(true, true)), "solid (reduce transparency)");
    EXPECT_EQ(describe(choose(true, false)), "solid (reduce transparency)");
    QTemporaryDir config;
    EXPECT_FALSE(reduceTransparencyRequestedIn(config.path()));
    QDir().mkpath(config.path() + "/gtk-3.0");
    QFile file(config.path() + "/gtk-3.0/settings.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\ngtk-theme-name=HighContrastInverse\n");
    file.close();
    EXPECT_TRUE(reduceTransparencyRequestedIn(config.path()));
}

TEST(AppDelegateTextTest, StackToastCountsItems) {
    EXPECT_EQ(AppDelegate::pasteStackText(1), "Pasting 1 item");
    EXPECT_EQ(AppDelegate::pasteStackText(3), "Pasting 3 items");
}

}  // namespace
