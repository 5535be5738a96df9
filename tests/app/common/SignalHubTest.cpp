/*
 * Checks that SignalHub::postHistoryDidChange, called from a plain std::thread, reaches a
 * main-thread receiver as a queued call. Nothing runs before the main thread processes events, and
 * then exactly one delivery arrives on the application's thread.
 */
#include "app/common/SignalHub.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <thread>

TEST(SignalHubTest, PostsFromAWorkerArriveQueuedOnTheMainThread) {
    QThread* deliveredOn = nullptr;
    int deliveries = 0;
    QObject receiver;
    QObject::connect(&SignalHub::instance(), &SignalHub::historyDidChange, &receiver, [&] {
        deliveredOn = QThread::currentThread();
        ++deliveries;
    });
    std::thread worker([] { SignalHub::postHistoryDidChange(); });
    worker.join();
    EXPECT_EQ(deliveries, 0) << "a worker's post must not run main-thread receivers directly";
    // Events are processed for up to five seconds, so a slow delivery does not fail the test.
    QDeadlineTimer deadline(5000);
    while (deliveries == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
