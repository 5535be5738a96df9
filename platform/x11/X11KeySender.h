#pragma once

#include "core/Error.h"
#include "platform/KeySender.h"

#include <xcb/xcb.h>
#include <QString>
#include <memory>

class KeyboardLayout;
class X11Desktop;

// Synthetic paste on X11 through the XTest extension, which needs no permission. The target
// is re-activated the way a pager does it (a _NET_ACTIVE_WINDOW request) or, without a window
// manager, given the input focus; then Ctrl+V (Ctrl+Shift+V in terminal emulators) is pressed
// and released on the keys that type those symbols on the current layout. Modifier keys that
// are held down at that moment are released first, so they do not mix into the paste.
class X11KeySender : public KeySender {
public:
    // Connects to `display` (":N"; empty: $DISPLAY); an error when the server has no XTest.
    static Result<std::unique_ptr<X11KeySender>> open(const QString& display);
    ~X11KeySender() override;

    bool isTrusted() const override { return true; }
    void requestTrust() override {}
    // Notes the active window (_NET_ACTIVE_WINDOW, else the window holding the focus).
    void rememberActiveWindow() override;
    // Blocks for at most 0.3 s while the window manager activates the remembered window.
    void sendPaste() override;

private:
    explicit X11KeySender(std::unique_ptr<X11Desktop> desktop);

    void activate(xcb_window_t window);
    void releaseHeldModifiers(const KeyboardLayout& layout);
    void fakeKey(uint8_t type, xcb_keycode_t key);

    std::unique_ptr<X11Desktop> desktop_;
    xcb_window_t remembered_ = XCB_WINDOW_NONE;
};
