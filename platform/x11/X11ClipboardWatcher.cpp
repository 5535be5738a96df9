#include "platform/x11/X11ClipboardWatcher.h"

#include <xcb/xfixes.h>

Result<std::unique_ptr<X11ClipboardWatcher>> X11ClipboardWatcher::start(const QByteArray& display,
                                                                        Callback callback) {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open(display);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<X11ClipboardWatcher> watcher(
        new X11ClipboardWatcher(std::move(*connection), std::move(callback)));
    if (!watcher->watch()) {
        return std::unexpected(Error(QStringLiteral(
            "cannot watch the clipboard: the X server lacks XFixes or refused a window")));
    }
    watcher->thread_.start([w = watcher.get()] { w->run(); });
    return watcher;
}

X11ClipboardWatcher::X11ClipboardWatcher(std::unique_ptr<X11Connection> connection,
                                         Callback callback)
    : connection_(std::move(connection)), callback_(std::move(callback)) {}

X11ClipboardWatcher::~X11ClipboardWatcher() {
    thread_.stop();
}

bool X11ClipboardWatcher::watch() {
    if (!thread_.isReady() || !connection_->enableXFixes()) {
        return false;
    }
    const xcb_window_t window = connection_->createWindow(0);
    return window != XCB_NONE &&
           connection_->watchOwnerChanges(window, connection_->atom("CLIPBOARD"));
}

void X11ClipboardWatcher::run() {
    const auto never = X11Connection::Clock::time_point::max();
    while (std::optional<X11Event> event = thread_.nextEvent(*connection_, never)) {
        if (*event && connection_->isOwnerChange(**event)) {
            const auto* notify =
                reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event->get());
            callback_(notify->owner, notify->selection_timestamp,
                      notify->subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER);
        }
    }
}
