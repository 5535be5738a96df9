#pragma once

#include "platform/Pasteboard.h"

#include <QList>
#include <QObject>
#include <mutex>

// The change counts a pasteboard's `changed` reports, in order, collected on whatever
// thread reports them.
class ReportedChanges {
public:
    explicit ReportedChanges(Pasteboard& pasteboard) {
        QObject::connect(
            &pasteboard, &Pasteboard::changed, &context_,
            [this](qint64 count) {
                std::lock_guard lock(mutex_);
                counts_.append(count);
            },
            Qt::DirectConnection);
    }

    QList<qint64> counts() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }

private:
    mutable std::mutex mutex_;
    QList<qint64> counts_;
    // Declared last, so the connection goes before the list it fills.
    QObject context_;
};
