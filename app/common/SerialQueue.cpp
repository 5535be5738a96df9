/*
 * Runs posted tasks one by one on a single worker thread. `async` appends to `tasks_` and wakes
 * the worker. `run` pops and runs tasks, raising `idle_` whenever it leaves the queue empty, which
 * is what `waitUntilIdle` waits for. The destructor sets `stopping_` and joins, but the worker
 * exits only once `tasks_` is empty. All shared fields are read and written under `mutex_`.
 */
#include "app/common/SerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kUtilityNice = 10;

void setPriorityAndName(const QString& label, SerialQueue::Priority priority) {
    if (priority == SerialQueue::Priority::utility) {
        // On Linux, a thread id given to PRIO_PROCESS lowers only this worker thread, not the
        // whole process.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kUtilityNice);
    }
    // Thread names are limited to 15 bytes; keep the distinctive end of the label.
    pthread_setname_np(pthread_self(), label.right(15).toUtf8().constData());
}

}  // namespace

SerialQueue::SerialQueue(QString label, Priority priority)
    : label_(std::move(label)), priority_(priority) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot check its predicate and then miss this wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void SerialQueue::run() {
    setPriorityAndName(label_, priority_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return;  // stopping, and everything posted has run
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        // Unlocked while the task runs, so a task or another thread can call `async` without
        // blocking.
        lock.unlock();
        task();
        lock.lock();
        running_ = false;
        // Idle only when nothing is left, so a task that posts more keeps `waitUntilIdle` blocked.
        if (tasks_.empty()) {
            idle_.notify_all();
        }
    }
}
