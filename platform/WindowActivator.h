#pragma once

#include <cstdint>

// The app's own floating windows and the window manager: bringing one to the keyboard at the
// user's request, past focus-stealing prevention; keeping it on every desktop and out of the
// task bar; and whether the desktop can draw translucent windows.
class WindowActivator {
public:
    virtual ~WindowActivator() = default;

    // Asks the window manager to give `window` (a native window id of ours, mapped) the
    // keyboard, as the answer to the user input that just happened (a shortcut, a tray
    // click). Returns at once; the window manager decides.
    virtual void activate(uintptr_t window) = 0;

    // Puts the unmapped `window` on every desktop, out of the task bar and the pager, above
    // other windows; the window manager reads it when the window is mapped.
    virtual void keepOnEveryDesktop(uintptr_t window) = 0;

    // Whether a compositing manager runs, so that translucent windows show as such.
    virtual bool hasCompositor() = 0;
};
