#pragma once

#include <QString>

// How the shelf's background is drawn: translucent only where a compositing manager can
// show it and the user has not asked for less transparency.
enum class ShelfBackground { solidReduceTransparency, solidNoCompositor, translucent };

namespace ShelfBackgrounds {

ShelfBackground choose(bool reduceTransparency, bool compositor);
// The debug line's words: "solid (reduce transparency)", "solid (no compositor)",
// "translucent (compositor)".
QString describe(ShelfBackground background);
// Whether the desktop asks for less transparency: a high-contrast GTK theme
// ("gtk-theme-name" naming "HighContrast" in gtk-3.0/settings.ini under the configuration
// folder). Read at every call.
bool reduceTransparencyRequested();
bool reduceTransparencyRequestedIn(const QString& configFolder);

}  // namespace ShelfBackgrounds
