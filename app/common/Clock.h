#pragma once

#include <QDateTime>
#include <functional>

// The current time as a controller sees it. The system clock by default; tests hand in a
// function of their own so that texts and timings that depend on "now" are repeatable.
// Cheap to copy; safe to call from any thread when the function is.
class Clock {
public:
    using NowFunction = std::function<QDateTime()>;

    // The system clock, in UTC.
    Clock();
    explicit Clock(NowFunction now);

    QDateTime now() const { return now_(); }

private:
    NowFunction now_;
};
