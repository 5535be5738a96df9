#pragma once

#include "platform/DesktopNotifier.h"
#include "platform/GlobalShortcut.h"
#include "platform/KeySender.h"
#include "platform/Pasteboard.h"
#include "platform/TrayColors.h"
#include "platform/WindowActivator.h"
#include "platform/Workspace.h"

#include <QString>
#include <memory>

// The desktop the app runs on: one implementation of every seam, all from one backend
// (X11 or Wayland). The app builds its controllers on these and never names a backend.
struct DesktopSession {
    // "x11" or "wayland"; for traces and messages.
    QString backendName;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<KeySender> keySender;
    std::unique_ptr<GlobalShortcut> globalShortcut;
    // None where the backend cannot activate windows itself; the toolkit's own request is
    // then all there is.
    std::unique_ptr<WindowActivator> windowActivator;
    // Where the app's own toast window would take the keyboard, the desktop's notifications
    // confirm instead; none where the toast window can stay out of the way (X11).
    std::unique_ptr<DesktopNotifier> notifier;
    // The colours an XEmbed tray announces for its icons; none where the backend has no such
    // tray (Wayland) or cannot follow it.
    std::unique_ptr<TrayColors> trayColors;
};
