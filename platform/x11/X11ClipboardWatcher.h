#pragma once

#include "core/Error.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventThread.h"

#include <functional>
#include <memory>

// Reports every change of the CLIPBOARD selection's owner, as XFixes announces it (a new
// owner, the owner's window destroyed, the owner's client gone), from a thread and a
// connection of its own.
class X11ClipboardWatcher {
public:
    // Called on the watcher's thread, in the server's order, with the new owner (none when
    // the selection was cleared or its owner went away), the selection's timestamp, and
    // whether the owner went away (its window was destroyed or its client closed) rather
    // than a client setting the owner.
    using Callback =
        std::function<void(xcb_window_t owner, xcb_timestamp_t selectionTime, bool ownerGone)>;

    // Connects to `display` (empty: $DISPLAY) and starts watching. Once this returns, every
    // later owner change is reported. Fails when the display lacks XFixes.
    static Result<std::unique_ptr<X11ClipboardWatcher>> start(const QByteArray& display,
                                                              Callback callback);
    // Stops the thread; no callback runs after this returns.
    ~X11ClipboardWatcher();

    X11ClipboardWatcher(const X11ClipboardWatcher&) = delete;
    X11ClipboardWatcher& operator=(const X11ClipboardWatcher&) = delete;

private:
    X11ClipboardWatcher(std::unique_ptr<X11Connection> connection, Callback callback);
    bool watch();
    void run();

    std::unique_ptr<X11Connection> connection_;
    Callback callback_;
    X11EventThread thread_;
};
