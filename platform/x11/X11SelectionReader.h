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
// transfers, and bounds every wait: an owner that does not answer a request in time is
// given up for the rest of the read, so a hung owner costs one timeout per read. It also
// notices, through XFixes, whether the selection changed owner while it was reading.
class X11SelectionReader {
public:
    struct Limits {
        // Longest wait for the owner's answer to one request or for one INCR chunk.
        std::chrono::milliseconds answerTimeout{1000};
        // Longest a whole read may take, however the owner paces its answers.
        std::chrono::milliseconds totalTimeout{10000};
        // Most bytes one read accepts over all its targets; a target that would go past it
        // is dropped.
        qsizetype maxTotalBytes = qsizetype{512} << 20;
        // Most targets of one owner considered; the rest of its list is ignored.
        qsizetype maxTargets = 1024;
    };

    // Connects to `display` (empty: $DISPLAY) and starts watching the selection's owner.
    // Fails when the display cannot be reached or lacks XFixes.
    static Result<std::unique_ptr<X11SelectionReader>> open(const QByteArray& display,
                                                            const Limits& limits);

    // Whether the clipboard had an owner when the reader opened.
    bool hasOwner() const { return initialOwner_ != XCB_NONE; }

    // The owner's TARGETS, by name; empty when it refused them. After a timeout the list
    // is empty and `ownerTimedOut` is true.
    QList<QByteArray> targets();

    // The bytes of `target`: nothing when the owner refused it, the data would take the
    // read past its byte limit, or the owner stopped answering during this read.
    std::optional<QByteArray> fetch(const QByteArray& target);

    // Whether the owner failed to answer in time during this read.
    bool ownerTimedOut() const { return timedOut_; }

    // Whether the clipboard changed owner (another copy, or the owner went away) since the
    // reader opened. Makes one round trip so that every change the server made before the
    // call is seen.
    bool ownerChanged();

private:
    X11SelectionReader(std::unique_ptr<X11Connection> connection, const Limits& limits);
    bool start();
    std::optional<X11Property> convert(xcb_atom_t target);
    std::optional<X11Property> takeProperty(xcb_atom_t property);
    std::optional<X11Property> takeIncremental(xcb_atom_t property, const X11Property& header);
    qsizetype room() const;
    X11Connection::Clock::time_point answerDeadline() const;
    X11Event nextEvent(X11Connection::Clock::time_point deadline);
    void giveUp(bool timedOut);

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
    bool stopped_ = false;
    bool timedOut_ = false;
    qsizetype bytesRead_ = 0;
};
