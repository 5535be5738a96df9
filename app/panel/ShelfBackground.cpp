/*
 * Picks how the shelf's background is drawn from two flags, gives each choice its debug words, and
 * reads the GTK settings file to learn whether less transparency is asked for.
 */
#include "app/panel/ShelfBackground.h"

#include <QSettings>
#include <QStandardPaths>

namespace ShelfBackgrounds {

ShelfBackground choose(bool reduceTransparency, bool compositor) {
    // Reducing transparency wins: with both flags true the result is solidReduceTransparency.
    if (reduceTransparency) {
        return ShelfBackground::solidReduceTransparency;
    }
    return compositor ? ShelfBackground::translucent : ShelfBackground::solidNoCompositor;
}

QString describe(ShelfBackground background) {
    switch (background) {
        case ShelfBackground::solidReduceTransparency:
            return QStringLiteral("solid (reduce transparency)");
        case ShelfBackground::solidNoCompositor:
            return QStringLiteral("solid (no compositor)");
        case ShelfBackground::translucent:
            return QStringLiteral("translucent (compositor)");
    }
    // Reached only for a value outside the three enumerators, which gives an empty string.
    return {};
}

bool reduceTransparencyRequested() {
    return reduceTransparencyRequestedIn(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// A missing file or key reads as an empty name and so as false; the match ignores case, so a theme
// named "HighContrastInverse" counts.
bool reduceTransparencyRequestedIn(const QString& configFolder) {
    const QSettings gtk(configFolder + QStringLiteral("/gtk-3.0/settings.ini"),
                        QSettings::IniFormat);
    return gtk.value(QStringLiteral("Settings/gtk-theme-name"))
        .toString()
        .contains(QStringLiteral("HighContrast"), Qt::CaseInsensitive);
}

}  // namespace ShelfBackgrounds
