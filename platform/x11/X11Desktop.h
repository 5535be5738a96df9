#pragma once

#include "core/Error.h"
#include "platform/x11/X11WindowIdentity.h"

#include <xcb/xcb.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class X11Connection;

// One connection to an X server and the desktop as the window manager publishes it (EWMH):
// the active window, the managed windows and what each says about its app. Every call makes
// its own round trips; a window that vanishes between two calls reads as absent. Used by one
// thread at a time.
class X11Desktop {
public:
    // The atoms this layer reads or sends, interned once per connection.
    enum class Atom : std::size_t {
        NetActiveWindow,
        NetClientList,
        NetSupportingWmCheck,
        NetWmWindowType,
        NetWmWindowTypeNormal,
        NetWmWindowTypeDialog,
        NetWmWindowTypeDock,
        NetWmWindowTypeDesktop,
        NetWmPid,
        GtkApplicationId,
        KdeNetWmDesktopFile,
        Utf8String,
        Count
    };

    // Connects to `display` (":N"); an empty name means $DISPLAY.
    static Result<std::unique_ptr<X11Desktop>> open(const QString& display);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(Atom which) const { return atoms_[static_cast<std::size_t>(which)]; }

    // Whether a window manager announces itself: the root's _NET_SUPPORTING_WM_CHECK names a
    // window whose own _NET_SUPPORTING_WM_CHECK names itself.
    bool hasWindowManager() const;

    // The active top-level window. When the root has _NET_ACTIVE_WINDOW, that window (0 there
    // means that no window is active). Without it (no EWMH window manager), the nearest window
    // at or above the input focus that has WM_CLASS, else the focus's top-level window.
    // 0 when there is none.
    xcb_window_t activeWindow() const;

    // The managed windows (_NET_CLIENT_LIST) in the window manager's order; empty without one.
    QList<xcb_window_t> clientWindows() const;

    // The children of the root window, bottom first: the top-level windows, or their frames
    // under a reparenting window manager.
    QList<xcb_window_t> topLevelWindows() const;

    // Whether the server tells which process made a window (X-Resource 1.2 or later).
    bool knowsClientProcesses() const { return knowsClientProcesses_; }

    // The process id of the client that made each of `windows` (the client its id belongs
    // to), as the server knows it (X-Resource). Left out: a window whose client is on another
    // host or has gone. Empty without X-Resource. One round trip.
    QHash<xcb_window_t, uint32_t> clientPids(const QList<xcb_window_t>& windows) const;

    // The window's app id and WM_CLASS; none when the window is gone or names no app.
    std::optional<X11WindowIdentity> windowIdentity(xcb_window_t window) const;

    // The window's _NET_WM_WINDOW_TYPE list, most preferred first; empty when unset.
    QList<xcb_atom_t> windowTypes(xcb_window_t window) const;

    // The process id in the window's _NET_WM_PID; none when unset.
    std::optional<uint32_t> windowPid(xcb_window_t window) const;

    // The host in the window's WM_CLIENT_MACHINE; empty when unset.
    QString clientMachine(xcb_window_t window) const;

    // The window that holds the keyboard focus; 0 for none, 1 (XCB_INPUT_FOCUS_POINTER_ROOT)
    // when the focus follows the pointer.
    xcb_window_t inputFocus() const;

    // Whether `window` exists.
    bool windowExists(xcb_window_t window) const;

    // Whether `window` is shown: mapped, and so are the windows it lies in.
    bool isViewable(xcb_window_t window) const;

    // Whether `window` is `ancestor` or lies inside it.
    bool isInside(xcb_window_t window, xcb_window_t ancestor) const;

    // Drops what queued up on the connection: errors of requests without replies land in the
    // event queue, and nothing else reads it.
    void discardEvents() const;

    // Returns once the server has handled every request sent so far.
    void sync() const;

private:
    explicit X11Desktop(std::unique_ptr<X11Connection> connection);

    // The property's bytes when it exists with `type` (or any type for XCB_ATOM_ANY) and
    // `format`; none otherwise. Reads at most `maxBytes`.
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                       uint8_t format, uint32_t maxBytes,
                                       xcb_atom_t* actualType = nullptr) const;
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, Atom which) const;
    QString textProperty(xcb_window_t window, xcb_atom_t atom) const;
    xcb_window_t parentOf(xcb_window_t window) const;
    xcb_window_t focusClient() const;
    bool queryClientProcesses() const;

    std::unique_ptr<X11Connection> owner_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::array<xcb_atom_t, static_cast<std::size_t>(Atom::Count)> atoms_{};
    bool knowsClientProcesses_ = false;
};
