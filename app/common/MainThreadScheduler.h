#pragma once

#include <chrono>
#include <functional>

// Runs tasks later on the main thread's event loop. Controllers that act after a delay
// take one, so that tests can see what is scheduled, with which delay and in which order,
// and run it when they choose.
class MainThreadScheduler {
public:
    virtual ~MainThreadScheduler() = default;

    // Runs `task` on the main thread `delay` from now. A scheduled task cannot be
    // cancelled; it runs even when whoever scheduled it is gone.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> task);
};
