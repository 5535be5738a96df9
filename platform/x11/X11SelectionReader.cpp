#include "platform/x11/X11SelectionReader.h"

#include <algorithm>
#include <cstring>

qsizetype X11SelectionReader::initialCapacity(uint32_t announced, qsizetype room) {
    return std::min({qsizetype{announced}, room, maxReservedBytes});
}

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
    // PropertyChangeMask: INCR chunks are announced by PropertyNotify on our window.
    window_ = connection_->createWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (window_ == XCB_NONE || !connection_->watchOwnerChanges(window_, clipboard_)) {
        return false;
    }
    // The owner is learnt after the watch is in place, so no change can slip between them.
    const std::optional<xcb_window_t> owner = connection_->selectionOwner(clipboard_);
    if (!owner) {
        return false;
    }
    initialOwner_ = *owner;
    return true;
}

QList<QByteArray> X11SelectionReader::targets() {
    const std::optional<X11Property> list = convert(targetsAtom_);
    if (!list || list->format != 32) {
        return {};
    }
    QList<xcb_atom_t> atoms;
    const auto* values = reinterpret_cast<const uint32_t*>(list->bytes.constData());
    const qsizetype count = std::min(list->bytes.size() / 4, limits_.maxTargets);
    for (qsizetype i = 0; i < count; ++i) {
        if (values[i] != XCB_ATOM_NONE) {
            atoms.append(values[i]);
        }
    }
    return connection_->atomNames(atoms);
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
        if (connection_->isOwnerChange(*event)) {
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
    // Ask for one unit more than the limit, so that an oversized value shows as bytes left.
    const uint32_t units = static_cast<uint32_t>(room() / 4 + 1);
    std::optional<X11Property> value = connection_->property(window_, property, units, true);
    if (!value) {
        giveUp(Stop::broken);
        return std::nullopt;
    }
    if (value->bytesAfter > 0 || (value->type != incr_ && value->bytes.size() > room())) {
        xcb_delete_property(connection_->handle(), window_, property);
        giveUp(Stop::overBudget);
        return std::nullopt;
    }
    if (value->type == incr_) {
        return takeIncremental(property, *value);
    }
    return value;
}

std::optional<X11Property> X11SelectionReader::takeIncremental(xcb_atom_t property,
                                                               const X11Property& header) {
    X11Property value;
    if (header.format == 32 && header.bytes.size() >= 4) {
        // The announced size is a lower bound of what follows: past the room left, the
        // transfer is not worth starting. Only a little is set aside before bytes arrive.
        uint32_t announced = 0;
        std::memcpy(&announced, header.bytes.constData(), sizeof announced);
        if (qsizetype{announced} > room()) {
            giveUp(Stop::overBudget);
            return std::nullopt;
        }
        value.bytes.reserve(initialCapacity(announced, room()));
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
        const qsizetype left = room() - value.bytes.size();
        const std::optional<X11Property> chunk =
            connection_->property(window_, property, static_cast<uint32_t>(left / 4 + 1), true);
        if (!chunk) {
            giveUp(Stop::broken);
            return std::nullopt;
        }
        const qsizetype length = chunk->bytes.size();
        if (chunk->bytesAfter > 0 || length > left) {
            // The owner is mid-transfer into our property; nothing more can be read cleanly.
            giveUp(Stop::overBudget);
            return std::nullopt;
        }
        value.type = chunk->type;
        value.format = chunk->format;
        value.bytes.append(chunk->bytes);
        if (length == 0) {
            return value;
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
    while (X11Event event = connection_->waitForEvent(deadline)) {
        if (!connection_->isOwnerChange(*event)) {
            return event;
        }
        changed_ = true;
    }
    return nullptr;
}

void X11SelectionReader::giveUp(Stop reason) {
    if (stop_ == Stop::none) {
        stop_ = reason;
    }
}
