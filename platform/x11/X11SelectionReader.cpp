#include "platform/x11/X11SelectionReader.h"

#include "platform/x11/X11Transfer.h"

#include <xcb/xfixes.h>
#include <algorithm>
#include <cstring>

Result<std::unique_ptr<X11SelectionReader>> X11SelectionReader::open(const QByteArray& display,
                                                                     const Limits& limits) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<X11SelectionReader> reader(
        new X11SelectionReader(std::move(*connection), limits));
    if (!reader->start()) {
        return std::unexpected(Error(QStringLiteral(
            "cannot watch the clipboard: the X server lacks XFixes or refused a window")));
    }
    return reader;
}

X11SelectionReader::X11SelectionReader(std::unique_ptr<X11Connection> connection,
                                       const Limits& limits)
    : connection_(std::move(connection)),
      limits_(limits),
      readDeadline_(X11Connection::Clock::now() + limits.totalTimeout) {}

bool X11SelectionReader::start() {
    if (!connection_->enableXFixes()) {
        return false;
    }
    const QList<xcb_atom_t> atoms =
        connection_->atoms({"CLIPBOARD", "TARGETS", "INCR", "_BRIMWELL_SELECTION"});
    clipboard_ = atoms[0];
    targetsAtom_ = atoms[1];
    incr_ = atoms[2];
    property_ = atoms[3];
    return beginRead();
}

bool X11SelectionReader::restart(const Limits& limits) {
    limits_ = limits;
    readDeadline_ = X11Connection::Clock::now() + limits.totalTimeout;
    changed_ = false;
    stop_ = Stop::none;
    bytesRead_ = 0;
    xcb_destroy_window(connection_->handle(), window_);
    // What is queued is about the windows of earlier reads; later arrivals are passed over.
    while (X11Event event{xcb_poll_for_event(connection_->handle())}) {
    }
    return !connection_->hasError() && beginRead();
}

bool X11SelectionReader::beginRead() {
    window_ = xcb_generate_id(connection_->handle());
    // PropertyChangeMask: INCR chunks are announced by PropertyNotify on our window.
    const xcb_void_cookie_t created =
        connection_->requestWindow(window_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const xcb_void_cookie_t watched = connection_->requestOwnerChanges(window_, clipboard_);
    // The owner is learnt after the watch is in place, so no change can slip between them;
    // its answer comes after both requests were handled, so one round trip serves all three.
    const std::optional<xcb_window_t> owner = connection_->selectionOwner(clipboard_);
    const bool ready = connection_->succeeded(created) && connection_->succeeded(watched);
    if (!ready || !owner) {
        return false;
    }
    initialOwner_ = *owner;
    return true;
}

bool X11SelectionReader::isOwnerChange(const xcb_generic_event_t& event) const {
    return connection_->isOwnerChange(event) &&
           reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event).window == window_;
}

QList<QByteArray> X11SelectionReader::targets() {
    const std::optional<X11Property> list = convert(targetsAtom_);
    if (!list) {
        return {};
    }
    return connection_->atomNames(X11Transfer::targetAtoms(*list, limits_.maxTargets));
}

std::optional<QByteArray> X11SelectionReader::fetch(const QByteArray& target) {
    if (stop_ != Stop::none) {
        return std::nullopt;
    }
    std::optional<X11Property> property = convert(connection_->atom(target));
    if (!property) {
        return std::nullopt;
    }
    bytesRead_ += property->bytes.size();
    return std::move(property->bytes);
}

bool X11SelectionReader::ownerChanged() {
    // The reply comes after every event the server queued for us before it, so once it is
    // in, any owner change made so far is waiting in the event queue.
    const std::optional<xcb_window_t> owner = connection_->selectionOwner(clipboard_);
    if (!owner) {
        return true;
    }
    if (*owner != initialOwner_) {
        changed_ = true;
    }
    while (X11Event event{xcb_poll_for_queued_event(connection_->handle())}) {
        if (isOwnerChange(*event)) {
            changed_ = true;
        }
    }
    return changed_;
}

std::optional<X11Property> X11SelectionReader::convert(xcb_atom_t target) {
    if (stop_ != Stop::none || target == XCB_NONE) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_->handle();
    xcb_delete_property(c, window_, property_);
    xcb_convert_selection(c, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    connection_->flush();
    const auto deadline = answerDeadline();
    while (X11Event event = nextEvent(deadline)) {
        if (x11EventCode(*event) != XCB_SELECTION_NOTIFY) {
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notify->requestor != window_ || notify->selection != clipboard_ ||
            notify->target != target) {
            continue;
        }
        if (notify->property == XCB_NONE) {
            return std::nullopt;
        }
        return takeProperty(notify->property);
    }
    giveUp(Stop::timedOut);
    return std::nullopt;
}

std::optional<X11Property> X11SelectionReader::takeProperty(xcb_atom_t property) {
    std::optional<X11Property> value =
        connection_->property(window_, property, X11Transfer::unitsFor(room()), true);
    if (!value) {
        giveUp(Stop::broken);
        return std::nullopt;
    }
    switch (X11Transfer::classify(*value, incr_, room())) {
        case X11Transfer::Answer::refused:
            xcb_delete_property(connection_->handle(), window_, property);
            giveUp(Stop::overBudget);
            return std::nullopt;
        case X11Transfer::Answer::incremental:
            return takeIncremental(property, *value);
        case X11Transfer::Answer::value:
            break;
    }
    return value;
}

std::optional<X11Property> X11SelectionReader::takeIncremental(xcb_atom_t property,
                                                               const X11Property& header) {
    X11Property value;
    if (const std::optional<uint32_t> announced = X11Transfer::announcedSize(header)) {
        // The announced size is a lower bound of what follows: past the room left, the
        // transfer is not worth starting. Only a little is set aside before bytes arrive.
        if (qsizetype{*announced} > room()) {
            giveUp(Stop::overBudget);
            return std::nullopt;
        }
        value.bytes.reserve(X11Transfer::initialCapacity(*announced, room()));
    }
    // Deleting the INCR property (done by takeProperty) asked the owner for the first chunk.
    auto deadline = answerDeadline();
    for (;;) {
        X11Event event = nextEvent(deadline);
        if (!event) {
            giveUp(Stop::timedOut);
            return std::nullopt;
        }
        if (x11EventCode(*event) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notify->window != window_ || notify->atom != property ||
            notify->state != XCB_PROPERTY_NEW_VALUE) {
            continue;
        }
        const std::optional<X11Property> chunk = connection_->property(
            window_, property, X11Transfer::unitsFor(room() - value.bytes.size()), true);
        if (!chunk) {
            giveUp(Stop::broken);
            return std::nullopt;
        }
        switch (X11Transfer::append(value, *chunk, room())) {
            case X11Transfer::Chunk::overBudget:
                giveUp(Stop::overBudget);
                return std::nullopt;
            case X11Transfer::Chunk::done:
                return value;
            case X11Transfer::Chunk::more:
                break;
        }
        deadline = answerDeadline();
    }
}

qsizetype X11SelectionReader::room() const {
    return std::max<qsizetype>(limits_.maxTotalBytes - bytesRead_, 0);
}

X11Connection::Clock::time_point X11SelectionReader::answerDeadline() const {
    return std::min(X11Connection::Clock::now() + limits_.answerTimeout, readDeadline_);
}

X11Event X11SelectionReader::nextEvent(X11Connection::Clock::time_point deadline) {
    X11Event event = connection_->waitForEvent(deadline);
    if (event && isOwnerChange(*event)) {
        changed_ = true;
        giveUp(Stop::ownerChanged);
        return nullptr;
    }
    return event;
}

void X11SelectionReader::giveUp(Stop reason) {
    if (stop_ == Stop::none) {
        stop_ = reason;
    }
}
