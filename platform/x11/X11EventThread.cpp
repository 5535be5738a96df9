/*
 * Runs one event loop on its own thread and ends it through an eventfd. `stop` writes to the
 * eventfd, and `nextEvent` passes that descriptor to `waitForEvent` as its wake descriptor. The
 * eventfd is non-blocking, so the read in `nextEvent` fails at once when no stop is pending and
 * does not stall the loop.
 */
#include "platform/x11/X11EventThread.h"

#include <sys/eventfd.h>
#include <unistd.h>

X11EventThread::X11EventThread() : stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

X11EventThread::~X11EventThread() {
    stop();
    if (stopFd_ != -1) {
        ::close(stopFd_);
    }
}

void X11EventThread::start(std::function<void()> loop) {
    thread_ = std::thread(std::move(loop));
}

void X11EventThread::stop() {
    if (!thread_.joinable()) {
        return;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    thread_.join();
}

std::optional<X11Event> X11EventThread::nextEvent(X11Connection& connection,
                                                  X11Connection::Clock::time_point deadline) {
    X11Event event = connection.waitForEvent(deadline, stopFd_);
    if (event) {
        return event;
    }
    uint64_t count = 0;
    // A successful read consumes the stop count, so it means `stop` was called; otherwise the null
    // event means the deadline passed.
    if (::read(stopFd_, &count, sizeof count) > 0 || connection.hasError()) {
        return std::nullopt;
    }
    return X11Event();
}
