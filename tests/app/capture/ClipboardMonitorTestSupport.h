#pragma once

#include "app/common/CaptureLog.h"
#include "app/common/SignalHub.h"

#include <gtest/gtest.h>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <mutex>

namespace CaptureTesting {

// Everything the monitor tells the world while this object lives: its trace lines (with
// the time stamp cut off), its system-log messages ("debug: ..." or "critical: ..."), and
// the historyDidChange notifications, counted as they are posted from any thread.
class MonitorOutput {
public:
    MonitorOutput() : wasTracing_(CaptureLog::enabled()) {
        CaptureLog::setEnabled(true);
        // The monitor's debug-level messages are off unless the user turns them on.
        QLoggingCategory::setFilterRules(QStringLiteral("brimwell.monitor.debug=true"));
        testing::internal::CaptureStderr();
        active_ = this;
        previousHandler_ = qInstallMessageHandler(&MonitorOutput::handle);
        QObject::connect(
            &SignalHub::instance(), &SignalHub::historyDidChange, &receiver_,
            [this] { ++notifications_; }, Qt::DirectConnection);
    }

    ~MonitorOutput() {
        qInstallMessageHandler(previousHandler_);
        QLoggingCategory::setFilterRules(QString());
        active_ = nullptr;
        testing::internal::GetCapturedStderr();
        CaptureLog::setEnabled(wasTracing_);
    }

    MonitorOutput(const MonitorOutput&) = delete;
    MonitorOutput& operator=(const MonitorOutput&) = delete;

    // The trace lines written since the last call.
    QStringList takeTrace() {
        const QString written = QString::fromStdString(testing::internal::GetCapturedStderr());
        testing::internal::CaptureStderr();
        QStringList lines;
        for (const QString& line : written.split(u'\n', Qt::SkipEmptyParts)) {
            // "[HH:mm:ss.zzz] " comes first on every trace line.
            if (line.size() >= 15 && line.startsWith(u'[') && line.at(13) == u']') {
                lines << line.mid(15);
            }
        }
        return lines;
    }

    // The system-log messages written since the last call.
    QStringList takeSystemLog() {
        std::lock_guard lock(mutex_);
        return std::exchange(systemLog_, {});
    }

    int notifications() const { return notifications_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (active_ && context.category && QByteArray(context.category) == "brimwell.monitor") {
            std::lock_guard lock(active_->mutex_);
            const char* level = type == QtDebugMsg      ? "debug: "
                                : type == QtCriticalMsg ? "critical: "
                                                        : "other: ";
            active_->systemLog_ << QString::fromLatin1(level) + text;
            return;
        }
        if (active_ && active_->previousHandler_) {
            active_->previousHandler_(type, context, text);
        }
    }

    static inline MonitorOutput* active_ = nullptr;
    bool wasTracing_;
    QtMessageHandler previousHandler_ = nullptr;
    QObject receiver_;
    std::atomic<int> notifications_{0};
    std::mutex mutex_;
    QStringList systemLog_;
};

}  // namespace CaptureTesting
