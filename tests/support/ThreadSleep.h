#pragma once

#include <sys/types.h>

// What a thread is doing, as the kernel shows it in /proc: for tests that must know that
// another thread (or process) is waiting, without waiting a fixed time themselves.
namespace ThreadSleep {

// Whether thread `thread` of process `process` is in a timed sleep (nanosleep or
// clock_nanosleep) right now; false when it is not, is gone, or cannot be seen.
bool isSleeping(pid_t process, pid_t thread);

}  // namespace ThreadSleep
