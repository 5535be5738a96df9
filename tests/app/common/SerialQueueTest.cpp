/*
 * Tests SerialQueue. Posted tasks run one at a time, in posting order, on a thread other than the
 * poster's. Destroying a queue still runs what was already posted, and a utility queue's thread
 * runs at a nice value 10 above the process, capped at 19.
 */
#include "app/common/SerialQueue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QList>
#include <atomic>
#include <thread>
#include <utility>

TEST(SerialQueueTest, RunsTasksOneAtATimeInPostingOrderOffTheCallingThread) {
    QList<int> order;
    std::atomic<int> concurrent{0};
    std::atomic<bool> overlapped{false};
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> ranOnCaller{false};
    SerialQueue queue("com.quenmarsh.brimwell.test");
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            // The counter goes above one only if two tasks overlap. The atomics keep the check
            // itself free of races.
            if (++concurrent > 1) {
                overlapped = true;
            }
            ranOnCaller = ranOnCaller || std::this_thread::get_id() == caller;
            order.append(i);
            --concurrent;
        });
    }
    queue.waitUntilIdle();
    ASSERT_EQ(order.size(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ranOnCaller);
}

TEST(SerialQueueTest, DestructionRunsWhatWasAlreadyPosted) {
    std::atomic<int> ran{0};
    {
        // There is no waitUntilIdle here, so the end of this scope alone must run all ten tasks.
        SerialQueue queue("drain");
        for (int i = 0; i < 10; ++i) {
            queue.async([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueueTest, UtilityQueuesRunLoweredAndNormalQueuesAtTheProcessPriority) {
    const int processNice = getpriority(PRIO_PROCESS, 0);
    for (const auto& [priority, expectedNice] :
         {std::pair{SerialQueue::Priority::utility, processNice + 10},
          std::pair{SerialQueue::Priority::normal, processNice}}) {
        std::atomic<int> seen{-100};
        SerialQueue queue("priority", priority);
        // gettid gives the worker thread's own id, so getpriority reads that thread's nice value
        // and not the process's.
        queue.async([&] { seen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
        queue.waitUntilIdle();
        // Nice values stop at 19, so a process already at nice 10 expects 19 and not 20.
        EXPECT_EQ(seen, std::min(expectedNice, 19));
    }
}
