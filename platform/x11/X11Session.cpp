#include "platform/x11/X11Session.h"

#include "platform/x11/X11GlobalShortcut.h"
#include "platform/x11/X11KeySender.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11TrayColors.h"
#include "platform/x11/X11WindowActivator.h"
#include "platform/x11/X11Workspace.h"

namespace X11Session {

Result<DesktopSession> open(const QString& display) {
    auto pasteboard = X11Pasteboard::create(display.toLocal8Bit());
    if (!pasteboard) {
        return std::unexpected(pasteboard.error());
    }
    // The session owns both and lets the workspace go first.
    auto workspace = X11Workspace::open(display, [owners = pasteboard->get()](int64_t changeCount) {
        return owners->ownerOfChange(changeCount);
    });
    if (!workspace) {
        return std::unexpected(workspace.error());
    }
    auto keySender = X11KeySender::open(display);
    if (!keySender) {
        return std::unexpected(keySender.error());
    }
    auto globalShortcut = X11GlobalShortcut::open(display);
    if (!globalShortcut) {
        return std::unexpected(globalShortcut.error());
    }
    DesktopSession session;
    session.backendName = QStringLiteral("x11");
    session.pasteboard = std::move(*pasteboard);
    session.workspace = std::move(*workspace);
    session.keySender = std::move(*keySender);
    session.globalShortcut = std::move(*globalShortcut);
    if (auto activator = X11WindowActivator::open(display.toLocal8Bit())) {
        session.windowActivator = std::move(*activator);
    }
    if (auto trayColors = X11TrayColors::open(display.toLocal8Bit())) {
        session.trayColors = std::move(*trayColors);
    }
    return session;
}

}  // namespace X11Session
