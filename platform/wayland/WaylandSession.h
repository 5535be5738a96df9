#pragma once

#include "core/Error.h"
#include "platform/DesktopSession.h"

#include <QByteArray>

// The desktop session on a Wayland compositor.
namespace WaylandSession {

// Connects every seam to `socket` (empty: $WAYLAND_DISPLAY). Fails when no compositor
// answers or it offers no clipboard data-control protocol; a missing window list or key
// sender only makes those seams know less. Paste goes through a virtual keyboard
// (WaylandKeySender), else through KWin's fake input where KWin grants it
// (WaylandFakeInputKeySender). The windows come from wlroots' foreign-toplevel
// list (WaylandWorkspace), else from KDE Plasma's window management where KWin grants it
// (WaylandPlasmaWorkspace). No compositor grants key grabs: the global shortcut is the
// desktop portal's, where one offers GlobalShortcuts (see PortalGlobalShortcut), and cannot
// be grabbed elsewhere.
Result<DesktopSession> open(const QByteArray& socket = {});

}  // namespace WaylandSession
