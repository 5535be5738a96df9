#pragma once

#include <QString>

// Whether the user has switched the desktop's animations off: GTK's
// "gtk-enable-animations" false in gtk-3.0/settings.ini, or KDE's
// "AnimationDurationFactor" 0 in kdeglobals, both under the configuration folder. Read at
// every call, so a change applies to the next animation.
namespace ReduceMotion {

bool requested();

// The same question about the files in `configFolder`.
bool requestedIn(const QString& configFolder);

}  // namespace ReduceMotion
