/*
 * Tests X11TrayColors against a scripted tray manager client on a private Xvfb server. One test
 * walks a tray through taking the selection, setting, changing and removing its colours, quitting,
 * and a tray taking over. The other opens the reader only after a tray and its colours already
 * exist. Each step's expected colour is awaited rather than read once, and the changed signal is
 * counted between steps.
 */
#include "platform/x11/X11TrayColors.h"
#include "support/TrayManagerClient.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// A tray's life, step by step: after each step the colour read is the one the tray
// announces then, and every change of it was announced.
TEST(X11TrayColorsTest, FollowsTheTraysColoursAsTraysComeChangeThemAndGo) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    TrayManagerClient tray(server.display());
    ASSERT_TRUE(tray.isConnected());
    auto colors = X11TrayColors::open(server.display().toLocal8Bit());
    ASSERT_TRUE(colors) << qPrintable(colors.error().message);
    // The count is only compared before and after each step, so extra emissions are tolerated.
    int changes = 0;
    QObject::connect(colors->get(), &TrayColors::changed, [&] { ++changes; });

    const QColor orange(0xff, 0x80, 0x00), blue(0x20, 0x40, 0xc0), green(0x10, 0xa0, 0x30);
    const QColor red(0xff, 0, 0);
    // act reports whether the tray's request succeeded. expected is the normalColor() the reader
    // should show afterwards, where none means no colour.
    struct Step {
        const char* name;
        std::function<bool()> act;
        std::optional<QColor> expected;
    };
    const Step steps[] = {
        {"no tray", [] { return true; }, std::nullopt},
        {"a tray without colours", [&] { return tray.takeSelection(); }, std::nullopt},
        {"the tray announces colours",
         [&] {
             // Two colours are announced but the expected colour is the first, orange. The next
             // step shows the same rule: blue leads and is the one expected.
             return tray.setColors({orange, red});
         },
         orange},
        {"the tray changes them",
         [&] {
             return tray.setColors({blue, red});
         },
         blue},
        {"the tray removes them", [&] { return tray.removeColors(); }, std::nullopt},
        {"the tray announces them again", [&] { return tray.setColors({green}); }, green},
        {"the tray quits", [&] { return tray.quit(), true; }, std::nullopt},
        {"another tray starts", [&] { return tray.takeSelection(); }, std::nullopt},
        {"the new tray announces colours", [&] { return tray.setColors({orange}); }, orange},
    };
    // previous starts as none, which matches the first two steps, so those steps need no changed
    // signal.
    std::optional<QColor> previous;
    for (const Step& step : steps) {
        const int changesBefore = changes;
        ASSERT_TRUE(step.act()) << step.name;
        EXPECT_TRUE(waitUntil([&] { return (*colors)->normalColor() == step.expected; }))
            << step.name;
        // Only steps whose expected colour differs from the previous one demand a changed signal.
        if (step.expected != previous) {
            EXPECT_GT(changes, changesBefore) << step.name;
        }
        previous = step.expected;
    }
}

// A tray that runs already is read as the reader opens, its colours included.
TEST(X11TrayColorsTest, ReadsATrayThatRunsBeforeItOpens) {
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    TrayManagerClient tray(server.display());
    ASSERT_TRUE(tray.isConnected());
    ASSERT_TRUE(tray.takeSelection());
    const QColor orange(0xff, 0x80, 0x00);
    ASSERT_TRUE(tray.setColors({orange}));
    // The reader opens after the colours are set, so it must read them while opening, and the
    // colour is checked without waiting.
    auto colors = X11TrayColors::open(server.display().toLocal8Bit());
    ASSERT_TRUE(colors) << qPrintable(colors.error().message);
    EXPECT_EQ((*colors)->normalColor(), orange);
}

}  // namespace
