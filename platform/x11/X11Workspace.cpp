#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11Desktop.h"
#include "platform/xdg/FileIconRenderer.h"
#include "platform/xdg/IconTheme.h"

#include <unistd.h>
#include <QSet>
#include <QSysInfo>

Result<std::unique_ptr<X11Workspace>> X11Workspace::open(const QString& display) {
    auto desktop = X11Desktop::open(display);
    if (!desktop) {
        return std::unexpected(desktop.error());
    }
    return std::unique_ptr<X11Workspace>(new X11Workspace(std::move(*desktop)));
}

X11Workspace::X11Workspace(std::unique_ptr<X11Desktop> desktop)
    : desktop_(std::move(desktop)), iconTheme_(IconTheme::fromApplication()) {}

X11Workspace::~X11Workspace() = default;

std::optional<AppIdentity> X11Workspace::frontmostApplication() const {
    std::lock_guard lock(mutex_);
    desktop_->discardEvents();
    const auto window = desktop_->windowIdentity(desktop_->activeWindow());
    if (!window) {
        return std::nullopt;
    }
    return appIdentity(*window);
}

QList<AppIdentity> X11Workspace::runningApplications() const {
    std::lock_guard lock(mutex_);
    desktop_->discardEvents();
    QList<AppIdentity> apps;
    QSet<QString> seen;
    for (const xcb_window_t window : desktop_->clientWindows()) {
        if (!isRegularWindow(window) || isOwnWindow(window)) {
            continue;
        }
        const auto identity = desktop_->windowIdentity(window);
        if (!identity || seen.contains(identity->appId)) {
            continue;
        }
        seen.insert(identity->appId);
        apps.append(appIdentity(*identity));
    }
    return apps;
}

std::optional<QByteArray> X11Workspace::iconPNG(const QString& path) const {
    return FileIconRenderer::iconPNG(*iconTheme_, path);
}

AppIdentity X11Workspace::appIdentity(const X11WindowIdentity& window) const {
    const auto name = entries_.nameForApp(window.appId, window.className, window.instanceName);
    if (name) {
        return {window.appId, *name};
    }
    return {window.appId, window.className.isEmpty() ? window.appId : window.className};
}

bool X11Workspace::isRegularWindow(xcb_window_t window) const {
    const QList<xcb_atom_t> types = desktop_->windowTypes(window);
    // A window without a type is a normal window (or a dialog, when transient).
    return types.isEmpty() ||
           types.contains(desktop_->atom(X11Desktop::Atom::NetWmWindowTypeNormal)) ||
           types.contains(desktop_->atom(X11Desktop::Atom::NetWmWindowTypeDialog));
}

bool X11Workspace::isOwnWindow(xcb_window_t window) const {
    const auto pid = desktop_->windowPid(window);
    if (!pid || *pid != static_cast<uint32_t>(getpid())) {
        return false;
    }
    // A process id names a process on one host only.
    const QString host = desktop_->clientMachine(window);
    return host.isEmpty() || host == QSysInfo::machineHostName();
}
