/*
 * Chooses the desktop session. When WAYLAND_DISPLAY is set, Wayland is tried first; if it fails,
 * the reason is logged, the notice is set and X11 is opened with the portal's shortcut. Otherwise
 * X11 opens directly.
 */
#include "platform/DesktopBackend.h"

#include "platform/wayland/WaylandSession.h"
#include "platform/x11/X11Session.h"
#include "platform/xdg/PortalGlobalShortcut.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcBackend, "brimwell.backend")

}  // namespace

namespace DesktopBackend {

QString noDataControlNotice() {
    return QCoreApplication::translate(
        "DesktopBackend", "background capture needs a compositor with the data-control protocol");
}

Result<DesktopSession> openDesktopSession(QString* notice) {
    // A variable that is set but empty counts as unset, so it goes straight to X11.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        Result<DesktopSession> wayland = WaylandSession::open();
        if (wayland) {
            return wayland;
        }
        qCWarning(lcBackend).noquote() << "Wayland session not usable:" << wayland.error().message;
        if (notice) {
            *notice = noDataControlNotice();
        }
        // Under XWayland a key grab works only while an X11 window has focus; the desktop
        // portal may bind the shortcut instead.
        Result<DesktopSession> x11 = X11Session::open();
        // The portal shortcut is attached only when X11 opened; on failure the X11 error is
        // returned and the Wayland one is only logged.
        if (x11) {
            x11->globalShortcut =
                std::make_unique<PortalGlobalShortcut>(QDBusConnection::sessionBus());
        }
        return x11;
    }
    return X11Session::open();
}

}  // namespace DesktopBackend
