#pragma once

#include "core/Error.h"
#include "platform/DesktopSession.h"

#include <QString>

// The desktop session on an X server.
namespace X11Session {

// Connects every seam to `display` (":N"; empty: $DISPLAY). Fails with the first seam that
// cannot connect (no server, no XFixes or XTest); the tray's colours, which are optional, are
// left out when they cannot be followed.
Result<DesktopSession> open(const QString& display = {});

}  // namespace X11Session
