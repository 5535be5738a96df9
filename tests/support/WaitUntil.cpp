/*
 * Polls a condition until a steady-clock deadline. Each round optionally processes events for up
 * to 10 ms, then sleeps 5 ms.
 */
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool waitChecking(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                  bool runEvents) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the clock, so one that already holds succeeds even with a
    // zero timeout. Once the deadline has passed, the result is false without a further check.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (runEvents) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return waitChecking(condition, timeout, true);
}

bool waitUntilBlocked(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return waitChecking(condition, timeout, false);
}
