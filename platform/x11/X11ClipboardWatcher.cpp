#include "platform/x11/X11ClipboardWatcher.h"

#include <sys/eventfd.h>
#include <unistd.h>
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
    watcher->thread_ = std::thread([w = watcher.get()] { w->run(); });
    return watcher;
}

X11ClipboardWatcher::X11ClipboardWatcher(std::unique_ptr<X11Connection> connection,
                                         Callback callback)
    : connection_(std::move(connection)), callback_(std::move(callback)) {}

X11ClipboardWatcher::~X11ClipboardWatcher() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ != -1) {
        ::close(stopFd_);
    }
}

bool X11ClipboardWatcher::watch() {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ == -1 || !connection_->enableXFixes()) {
        return false;
    }
    const xcb_window_t window = connection_->createWindow(0);
    if (window == XCB_NONE) {
        return false;
    }
    xcb_connection_t* c = connection_->handle();
    const xcb_void_cookie_t cookie = xcb_xfixes_select_selection_input_checked(
        c, window, connection_->atom("CLIPBOARD"),
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Checked, so that the selection is watched before `start` returns.
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::free(error);
        return false;
    }
    return true;
}

void X11ClipboardWatcher::run() {
    const uint8_t selectionNotify = connection_->xfixesFirstEvent() + XCB_XFIXES_SELECTION_NOTIFY;
    for (;;) {
        X11Event event =
            connection_->waitForEvent(X11Connection::Clock::time_point::max(), stopFd_);
        if (!event) {
            uint64_t count = 0;
            if (::read(stopFd_, &count, sizeof count) > 0 || connection_->hasError()) {
                return;
            }
            continue;
        }
        if ((event->response_type & 0x7f) == selectionNotify) {
            const auto* notify =
                reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
            callback_(notify->owner, notify->selection_timestamp);
        }
    }
}
