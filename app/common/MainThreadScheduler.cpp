#include "app/common/MainThreadScheduler.h"

#include <QCoreApplication>
#include <QTimer>

void MainThreadScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    // Key presses follow each other closely; a coarse timer could let two of them swap.
    QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), std::move(task));
}
