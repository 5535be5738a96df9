#include "platform/x11/X11ClipboardManager.h"

Result<std::unique_ptr<X11ClipboardManager>> X11ClipboardManager::start(
    const QByteArray& display, SaveRequested onSaveRequested) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<X11ClipboardManager> manager(
        new X11ClipboardManager(std::move(*connection), std::move(onSaveRequested)));
    if (!manager->takeSelection()) {
        return std::unexpected(Error(QStringLiteral(
            "cannot become the clipboard manager: another client holds CLIPBOARD_MANAGER")));
    }
    manager->thread_.start([m = manager.get()] { m->serve(); });
    return manager;
}

X11ClipboardManager::X11ClipboardManager(std::unique_ptr<X11Connection> connection,
                                         SaveRequested onSaveRequested)
    : connection_(std::move(connection)), onSaveRequested_(std::move(onSaveRequested)) {}

X11ClipboardManager::~X11ClipboardManager() {
    thread_.stop();
    QList<Request> left;
    {
        std::lock_guard lock(mutex_);
        left = std::exchange(pending_, {});
    }
    reply(left, false);
}

bool X11ClipboardManager::takeSelection() {
    if (!thread_.isReady()) {
        return false;
    }
    const QList<xcb_atom_t> atoms =
        connection_->atoms({"CLIPBOARD_MANAGER", "TARGETS", "TIMESTAMP", "SAVE_TARGETS", "NULL"});
    manager_ = atoms[0];
    targets_ = atoms[1];
    timestampTarget_ = atoms[2];
    saveTargets_ = atoms[3];
    null_ = atoms[4];
    window_ = connection_->createWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (window_ == XCB_NONE || connection_->selectionOwner(manager_) != XCB_NONE) {
        return false;
    }
    Result<xcb_timestamp_t> now = connection_->serverTime(window_);
    if (!now) {
        return false;
    }
    timestamp_ = *now;
    xcb_set_selection_owner(connection_->handle(), window_, manager_, timestamp_);
    return connection_->selectionOwner(manager_) == window_;
}

void X11ClipboardManager::answer(int64_t tag, bool kept) {
    QList<Request> answered;
    {
        std::lock_guard lock(mutex_);
        for (qsizetype i = 0; i < pending_.size();) {
            if (pending_.at(i).tag == tag) {
                answered.append(pending_.takeAt(i));
            } else {
                ++i;
            }
        }
    }
    reply(answered, kept);
}

void X11ClipboardManager::serve() {
    while (std::optional<X11Event> waited = thread_.nextEvent(*connection_, nextDeadline())) {
        const X11Event& event = *waited;
        reply(takeExpired(), false);
        if (!event) {
            continue;
        }
        const uint8_t code = x11EventCode(*event);
        if (code == XCB_SELECTION_REQUEST) {
            handleRequest(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        } else if (code == XCB_SELECTION_CLEAR) {
            const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event.get());
            if (clear->owner == window_ && clear->selection == manager_) {
                break;
            }
        }
    }
}

void X11ClipboardManager::handleRequest(const xcb_selection_request_event_t& request) {
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    xcb_connection_t* c = connection_->handle();
    if (request.selection != manager_ || request.owner != window_) {
        std::lock_guard lock(mutex_);
        connection_->notifyRequestor(request, XCB_NONE);
        connection_->flush();
        return;
    }
    if (request.target == saveTargets_ && request.property != XCB_NONE) {
        const int64_t tag = onSaveRequested_();
        QList<Request> dropped;
        {
            std::lock_guard lock(mutex_);
            if (pending_.size() == maxPendingRequests) {
                dropped.append(pending_.takeFirst());
            }
            pending_.append({request, tag, X11Connection::Clock::now() + answerTimeout});
        }
        reply(dropped, false);
        return;
    }
    std::lock_guard lock(mutex_);
    bool converted = true;
    if (request.target == targets_) {
        const xcb_atom_t offered[] = {targets_, timestampTarget_, saveTargets_};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 3, offered);
    } else if (request.target == timestampTarget_) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER,
                            32, 1, &timestamp_);
    } else {
        converted = false;
    }
    connection_->notifyRequestor(request, converted ? property : XCB_NONE);
    connection_->flush();
}

void X11ClipboardManager::reply(const QList<Request>& requests, bool kept) {
    if (requests.isEmpty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    for (const Request& request : requests) {
        // SAVE_TARGETS is a target with a side effect: success is a zero-length property of
        // type NULL.
        if (kept) {
            xcb_change_property(connection_->handle(), XCB_PROP_MODE_REPLACE,
                                request.event.requestor, request.event.property, null_, 32, 0,
                                nullptr);
        }
        connection_->notifyRequestor(request.event, kept ? request.event.property : XCB_NONE);
    }
    connection_->flush();
}

QList<X11ClipboardManager::Request> X11ClipboardManager::takeExpired() {
    const auto now = X11Connection::Clock::now();
    QList<Request> expired;
    std::lock_guard lock(mutex_);
    while (!pending_.isEmpty() && pending_.first().deadline <= now) {
        expired.append(pending_.takeFirst());
    }
    return expired;
}

X11Connection::Clock::time_point X11ClipboardManager::nextDeadline() const {
    std::lock_guard lock(mutex_);
    return pending_.isEmpty() ? X11Connection::Clock::time_point::max() : pending_.first().deadline;
}
