#include "platform/wayland/WaylandSession.h"

#include "platform/wayland/WaylandFakeInputKeySender.h"
#include "platform/wayland/WaylandKeySender.h"
#include "platform/wayland/WaylandPasteboard.h"
#include "platform/wayland/WaylandPlasmaWorkspace.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "platform/xdg/FreedesktopNotifier.h"
#include "platform/xdg/PortalGlobalShortcut.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace WaylandSession {

namespace {

// The windows from wlroots' foreign-toplevel list where the compositor offers it, else from
// KDE Plasma's window management where KWin grants it to us; else a workspace that knows no
// windows.
Result<std::unique_ptr<Workspace>> openWorkspace(const QByteArray& socket) {
    auto toplevels = WaylandWorkspace::open(socket);
    if (!toplevels || (*toplevels)->knowsWindows()) {
        return toplevels;
    }
    auto plasma = WaylandPlasmaWorkspace::open(socket);
    if (plasma && (*plasma)->knowsWindows()) {
        return plasma;
    }
    return toplevels;
}

// A virtual keyboard where the compositor offers one (wlroots), else KWin's fake input where
// KWin grants it to us; else a key sender that is not trusted, so that choosing a clip copies
// it.
Result<std::unique_ptr<KeySender>> openKeySender(const QByteArray& socket,
                                                 const Workspace& workspace) {
    // The key sender asks the workspace, which the session owns and keeps as long.
    const auto frontAppId = [&workspace]() -> std::optional<QString> {
        const std::optional<AppIdentity> front = workspace.frontmostApplication();
        return front ? std::optional<QString>(front->appId) : std::nullopt;
    };
    auto virtualKeyboard = WaylandKeySender::open(socket, frontAppId);
    if (!virtualKeyboard || (*virtualKeyboard)->isTrusted()) {
        return virtualKeyboard;
    }
    auto fakeInput = WaylandFakeInputKeySender::open(
        socket, QGuiApplication::applicationDisplayName(), frontAppId);
    if (fakeInput && (*fakeInput)->isTrusted()) {
        return fakeInput;
    }
    return virtualKeyboard;
}

}  // namespace

Result<DesktopSession> open(const QByteArray& socket) {
    auto pasteboard = WaylandPasteboard::create(socket);
    if (!pasteboard) {
        return std::unexpected(pasteboard.error());
    }
    auto workspace = openWorkspace(socket);
    if (!workspace) {
        return std::unexpected(workspace.error());
    }
    auto keySender = openKeySender(socket, **workspace);
    if (!keySender) {
        return std::unexpected(keySender.error());
    }
    DesktopSession session;
    session.backendName = QStringLiteral("wayland");
    session.pasteboard = std::move(*pasteboard);
    session.workspace = std::move(*workspace);
    session.keySender = std::move(*keySender);
    // A compositor grants no key grabs; the desktop portal may bind one for us (KDE Plasma).
    session.globalShortcut = std::make_unique<PortalGlobalShortcut>(QDBusConnection::sessionBus());
    // The compositor focuses every new window: confirmations come from the desktop instead.
    session.notifier = std::make_unique<FreedesktopNotifier>(
        QDBusConnection::sessionBus(), QGuiApplication::applicationDisplayName(),
        QGuiApplication::desktopFileName());
    return session;
}

}  // namespace WaylandSession
