#include "app/panel/HistoryPanelController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ReduceMotion.h"
#include "app/shell/ToastController.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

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
    for (const Case& c : cases) {
        EXPECT_EQ(ToastController::placement(toast, c.anchor, c.frame), c.expected) << c.name;
    }
}

TEST(PanelPlacementTest, BelowOrAboveTheAnchorInsideTheScreen) {
    const QRect screen(0, 24, 1280, 776);
    const QSize panel = HistoryPanelController::panelSize;
    EXPECT_EQ(HistoryPanelController::placement(panel, {1250, 0, 24, 24}, screen),
              QPoint(1280 - 8 - panel.width(), 32));
    EXPECT_EQ(HistoryPanelController::placement(panel, {600, 776, 24, 24}, screen),
              QPoint(612 - panel.width() / 2, 776 - 8 - panel.height()));
    EXPECT_EQ(HistoryPanelController::placement(panel, {}, screen),
              QPoint(640 - panel.width() / 2, 32));
}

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

TEST(AppDelegateTextTest, StackToastCountsItems) {
    EXPECT_EQ(AppDelegate::pasteStackText(1), "Pasting 1 item");
    EXPECT_EQ(AppDelegate::pasteStackText(3), "Pasting 3 items");
}

}  // namespace
