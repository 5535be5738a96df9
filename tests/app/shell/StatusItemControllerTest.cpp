#include "app/shell/StatusItemController.h"
#include "app/support/ProbeOutput.h"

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

// The entries of the tray icon's open menu as a screen reader reads them, once the app
// was told of an available update `version` (none: not told).
QStringList trayMenuEntries(const QString& version) {
    return probeOutputOnXvfb(BRIMWELL_TRAY_MENU_PROBE,
                             version.isEmpty() ? QStringList() : QStringList{version});
}

// The update entry, between the separator and "Quit Brimwell", says which version is
// waiting once one is known.
TEST(StatusItemControllerTest, TheUpdateEntryNamesTheAvailableVersion) {
    const struct {
        QString version;
        QString entry;
    } cases[] = {
        {"", "Check for Updates…"},
        {"2.4.1", "Update to 2.4.1…"},
        {"10.0.0-beta.2", "Update to 10.0.0-beta.2…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        const QStringList entries = trayMenuEntries(c.version);
        ASSERT_GE(entries.size(), 3) << entries.join("; ").toStdString();
        EXPECT_EQ(entries.mid(entries.size() - 3),
                  (QStringList{"separator", "entry " + c.entry, "entry Quit Brimwell"}))
            << entries.join("; ").toStdString();
    }
}

}  // namespace
