#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <atomic>
#include <concepts>
#include <type_traits>

// The system log of the pasteboard monitor ("brimwell.monitor"): failures to record and
// the reasons copies were skipped, written whatever the trace says.
Q_DECLARE_LOGGING_CATEGORY(monitorLog)

// The app's switchable trace: one line per decision on standard error,
// "[HH:mm:ss.zzz] message" in local time, so that a run from a terminal shows every
// pasteboard change being read, skipped or stored. Off unless asked for
// (PASTEHOLD_LOG=debug or "--log-level debug"). Thread-safe: each line goes out in one
// write, so lines from different threads never mix within a line.
namespace CaptureLog {

namespace detail {
inline std::atomic<bool> enabled{false};
// Formats `message` as one trace line and writes it to standard error.
void writeLine(const QString& message);
}  // namespace detail

// Whether `debug` writes anything. Set once at start-up, before other threads start.
inline bool enabled() {
    return detail::enabled.load(std::memory_order_relaxed);
}
void setEnabled(bool on);

// Whether the environment asks for the trace: PASTEHOLD_LOG is exactly "debug".
bool requestedByEnvironment();

// "[" + the local time of `msecsSinceEpoch` as HH:mm:ss.zzz + "] " + `message` + "\n", with
// the control characters of `message` escaped (PrintableText), so it is always one line.
QByteArray formatLine(qint64 msecsSinceEpoch, const QString& message);

// `items` as the trace writes lists: ["a", "b"], each quoted, with '"' and '\' escaped by a
// backslash.
QString quotedList(const QStringList& items);

// Traces the message that `message()` builds. When the trace is off this costs one flag
// test: `message` is never called.
template <typename MessageBuilder>
requires std::convertible_to<std::invoke_result_t<MessageBuilder>, QString>
void debug(MessageBuilder&& message) {
    if (enabled()) {
        detail::writeLine(message());
    }
}

}  // namespace CaptureLog
