#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A named serial queue: one worker thread that runs the posted tasks one at a time, in
// posting order. Destroying the queue runs the tasks already posted, then stops the thread.
class SerialQueue {
public:
    enum class Priority {
        utility,  // lowered: background work that must never compete with the interface
        normal,   // the process's own: work that must keep up with the outside world
    };

    explicit SerialQueue(QString label, Priority priority = Priority::utility);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues `task`; returns at once.
    void async(std::function<void()> task);

    // Blocks until every task posted before this call has run. For tests and tools; never
    // call it from a task of the same queue.
    void waitUntilIdle();

private:
    void run();

    QString label_;
    Priority priority_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;  // a task is executing
    bool stopping_ = false;
    std::thread thread_;
};
