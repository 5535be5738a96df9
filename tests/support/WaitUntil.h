#pragma once

#include <chrono>
#include <functional>

// Runs the calling thread's event loop until `condition` holds; false when `timeout` passed
// first. The condition is checked between rounds of events, every few milliseconds.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The same without running the event loop: the calling thread stays as busy as a main
// thread that is drawing or blocked elsewhere.
bool waitUntilBlocked(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
