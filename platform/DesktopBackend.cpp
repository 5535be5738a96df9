#include "platform/DesktopBackend.h"

#include "platform/wayland/WaylandSession.h"
#include "platform/x11/X11Session.h"

#include <QCoreApplication>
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
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        Result<DesktopSession> wayland = WaylandSession::open();
        if (wayland) {
            return wayland;
        }
        qCWarning(lcBackend).noquote() << "Wayland session not usable:" << wayland.error().message;
        if (notice) {
            *notice = noDataControlNotice();
        }
    }
    return X11Session::open();
}

}  // namespace DesktopBackend
