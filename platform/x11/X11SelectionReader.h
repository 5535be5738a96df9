#pragma once

#include "core/Error.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Property.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <memory>
#include <optional>

// One read of the CLIPBOARD selection, on a connection and window of its own, used by one
// thread. It asks the owner for targets one at a time (ConvertSelection), follows INCR
// transfers, and bounds every wait and every byte: an owner that does not answer a request in
// time, sends more than the read may take in, or breaks off a transfer stops the read (every
// later fetch gets nothing), so a hung owner costs one timeout per read. It watches the
// selection's owner through XFixes: the moment the owner changes, the read stops waiting
// and stops (`Stop::ownerChanged`), so a newer copy never waits behind an older one.
class X11SelectionReader {
public:
    struct Limits {
        // Longest wait for the owner's answer to one request or for one INCR chunk.
        std::chrono::milliseconds answerTimeout{1000};
        // Longest a whole read may take, however the owner paces its answers.
        std::chrono::milliseconds totalTimeout{10000};
        // Most bytes one read accepts over all its targets; a target that would go past it
        // stops the read.
        qsizetype maxTotalBytes = qsizetype{512} << 20;
        // Most targets of one owner considered; the rest of its list is ignored.
        qsizetype maxTargets = 1024;
    };

    // Why a read stopped before its caller was done with it.
    enum class Stop {
        none,         // still reading
        timedOut,     // the owner did not answer a request or an INCR chunk in time
        overBudget,   // the owner offered more bytes than `maxTotalBytes` leaves room for
        broken,       // a transfer broke off (the server or the owner failed mid-way)
        ownerChanged  // the selection changed owner: what is still to come is another copy's
    };

    // Connects to `display` (empty: $DISPLAY) and starts watching the selection's owner.
    // Fails when the display cannot be reached or lacks XFixes.
    static Result<std::unique_ptr<X11SelectionReader>> open(const QByteArray& display,
                                                            const Limits& limits);

    // Starts another read on the same connection, with `limits`, as `open` starts the first:
    // on a window of its own, so that nothing a server or owner still sends about an earlier
    // read is taken for this one, and with the clipboard's owner learnt anew. False when the
    // connection failed; the reader is then of no further use.
    bool restart(const Limits& limits);

    // Whether the clipboard had an owner when the reader opened.
    bool hasOwner() const { return initialOwner_ != XCB_NONE; }
    // The clipboard's owner when the reader opened; XCB_NONE when it had none.
    xcb_window_t initialOwner() const { return initialOwner_; }

    // The owner's TARGETS, by name; empty when it refused them or the read stopped.
    QList<QByteArray> targets();

    // The bytes of `target`: nothing when the owner refused it or the read has stopped
    // (this fetch included).
    std::optional<QByteArray> fetch(const QByteArray& target);

    // Why the read stopped; `Stop::none` while nothing stopped it.
    Stop stopped() const { return stop_; }

    // Whether the clipboard changed owner (another copy, or the owner went away) since the
    // reader opened. Makes one round trip so that every change the server made before the
    // call is seen.
    bool ownerChanged();

private:
    X11SelectionReader(std::unique_ptr<X11Connection> connection, const Limits& limits);
    bool start();
    bool beginRead();
    // Whether `event` reports an owner change to this read's window.
    bool isOwnerChange(const xcb_generic_event_t& event) const;
    std::optional<X11Property> convert(xcb_atom_t target);
    std::optional<X11Property> takeProperty(xcb_atom_t property);
    std::optional<X11Property> takeIncremental(xcb_atom_t property, const X11Property& header);
    qsizetype room() const;
    X11Connection::Clock::time_point answerDeadline() const;
    X11Event nextEvent(X11Connection::Clock::time_point deadline);
    void giveUp(Stop reason);

    std::unique_ptr<X11Connection> connection_;
    Limits limits_;
    X11Connection::Clock::time_point readDeadline_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targetsAtom_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_window_t initialOwner_ = XCB_NONE;
    bool changed_ = false;
    Stop stop_ = Stop::none;
    qsizetype bytesRead_ = 0;
};
