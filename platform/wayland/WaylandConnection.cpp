/*
 * Connects to a compositor, records its announced globals, and runs a dispatch thread that polls
 * the display socket, an eventfd used to wake it, and descriptors registered as watches. Other
 * threads queue closures under `mutex_` through `post` or `run` and write to the eventfd. Each
 * loop round reads and dispatches events, runs queued tasks, then serves watches by readiness or
 * deadline. `running_`, `alive_` and `loopEnded_` are shared under the mutex and decide whether
 * work is still accepted. `start` follows `connect`'s round trip, and `stop` joins the thread
 * before the watches are dropped.
 */
#include "platform/wayland/WaylandConnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Announced globals kept per connection; a compositor announces a few dozen.
constexpr qsizetype kMaxGlobals = 1024;

}  // namespace

Result<std::unique_ptr<WaylandConnection>> WaylandConnection::connect(const QByteArray& socket) {
    // An empty socket passes null, which makes libwayland take the socket from $WAYLAND_DISPLAY;
    // the error message names that variable's value for the same case.
    wl_display* display = wl_display_connect(socket.isEmpty() ? nullptr : socket.constData());
    if (!display) {
        return std::unexpected(Error(
            QStringLiteral("cannot connect to the Wayland compositor %1")
                .arg(
                    QString::fromLocal8Bit(socket.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : socket)),
            ErrorDomain::system, errno));
    }
    // A non-blocking counter: every write adds one and a single read in `dispatchOnce` resets it,
    // so several posts between rounds cost one wake-up.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        wl_display_disconnect(display);
        return std::unexpected(
            Error(QStringLiteral("cannot create an event descriptor"), ErrorDomain::system, errno));
    }
    // From here on the destructor owns the display and the eventfd, so the failure path below
    // needs no manual cleanup.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display, wakeFd));
    // Static so the listener outlives every registry that points at it.
    static const wl_registry_listener listener = {
        .global = &WaylandConnection::onGlobal,
        .global_remove = &WaylandConnection::onGlobalRemove};
    connection->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(connection->registry_, &listener, connection.get());
    // One round trip makes the compositor send its full global list, which `onGlobal` records
    // before `connect` returns; on failure the connection is dropped and its destructor
    // disconnects.
    if (!connection->roundTrip()) {
        return std::unexpected(Error(QStringLiteral("the Wayland compositor did not answer")));
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, int wakeFd)
    : display_(display), wakeFd_(wakeFd) {}

WaylandConnection::~WaylandConnection() {
    // Joins the thread first, so nothing dispatches while the registry and the display are torn
    // down.
    stop();
    if (registry_) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
    close(wakeFd_);
}

void WaylandConnection::onGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                                 uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    // Globals past the cap are dropped silently, so `global` and `bind` cannot find them.
    if (self->globals_.size() < kMaxGlobals) {
        self->globals_.append({QByteArray(interface), name, version});
    }
}

void WaylandConnection::onGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandConnection*>(data);
    self->globals_.removeIf([name](const Global& global) { return global.name == name; });
}

std::optional<WaylandConnection::Global> WaylandConnection::global(const char* interface) const {
    for (const Global& global : globals_) {
        // The first match in announcement order wins, so with several seats the earliest announced
        // one is used.
        if (global.interface == interface) {
            return global;
        }
    }
    return std::nullopt;
}

void* WaylandConnection::bind(const wl_interface* interface, uint32_t maxVersion,
                              uint32_t* boundVersion) {
    const std::optional<Global> found = global(interface->name);
    if (!found) {
        return nullptr;
    }
    // The smallest of what the compositor announced, what the caller accepts and what the client
    // header knows; e.g. announced 3, max 2, header 1 binds version 1.
    const uint32_t version = std::min({found->version, maxVersion, uint32_t(interface->version)});
    if (boundVersion) {
        *boundVersion = version;
    }
    return wl_registry_bind(registry_, found->name, interface, version);
}

bool WaylandConnection::roundTrip() {
    // A negative result means the display failed; marking it dead makes later `post` and `run`
    // refuse work.
    const bool ok = wl_display_roundtrip(display_) >= 0;
    if (!ok) {
        std::lock_guard lock(mutex_);
        alive_ = false;
    }
    return ok;
}

void WaylandConnection::start() {
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        // Cleared so that `run` after a restart does not see the end of an earlier loop.
        loopEnded_ = false;
    }
    thread_ = std::thread([this] { loop(); });
}

void WaylandConnection::stop() {
    // Never started or already stopped: returns without calling any watch handler.
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    const uint64_t one = 1;
    // Wakes the poll so the loop sees `running_` false at the start of its next round; a failed
    // write is ignored.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    thread_.join();
    // Every watch learns that it ends, so that it can let go of its descriptor.
    for (const Watch& watch : std::exchange(watches_, {})) {
        watch.handler(0);
    }
}

void WaylandConnection::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // Before `start`, after `stop` or once the connection broke, the task is dropped without
        // running.
        if (!running_ || !alive_) {
            return;
        }
        tasks_.append(std::move(task));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

bool WaylandConnection::run(const std::function<void()>& task) {
    // Not started, or already on the dispatch thread: running inline avoids waiting on a loop that
    // could not answer until this call returns.
    if (!thread_.joinable() || std::this_thread::get_id() == threadId_) {
        task();
        return isAlive();
    }
    auto finished = std::make_shared<bool>(false);
    {
        std::lock_guard lock(mutex_);
        // `loopEnded_` covers the time after the loop stopped on a broken display but before
        // `stop` cleared `running_`, when nothing would run the task.
        if (!running_ || !alive_ || loopEnded_) {
            return false;
        }
        // Captures `task` by reference; this holds because the call blocks until the task ran or
        // the loop ended.
        tasks_.append([this, &task, finished] {
            task();
            // The flag is set under the mutex so the waiter cannot miss the notification between
            // its check and its sleep.
            std::lock_guard lock(mutex_);
            *finished = true;
            done_.notify_all();
        });
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    std::unique_lock lock(mutex_);
    // Waits for the loop itself to end rather than for a flag, so that `task`, which refers
    // to the caller's function, is never run after this returns.
    done_.wait(lock, [&] { return *finished || loopEnded_; });
    // False when the loop ended first; `loop` cleared the queue, so the task never runs.
    return *finished;
}

void WaylandConnection::watch(int fd, short events, Clock::time_point deadline,
                              WatchHandler handler) {
    // Takes effect at the next poll, since `dispatchOnce` rebuilds its descriptor list each round;
    // watching one descriptor twice gives two entries.
    watches_.append({fd, events, deadline, std::move(handler)});
}

bool WaylandConnection::isAlive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

void WaylandConnection::loop() {
    // Stored for `run`, which compares against it from other threads, hence the atomic.
    threadId_ = std::this_thread::get_id();
    // A peer that closes its end of a transfer early must cost an EPIPE, not the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Each round returns false on stop or breakage; afterwards queued tasks are discarded and
    // waiting `run` callers are released through `loopEnded_`.
    while (dispatchOnce()) {
    }
    std::lock_guard lock(mutex_);
    tasks_.clear();
    loopEnded_ = true;
    done_.notify_all();
}

// One round of the loop: flush, wait for the socket, the wake-up descriptor or a watch,
// then read and dispatch events, run posted tasks and serve watches. False when the loop
// must end.
bool WaylandConnection::dispatchOnce() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return false;
        }
    }
    // prepare_read fails while events are already queued, so those are dispatched first; only then
    // can the socket be polled without leaving events unhandled.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            std::lock_guard lock(mutex_);
            alive_ = false;
            return false;
        }
    }
    // A flush that could not send everything (EAGAIN) makes the poll also wait for the socket to
    // be writable, so the rest goes out next round.
    const bool flushPending = wl_display_flush(display_) < 0 && errno == EAGAIN;
    // Index 0 is the display socket and 1 the eventfd; watches follow from index 2 in `watches_`
    // order, which `serviceWatches` relies on.
    QList<pollfd> fds{
        {wl_display_get_fd(display_), short(POLLIN | (flushPending ? POLLOUT : 0)), 0},
        {wakeFd_, POLLIN, 0}};
    for (const Watch& watch : watches_) {
        fds.append({watch.fd, watch.events, 0});
    }
    const int ready = poll(fds.data(), nfds_t(fds.size()), pollTimeout(Clock::now()));
    // An interrupted poll is not fatal; any other error ends the loop after cancelling the
    // prepared read.
    if (ready < 0 && errno != EINTR) {
        wl_display_cancel_read(display_);
        std::lock_guard lock(mutex_);
        alive_ = false;
        return false;
    }
    // Every successful prepare_read is paired with exactly one read_events or cancel_read.
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        wl_display_read_events(display_);
    } else {
        wl_display_cancel_read(display_);
    }
    // POLLERR or POLLHUP without POLLIN means nothing more can arrive; with POLLIN the remaining
    // bytes are read and dispatched first.
    const bool broken = wl_display_dispatch_pending(display_) < 0 ||
                        (fds[0].revents & (POLLERR | POLLHUP) && !(fds[0].revents & POLLIN));
    if (broken || wl_display_get_error(display_) != 0) {
        std::lock_guard lock(mutex_);
        alive_ = false;
        return false;
    }
    // Tasks run after this round's events were dispatched, so they see the state those events set.
    if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = read(wakeFd_, &count, sizeof count);
        runTasks();
    }
    QList<short> revents;
    for (qsizetype i = 2; i < fds.size(); ++i) {
        revents.append(fds[i].revents);
    }
    serviceWatches(revents, Clock::now());
    return true;
}

void WaylandConnection::runTasks() {
    QList<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
    }
    for (const std::function<void()>& task : tasks) {
        task();
    }
    wl_display_flush(display_);
}

// Calls the handler of every watch that woke or whose deadline passed; watches added by a
// handler wait for the next round.
void WaylandConnection::serviceWatches(const QList<short>& revents, Clock::time_point now) {
    QList<Watch> current;
    current.swap(watches_);
    for (qsizetype i = 0; i < current.size(); ++i) {
        Watch& watch = current[i];
        // Watches that tasks added this round have no poll result and count as not woken; only
        // their deadline can end them here.
        const short woke = i < revents.size() ? revents[i] : short(0);
        bool keep = true;
        if (woke != 0) {
            keep = watch.handler(woke);
        } else if (now >= watch.deadline) {
            // On expiry the handler's return value is ignored; the watch always ends.
            watch.handler(0);
            keep = false;
        }
        if (keep) {
            // Kept watches land after any a handler added, so the order may change; harmless
            // because the poll list is rebuilt from `watches_` each round.
            watches_.append(std::move(watch));
        }
    }
    wl_display_flush(display_);
}

int WaylandConnection::pollTimeout(Clock::time_point now) const {
    if (watches_.isEmpty()) {
        // Without watches the poll blocks until the socket or the eventfd is ready.
        return -1;
    }
    Clock::time_point nearest = watches_.front().deadline;
    for (const Watch& watch : watches_) {
        nearest = std::min(nearest, watch.deadline);
    }
    // Rounded up so a deadline 0.3 ms away waits 1 ms instead of spinning at 0; passed deadlines
    // give 0, and a deadline 90 s away polls 60000 ms, then recomputes.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - now).count();
    return int(std::clamp<int64_t>(wait, 0, 60000));
}
