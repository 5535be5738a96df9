#include "platform/x11/X11SelectionReader.h"

#include <xcb/xfixes.h>
#include <algorithm>

namespace {

constexpr uint32_t kOwnerChangeEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;

uint8_t eventCode(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

}  // namespace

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
    if (window_ == XCB_NONE) {
        return false;
    }
    xcb_connection_t* c = connection_->handle();
    xcb_xfixes_select_selection_input(c, window_, clipboard_, kOwnerChangeEvents);
    // The owner is learnt after the watch is in place, so no change can slip between them.
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard_), nullptr);
    if (reply == nullptr) {
        return false;
    }
    initialOwner_ = reply->owner;
    std::free(reply);
    return true;
}

QList<QByteArray> X11SelectionReader::targets() {
    const std::optional<Property> list = convert(targetsAtom_);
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
    if (stopped_) {
        return std::nullopt;
    }
    std::optional<Property> property = convert(connection_->atom(target));
    if (!property) {
        return std::nullopt;
    }
    bytesRead_ += property->bytes.size();
    return std::move(property->bytes);
}

bool X11SelectionReader::ownerChanged() {
    xcb_connection_t* c = connection_->handle();
    // The reply comes after every event the server queued for us before it, so once it is
    // in, any owner change made so far is waiting in the event queue.
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard_), nullptr);
    if (reply == nullptr) {
        return true;
    }
    if (reply->owner != initialOwner_) {
        changed_ = true;
    }
    std::free(reply);
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
        noteOwnerChange(*event);
        std::free(event);
    }
    return changed_;
}

std::optional<X11SelectionReader::Property> X11SelectionReader::convert(xcb_atom_t target) {
    if (stopped_ || target == XCB_NONE) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_->handle();
    xcb_delete_property(c, window_, property_);
    xcb_convert_selection(c, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    connection_->flush();
    const auto deadline = answerDeadline();
    while (X11Event event = nextEvent(deadline)) {
        if (eventCode(*event) != XCB_SELECTION_NOTIFY) {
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
    giveUp(true);
    return std::nullopt;
}

std::optional<X11SelectionReader::Property> X11SelectionReader::takeProperty(xcb_atom_t property) {
    xcb_connection_t* c = connection_->handle();
    // Ask for one unit more than the limit, so that an oversized value shows as bytes left.
    const uint32_t units = static_cast<uint32_t>(room() / 4 + 1);
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    Property value{reply->type, reply->format,
                   QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply))};
    const bool tooLarge =
        reply->bytes_after > 0 || (value.type != incr_ && value.bytes.size() > room());
    std::free(reply);
    if (tooLarge) {
        xcb_delete_property(c, window_, property);
        return std::nullopt;
    }
    if (value.type == incr_) {
        return takeIncremental(property, value);
    }
    return value;
}

std::optional<X11SelectionReader::Property> X11SelectionReader::takeIncremental(
    xcb_atom_t property, const Property& header) {
    xcb_connection_t* c = connection_->handle();
    Property value;
    if (header.format == 32 && header.bytes.size() >= 4) {
        const uint32_t announced = *reinterpret_cast<const uint32_t*>(header.bytes.constData());
        value.bytes.reserve(std::min<qsizetype>(announced, room()));
    }
    // Deleting the INCR property (done by takeProperty) asked the owner for the first chunk.
    auto deadline = answerDeadline();
    for (;;) {
        X11Event event = nextEvent(deadline);
        if (!event) {
            giveUp(true);
            return std::nullopt;
        }
        if (eventCode(*event) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notify->window != window_ || notify->atom != property ||
            notify->state != XCB_PROPERTY_NEW_VALUE) {
            continue;
        }
        const qsizetype left = room() - value.bytes.size();
        auto* reply = xcb_get_property_reply(
            c,
            xcb_get_property(c, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             static_cast<uint32_t>(left / 4 + 1)),
            nullptr);
        if (reply == nullptr) {
            giveUp(false);
            return std::nullopt;
        }
        const int length = xcb_get_property_value_length(reply);
        const bool tooLarge = reply->bytes_after > 0 || length > left;
        value.type = reply->type;
        value.format = reply->format;
        value.bytes.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        std::free(reply);
        if (tooLarge) {
            // The owner is mid-transfer into our property; nothing more can be read cleanly.
            giveUp(false);
            return std::nullopt;
        }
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
        if (!noteOwnerChange(*event)) {
            return event;
        }
    }
    return nullptr;
}

bool X11SelectionReader::noteOwnerChange(const xcb_generic_event_t& event) {
    if (eventCode(event) != connection_->xfixesFirstEvent() + XCB_XFIXES_SELECTION_NOTIFY) {
        return false;
    }
    changed_ = true;
    return true;
}

void X11SelectionReader::giveUp(bool timedOut) {
    stopped_ = true;
    timedOut_ = timedOut_ || timedOut;
}
