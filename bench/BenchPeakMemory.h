#pragma once

// Peak resident memory that one call adds to the process, for benchmarks that report
// memory beside time. Linux only: resets the kernel's high-water mark before the call and
// reads it after. Freed memory is handed back to the system first and large blocks are
// always mapped on their own, so what earlier work left behind does not hide the peak.
#include <malloc.h>
#include <QByteArray>
#include <QFile>

namespace BenchPeakMemory {

// A "Vm...:" line of /proc/self/status, in KiB; 0 when it cannot be read.
inline qint64 statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// MiB by which the peak resident size rose above the resident size at the call's start.
template <typename Call>
double growthMiB(Call&& call) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");  // resets VmHWM to the current resident size
        clearRefs.close();
    }
    const qint64 before = statusKiB("VmRSS:");
    call();
    return double(statusKiB("VmHWM:") - before) / 1024;
}

}  // namespace BenchPeakMemory
