#include "app/common/CaptureLog.h"

#include "core/FileDescriptor.h"
#include "core/PrintableText.h"

#include <unistd.h>
#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <ctime>

// Debug-level messages stay off unless the user turns them on (QT_LOGGING_RULES), as a
// system log keeps debug messages out of its default view; errors always get through.
Q_LOGGING_CATEGORY(monitorLog, "brimwell.monitor", QtInfoMsg)

namespace CaptureLog {

void setEnabled(bool on) {
    detail::enabled.store(on, std::memory_order_relaxed);
}

bool requestedByEnvironment() {
    return qgetenv("PASTEHOLD_LOG") == "debug";
}

QByteArray formatLine(qint64 msecsSinceEpoch, const QString& message) {
    // localtime_r rather than QDateTime formatting: no locale, safe on any thread.
    const time_t seconds = time_t(msecsSinceEpoch / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char stamp[24];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min,
                  local.tm_sec, int(msecsSinceEpoch % 1000));
    QByteArray line(stamp);
    // Titles, atom and file names come from other programs: none of them may end the line
    // or forge another one.
    line.append(PrintableText::escaped(message).toUtf8());
    line.append('\n');
    return line;
}

QString quotedList(const QStringList& items) {
    QStringList quoted;
    for (QString item : items) {
        item.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + item + u'"';
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

void detail::writeLine(const QString& message) {
    const QByteArray line = formatLine(QDateTime::currentMSecsSinceEpoch(), message);
    // One write call keeps the line whole; a short write (a full pipe) finishes the rest.
    // A trace line that cannot be written has nowhere else to go.
    (void)FileDescriptor::writeAll(STDERR_FILENO, line);
}

}  // namespace CaptureLog
