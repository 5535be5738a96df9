#pragma once

#include "core/Error.h"
#include "platform/WindowActivator.h"

#include <xcb/xcb.h>
#include <QByteArray>
#include <memory>

class X11Connection;

// Activation the way a pager asks for it: the window's _NET_WM_USER_TIME and a
// _NET_ACTIVE_WINDOW request (source 2) carry the server time taken right after the user's
// input, which window managers with focus-stealing prevention accept. Without a window
// manager the window gets the input focus directly. A compositor is present when
// _NET_WM_CM_S<screen> has an owner. Main thread.
class X11WindowActivator : public WindowActivator {
public:
    // Connects to `display` (":N"; empty: $DISPLAY).
    static Result<std::unique_ptr<X11WindowActivator>> open(const QByteArray& display);
    ~X11WindowActivator() override;

    void activate(uintptr_t window) override;
    // _NET_WM_DESKTOP all, and _NET_WM_STATE sticky, skip-taskbar, skip-pager and above.
    void keepOnEveryDesktop(uintptr_t window) override;
    bool hasCompositor() override;

private:
    X11WindowActivator(std::unique_ptr<X11Connection> connection, xcb_window_t clock, int screen);

    bool hasWindowManager();
    void sendActiveWindow(xcb_window_t window, xcb_timestamp_t time);

    std::unique_ptr<X11Connection> connection_;
    // Our own hidden window whose property changes tell the server time.
    xcb_window_t clock_;
    int screen_;
};
