#include "app/shell/StatusItemController.h"

#include <gtest/gtest.h>
#include <QPalette>

namespace {

// The first entry names the open-panel shortcut in the menu's shortcut column, and only
// when there is one.
TEST(StatusItemControllerTest, TheShowEntryNamesTheShortcutWhenThereIsOne) {
    EXPECT_EQ(StatusItemController::showHistoryText("Shift+Super+V"),
              "Show Clipboard History\tShift+Super+V");
    EXPECT_EQ(StatusItemController::showHistoryText(""), "Show Clipboard History");
}

// The drawing takes the tray's colour where the tray announces one, else the desktop's own
// text colour, turned light or dark where the palette disagrees with the desktop's scheme.
TEST(StatusItemControllerTest, TheIconTakesTheTraysColourElseTheDesktops) {
    using Scheme = DesktopAppearance::ColorScheme;
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    const QColor orange(0xff, 0x80, 0x00);
    struct Case {
        const char* name;
        std::optional<QColor> trayColor;
        Scheme scheme;
        QPalette palette;
        QColor expected;
    };
    const Case cases[] = {
        {"tray colour on a light desktop", orange, Scheme::light, light, orange},
        {"tray colour on a dark desktop", orange, Scheme::dark, dark, orange},
        {"tray colour without a scheme", orange, Scheme::noPreference, dark, orange},
        {"light desktop", std::nullopt, Scheme::light, light, QColor(0x20, 0x20, 0x20)},
        {"dark desktop", std::nullopt, Scheme::dark, dark, QColor(0xe0, 0xe0, 0xe0)},
        {"no scheme, light palette", std::nullopt, Scheme::noPreference, light,
         QColor(0x20, 0x20, 0x20)},
        {"no scheme, dark palette", std::nullopt, Scheme::noPreference, dark,
         QColor(0xe0, 0xe0, 0xe0)},
        {"dark scheme, light palette", std::nullopt, Scheme::dark, light, QColor(Qt::white)},
        {"light scheme, dark palette", std::nullopt, Scheme::light, dark, QColor(Qt::black)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusItemController::chooseIconColor(c.trayColor, c.scheme, c.palette),
                  c.expected)
            << c.name;
    }
}

}  // namespace
