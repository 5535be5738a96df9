#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The accent colour the user chose, in the order the settings swatches show them. `system`
// is the desktop's own accent; the others have fixed light and dark values.
enum class AccentTheme { system, blue, purple, pink, red, orange, yellow, green, graphite };

namespace AccentThemes {

// Every value in swatch order.
QList<AccentTheme> all();
// The stored raw value, also the accent's identifier: "system", "blue", ...
QString id(AccentTheme accent);
// "System"; for the others the raw value with its first letter capitalised.
QString label(AccentTheme accent);
// The value stored as `raw`; system for anything else.
AccentTheme fromId(const QString& raw);
// The fixed colour of a named accent in the light or the dark look; invalid for system,
// whose colour only the desktop knows.
QColor fixedColor(AccentTheme accent, bool dark);

}  // namespace AccentThemes
