#pragma once

#include <QGuiApplication>

namespace WindowOpacity {

// Whether the windowing system honours a whole window's opacity. X11 does (a compositing
// manager applies it); Wayland has no such request, so fades there would only print a
// warning for every frame.
inline bool isSupported() {
    return QGuiApplication::platformName() == u"xcb";
}

}  // namespace WindowOpacity
