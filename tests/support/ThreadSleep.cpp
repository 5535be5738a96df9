#include "support/ThreadSleep.h"

#include <sys/syscall.h>
#include <QFile>
#include <QString>

namespace ThreadSleep {

bool isSleeping(pid_t process, pid_t thread) {
    // The file starts with the number of the system call the thread is blocked in, or
    // "running" while it runs.
    QFile call(QStringLiteral("/proc/%1/task/%2/syscall").arg(process).arg(thread));
    if (!call.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool isNumber = false;
    const long number = call.readLine().split(' ').value(0).trimmed().toLong(&isNumber);
    return isNumber && (number == SYS_nanosleep || number == SYS_clock_nanosleep);
}

}  // namespace ThreadSleep
