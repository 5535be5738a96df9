#include "platform/x11/X11SelectionOwner.h"

#include <algorithm>

namespace {

// Data above this size goes through INCR even when the server would take it whole: it
// keeps each request small for slow readers, and it is the size GTK uses.
constexpr size_t kMaxChunkBytes = 256 * 1024;
// A reader that takes no chunk for this long is abandoned and its transfer dropped.
constexpr std::chrono::seconds kTransferTimeout{10};
// Largest MULTIPLE request answered (atom pairs).
constexpr uint32_t kMaxMultiplePairs = 1024;

// ICCCM timestamps are 32-bit milliseconds that wrap; `a` precedes `b` when the difference
// is "negative".
bool isEarlier(xcb_timestamp_t a, xcb_timestamp_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

Result<std::unique_ptr<X11SelectionOwner>> X11SelectionOwner::create(
    const QByteArray& display, QList<ClipboardTypeMapping::ServedTarget> targets) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<X11SelectionOwner> owner(
        new X11SelectionOwner(std::move(*connection), std::move(targets)));
    if (!owner->prepare()) {
        return std::unexpected(Error(QStringLiteral("cannot prepare to own the clipboard")));
    }
    return owner;
}

X11SelectionOwner::X11SelectionOwner(std::unique_ptr<X11Connection> connection,
                                     QList<ClipboardTypeMapping::ServedTarget> targets)
    : connection_(std::move(connection)), targets_(std::move(targets)) {}

X11SelectionOwner::~X11SelectionOwner() {
    thread_.stop();
}

bool X11SelectionOwner::prepare() {
    if (!thread_.isReady()) {
        return false;
    }
    const QList<xcb_atom_t> atoms =
        connection_->atoms({"CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE", "ATOM_PAIR", "INCR"});
    clipboard_ = atoms[0];
    targetsAtom_ = atoms[1];
    timestampAtom_ = atoms[2];
    multiple_ = atoms[3];
    atomPair_ = atoms[4];
    incr_ = atoms[5];
    QList<QByteArray> names;
    for (const ClipboardTypeMapping::ServedTarget& target : targets_) {
        names << target.name << target.type;
    }
    const QList<xcb_atom_t> nameAtoms = connection_->atoms(names);
    for (qsizetype i = 0; i < targets_.size(); ++i) {
        targetAtoms_.append(nameAtoms[2 * i]);
        typeAtoms_.append(nameAtoms[2 * i + 1]);
        targetIndex_.insert(nameAtoms[2 * i], i);
    }
    chunkBytes_ = std::min(connection_->maximumPayloadBytes(), kMaxChunkBytes);
    window_ = connection_->createWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (window_ == XCB_NONE || chunkBytes_ == 0) {
        return false;
    }
    Result<xcb_timestamp_t> now = connection_->serverTime(window_);
    if (!now) {
        return false;
    }
    timestamp_ = *now;
    return true;
}

xcb_window_t X11SelectionOwner::ownerWindow() const {
    return targets_.isEmpty() ? XCB_NONE : window_;
}

bool X11SelectionOwner::takeOwnership() {
    xcb_set_selection_owner(connection_->handle(), ownerWindow(), clipboard_, timestamp_);
    // The ICCCM way to learn whether the request took effect: ask who owns it now.
    const bool owned = connection_->selectionOwner(clipboard_) == ownerWindow();
    if (!owned || targets_.isEmpty()) {
        markLost();
        return owned;
    }
    thread_.start([this] { serve(); });
    return true;
}

void X11SelectionOwner::waitUntilLost() {
    std::unique_lock lock(mutex_);
    lostChanged_.wait(lock, [this] { return lost_; });
}

bool X11SelectionOwner::isLost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

void X11SelectionOwner::markLost() {
    {
        std::lock_guard lock(mutex_);
        lost_ = true;
    }
    lostChanged_.notify_all();
}

void X11SelectionOwner::serve() {
    while (std::optional<X11Event> waited =
               thread_.nextEvent(*connection_, nextTransferDeadline())) {
        const X11Event& event = *waited;
        if (!event) {
            dropStaleTransfers();
            continue;
        }
        const uint8_t code = x11EventCode(*event);
        if (code == XCB_SELECTION_REQUEST) {
            handleRequest(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        } else if (code == XCB_PROPERTY_NOTIFY) {
            continueTransfer(*reinterpret_cast<xcb_property_notify_event_t*>(event.get()));
        } else if (code == XCB_SELECTION_CLEAR) {
            const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event.get());
            if (clear->owner == window_ && clear->selection == clipboard_) {
                break;
            }
        }
        connection_->flush();
    }
    markLost();
}

void X11SelectionOwner::handleRequest(const xcb_selection_request_event_t& request) {
    // A requestor that names no property predates the ICCCM; it expects the target's name.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    // A new request into the same property means the requestor gave up an earlier transfer.
    transfers_.removeIf([&](const Transfer& transfer) {
        return transfer.requestor == request.requestor && transfer.property == property;
    });
    bool converted = false;
    if (request.selection == clipboard_ && request.owner == window_ &&
        (request.time == XCB_CURRENT_TIME || !isEarlier(request.time, timestamp_))) {
        converted =
            request.target == multiple_
                ? request.property != XCB_NONE && convertMultiple(request.requestor, property)
                : convert(request.requestor, request.target, property, true);
    }
    connection_->notifyRequestor(request, converted ? property : XCB_NONE);
}

bool X11SelectionOwner::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                                bool allowIncr) {
    xcb_connection_t* c = connection_->handle();
    if (target == targetsAtom_) {
        QList<xcb_atom_t> offered{targetsAtom_, timestampAtom_, multiple_};
        offered += targetAtoms_;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            offered.size(), offered.constData());
        return true;
    }
    if (target == timestampAtom_) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &timestamp_);
        return true;
    }
    const auto found = targetIndex_.constFind(target);
    if (found == targetIndex_.constEnd()) {
        return false;
    }
    const QByteArray& data = targets_.at(*found).data;
    const xcb_atom_t type = typeAtoms_.at(*found);
    if (static_cast<size_t>(data.size()) <= chunkBytes_) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, data.size(),
                            data.constData());
        return true;
    }
    if (!allowIncr) {
        return false;
    }
    // INCR: announce the size, then send a chunk each time the requestor deletes the
    // property, and end with an empty one. Its PropertyNotify events tell us when.
    const uint32_t eventMask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, eventMask);
    const uint32_t size = static_cast<uint32_t>(std::min<qsizetype>(data.size(), UINT32_MAX));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
    transfers_.append(
        {requestor, property, type, data, 0, X11Connection::Clock::now() + kTransferTimeout});
    return true;
}

bool X11SelectionOwner::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    const std::optional<X11Property> list =
        connection_->property(requestor, property, 2 * kMaxMultiplePairs, false);
    if (!list) {
        return false;
    }
    QList<xcb_atom_t> pairs;
    if (list->format == 32 && list->bytesAfter == 0) {
        const auto* values = reinterpret_cast<const xcb_atom_t*>(list->bytes.constData());
        pairs = QList<xcb_atom_t>(values, values + list->bytes.size() / 4);
    }
    if (pairs.isEmpty() || pairs.size() % 2 != 0) {
        return false;
    }
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        // A conversion that fails has its property replaced by None in the answer.
        if (pairs[i + 1] == XCB_NONE || pairs[i] == multiple_ ||
            !convert(requestor, pairs[i], pairs[i + 1], false)) {
            pairs[i + 1] = XCB_NONE;
        }
    }
    xcb_change_property(connection_->handle(), XCB_PROP_MODE_REPLACE, requestor, property,
                        atomPair_, 32, pairs.size(), pairs.constData());
    return true;
}

void X11SelectionOwner::continueTransfer(const xcb_property_notify_event_t& notify) {
    if (notify.state != XCB_PROPERTY_DELETE) {
        return;
    }
    const auto transfer =
        std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.requestor == notify.window && t.property == notify.atom;
        });
    if (transfer == transfers_.end()) {
        return;
    }
    const qsizetype length =
        std::min<qsizetype>(chunkBytes_, transfer->data.size() - transfer->sent);
    xcb_change_property(connection_->handle(), XCB_PROP_MODE_REPLACE, transfer->requestor,
                        transfer->property, transfer->type, 8, length,
                        transfer->data.constData() + transfer->sent);
    transfer->sent += length;
    transfer->deadline = X11Connection::Clock::now() + kTransferTimeout;
    if (length == 0) {
        // The empty chunk just written ends the transfer.
        transfers_.erase(transfer);
    }
}

void X11SelectionOwner::dropStaleTransfers() {
    const auto now = X11Connection::Clock::now();
    transfers_.removeIf([&](const Transfer& transfer) { return transfer.deadline <= now; });
}

X11Connection::Clock::time_point X11SelectionOwner::nextTransferDeadline() const {
    auto deadline = X11Connection::Clock::time_point::max();
    for (const Transfer& transfer : transfers_) {
        deadline = std::min(deadline, transfer.deadline);
    }
    return deadline;
}
