#pragma once

#include "platform/x11/X11Connection.h"

#include <functional>
#include <optional>
#include <thread>

// A thread of its own for a loop over one connection's events, and the signal that ends
// it: `stop` wakes the loop wherever it waits in `nextEvent` and joins the thread.
class X11EventThread {
public:
    // Makes the stop signal (an eventfd); `isReady` tells whether the system gave one.
    X11EventThread();
    // Stops the thread as `stop` does.
    ~X11EventThread();

    X11EventThread(const X11EventThread&) = delete;
    X11EventThread& operator=(const X11EventThread&) = delete;

    // Whether the stop signal exists; `start` needs it.
    bool isReady() const { return stopFd_ != -1; }

    // Runs `loop` on the thread. Called at most once, and only when `isReady`.
    void start(std::function<void()> loop);

    // Asks the loop to end and waits for the thread to finish; nothing to do when it never
    // started or has been stopped already. Called from outside the thread.
    void stop();

    // For the loop: the next event on `connection` that arrives before `deadline`, a null
    // event when the deadline passed first, and nothing once the loop must end: `stop` was
    // asked or the connection failed.
    std::optional<X11Event> nextEvent(X11Connection& connection,
                                      X11Connection::Clock::time_point deadline);

private:
    int stopFd_ = -1;
    std::thread thread_;
};
