#pragma once

#include "core/Error.h"
#include "platform/DesktopSession.h"

#include <QString>

// Chooses the desktop backend the app runs on.
namespace DesktopBackend {

// What the trace and the tray's tooltip say once when a Wayland session has no clipboard
// data-control protocol and the app falls back to X11 through XWayland.
QString noDataControlNotice();

// Opens the session: Wayland when WAYLAND_DISPLAY is set and the compositor offers a
// clipboard data-control protocol; otherwise X11 on $DISPLAY (under a Wayland session, its
// XWayland), with `*notice` set to `noDataControlNotice()` when a Wayland session was there
// but lacked the protocol (left untouched otherwise; `notice` may be null); its global shortcut
// is then the desktop portal's, since an XWayland grab works only while an X11 window has
// focus. Fails when
// neither backend can be opened, with the X11 failure.
Result<DesktopSession> openDesktopSession(QString* notice);

}  // namespace DesktopBackend
