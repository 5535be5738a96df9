#pragma once

#include <QGuiApplication>

namespace WindowOpacity {

// Whether fading a whole window is worth asking for. Wayland has no request for a window's
// opacity: there a fade would only print a warning for every frame.
inline bool isSupported() {
    return !QGuiApplication::platformName().startsWith(u"wayland");
}

}  // namespace WindowOpacity
