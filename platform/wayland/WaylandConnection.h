#pragma once

#include "core/Error.h"

#include <wayland-client.h>
#include <QByteArray>
#include <QList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// One connection to a Wayland compositor, whose events are dispatched on a thread of its
// own once `start` was called. The protocol objects of a connection are touched only by that
// thread after `start` (before it, by the thread that connected): other threads hand it work
// through `post` and `run`. The thread never blocks: besides the compositor's socket it
// waits only on the file descriptors it was asked to watch.
class WaylandConnection {
public:
    using Clock = std::chrono::steady_clock;

    // A global the compositor announced.
    struct Global {
        QByteArray interface;
        uint32_t name = 0;
        uint32_t version = 0;
    };

    // Called with the events that woke a watched descriptor, or with 0 when its deadline
    // passed first; returns whether to go on watching it.
    using WatchHandler = std::function<bool(short revents)>;

    // Connects to `socket` (empty: $WAYLAND_DISPLAY) and learns the globals in one round trip.
    // Fails when no compositor answers.
    static Result<std::unique_ptr<WaylandConnection>> connect(const QByteArray& socket = {});
    // Stops the thread, drops every watch, then disconnects. Protocol objects must have been
    // destroyed by their owners (on the thread, or after `stop`).
    ~WaylandConnection();

    wl_display* display() const { return display_; }

    // The first global offering `interface`; none when the compositor has no such global.
    std::optional<Global> global(const char* interface) const;

    // Binds the first global offering `interface` at the lower of its version and
    // `maxVersion`; null when there is none. Before `start`, or on the thread.
    void* bind(const wl_interface* interface, uint32_t maxVersion,
               uint32_t* boundVersion = nullptr);

    // Waits for the compositor to have handled every request made so far and dispatches the
    // events that answer them. Before `start` only; false when the connection broke.
    bool roundTrip();

    // Begins dispatching on the connection's own thread.
    void start();
    // Ends the thread and every watch (each handler is called with 0); the connection's
    // objects may then be destroyed by the caller.
    void stop();

    // Runs `task` on the thread soon, and returns at once.
    void post(std::function<void()> task);
    // Runs `task` on the thread (at once when called there) and waits for it. False, with
    // `task` not run, when the connection is broken or stopped.
    bool run(const std::function<void()>& task);

    // Watches `fd` for `events` on the thread until `handler` returns false or `deadline`
    // passes. The descriptor stays the caller's. On the thread only.
    void watch(int fd, short events, Clock::time_point deadline, WatchHandler handler);

    // False once the compositor closed the connection or a protocol error broke it.
    bool isAlive() const;

private:
    struct Watch {
        int fd = -1;
        short events = 0;
        Clock::time_point deadline;
        WatchHandler handler;
    };

    WaylandConnection(wl_display* display, int wakeFd);
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    void loop();
    bool dispatchOnce();
    void runTasks();
    void serviceWatches(const QList<short>& revents, Clock::time_point now);
    int pollTimeout(Clock::time_point now) const;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    int wakeFd_ = -1;
    QList<Global> globals_;
    QList<Watch> watches_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    QList<std::function<void()>> tasks_;
    bool running_ = false;
    bool alive_ = true;
    bool loopEnded_ = false;
};
