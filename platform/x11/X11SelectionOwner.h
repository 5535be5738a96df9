#pragma once

#include "core/Error.h"
#include "platform/ClipboardTypeMapping.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventThread.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <condition_variable>
#include <memory>
#include <mutex>

// The owner of the CLIPBOARD selection for one set of targets, on a connection, window and
// thread of its own. It answers TARGETS, TIMESTAMP, MULTIPLE (for targets that fit in one
// request) and every served target, sending data larger than one chunk through INCR, until
// another client takes the selection (SelectionClear); then it stops serving.
// With no targets at all it clears the selection instead: ownership passes to no one.
class X11SelectionOwner {
public:
    // Connects to `display` (empty: $DISPLAY), makes the owner window and learns the
    // timestamp ownership will be taken with. Owns nothing yet.
    static Result<std::unique_ptr<X11SelectionOwner>> create(
        const QByteArray& display, QList<ClipboardTypeMapping::ServedTarget> targets);
    // Stops serving; whatever this owner still holds goes with its connection.
    ~X11SelectionOwner();

    X11SelectionOwner(const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator=(const X11SelectionOwner&) = delete;

    // The window that `takeOwnership` makes the selection's owner (none when clearing) and
    // the timestamp it uses: together they name the owner change it causes.
    xcb_window_t ownerWindow() const;
    xcb_timestamp_t timestamp() const { return timestamp_; }

    // Sets the selection's owner and starts serving. False when the server did not make us
    // the owner (another client set it with a later time).
    bool takeOwnership();

    // Blocks until this owner no longer serves the selection: another client took it,
    // serving stopped, or there was nothing to serve.
    void waitUntilLost();

    // True once this owner no longer serves the selection, as waitUntilLost would
    // return; it never turns false again.
    bool isLost() const;

private:
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        QByteArray data;
        qsizetype sent = 0;
        X11Connection::Clock::time_point deadline;
    };

    X11SelectionOwner(std::unique_ptr<X11Connection> connection,
                      QList<ClipboardTypeMapping::ServedTarget> targets);
    bool prepare();
    void serve();
    void handleRequest(const xcb_selection_request_event_t& request);
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property, bool allowIncr);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    void continueTransfer(const xcb_property_notify_event_t& notify);
    void dropStaleTransfers();
    X11Connection::Clock::time_point nextTransferDeadline() const;
    void markLost();

    std::unique_ptr<X11Connection> connection_;
    QList<ClipboardTypeMapping::ServedTarget> targets_;
    QHash<xcb_atom_t, qsizetype> targetIndex_;
    QList<xcb_atom_t> targetAtoms_;
    QList<xcb_atom_t> typeAtoms_;
    QList<Transfer> transfers_;
    size_t chunkBytes_ = 0;
    xcb_window_t window_ = XCB_NONE;
    xcb_timestamp_t timestamp_ = XCB_CURRENT_TIME;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targetsAtom_ = XCB_NONE;
    xcb_atom_t timestampAtom_ = XCB_NONE;
    xcb_atom_t multiple_ = XCB_NONE;
    xcb_atom_t atomPair_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    X11EventThread thread_;
    mutable std::mutex mutex_;
    std::condition_variable lostChanged_;
    bool lost_ = false;
};
