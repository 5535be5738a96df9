/*
 * Stores the function that now() calls; the default reads the system clock in UTC.
 */
#include "app/common/Clock.h"

Clock::Clock() : now_([] { return QDateTime::currentDateTimeUtc(); }) {}

Clock::Clock(NowFunction now) : now_(std::move(now)) {}
