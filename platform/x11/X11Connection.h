#pragma once

#include "core/Error.h"
#include "platform/x11/X11Property.h"

#include <xcb/xcb.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

struct X11EventDeleter {
    void operator()(void* event) const { std::free(event); }
};
// An event as xcb hands it over, freed with the pointer.
using X11Event = std::unique_ptr<xcb_generic_event_t, X11EventDeleter>;

// The event's code, without the flag that marks an event another client sent.
inline uint8_t x11EventCode(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

// One client connection to an X server, owned by one thread at a time. Every call is a
// plain xcb request; none of them waits on another client, except `waitForEvent`, which is
// bounded by its deadline. The connection closes with the object.
class X11Connection {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to `display` (":N"; empty means $DISPLAY). Fails with xcb's reason when the
    // server cannot be reached.
    static Result<std::unique_ptr<X11Connection>> open(const QByteArray& display = {});
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* handle() const { return connection_; }
    xcb_window_t root() const { return root_; }
    // The number of the screen `root` belongs to (":0.1" is screen 1).
    int screen() const { return screen_; }

    // Whether the connection has failed for good (server gone, stream error).
    bool hasError() const;

    // Negotiates the XFixes extension, which must happen once per connection before any
    // XFixes request. False when the server lacks it.
    bool enableXFixes();
    // Has XFixes report to `window` every change of `selection`'s owner (a new owner, the
    // owner's window destroyed, the owner's client gone); needs `enableXFixes`. Checked: once
    // this returns true, every later change is reported. False when the server refused.
    bool watchOwnerChanges(xcb_window_t window, xcb_atom_t selection);
    // The same request, sent without waiting: `succeeded` tells later whether it did.
    xcb_void_cookie_t requestOwnerChanges(xcb_window_t window, xcb_atom_t selection);
    // Whether `event` is such a report.
    bool isOwnerChange(const xcb_generic_event_t& event) const;

    // The window that owns `selection` now (XCB_NONE for no owner); none when the server
    // did not answer.
    std::optional<xcb_window_t> selectionOwner(xcb_atom_t selection);

    // At most `maxUnits` 32-bit units of `window`'s `property`, of any type; the property is
    // deleted once read in full when `remove` is true. None when the server did not answer.
    std::optional<X11Property> property(xcb_window_t window, xcb_atom_t property, uint32_t maxUnits,
                                        bool remove);

    // The atom for `name`, created when the server does not know it yet; cached.
    xcb_atom_t atom(const QByteArray& name);
    // Interns every name with one round trip (requests pipelined); cached like `atom`.
    QList<xcb_atom_t> atoms(const QList<QByteArray>& names);
    // The names of `atoms`, one round trip for all; an unknown atom gives an empty name.
    QList<QByteArray> atomNames(const QList<xcb_atom_t>& atoms);

    // An unmapped input-only window of ours with `eventMask` selected, or XCB_NONE when the
    // server refused it.
    xcb_window_t createWindow(uint32_t eventMask);
    // The same request for the window `window` (an id from xcb_generate_id), sent without
    // waiting: `succeeded` tells later whether it did.
    xcb_void_cookie_t requestWindow(xcb_window_t window, uint32_t eventMask);
    // Whether the checked request of `cookie` succeeded. Waits for the server only when no
    // reply to a later request has come yet.
    bool succeeded(xcb_void_cookie_t cookie);

    // The most bytes of payload one request may carry (BIG-REQUESTS counted), less room
    // for the request's own header.
    size_t maximumPayloadBytes() const;

    // Tells the requestor of `request` that the conversion it asked for is in `property` of
    // its window, or failed when `property` is XCB_NONE (a SelectionNotify event).
    void notifyRequestor(const xcb_selection_request_event_t& request, xcb_atom_t property);

    // The server's current time, learnt from the PropertyNotify that a zero-length append
    // to a property of `window` produces (ICCCM's way to get a timestamp without a user
    // event). `window` must select PropertyChangeMask and belong to this connection. Other
    // events that arrive meanwhile are dropped, so call it before the window serves anything.
    Result<xcb_timestamp_t> serverTime(xcb_window_t window);

    // The next event, waiting at most until `deadline`. Null when the deadline passed, the
    // connection failed, or `wakeFd` (when not -1) became readable.
    X11Event waitForEvent(Clock::time_point deadline, int wakeFd = -1);

    void flush();

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root, int screen);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    int screen_;
    uint8_t xfixesFirstEvent_ = 0;
    QHash<QByteArray, xcb_atom_t> atomCache_;
};
