// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

// Checks that a SerialQueue runs its jobs one after another on a single thread of its own, and
// that destroying it first finishes the jobs already handed in. The vectors need no lock: only the
// queue's thread writes them, and the test reads them after the queue is gone.
TEST(SerialQueue, RunsJobsInOrderOnOneNamedThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<QString> names;
    {
        SerialQueue queue(QStringLiteral("EXECUTE-THREAD"));
        for (int i = 0; i < 50; ++i) {
            queue.async([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
                names.push_back(SerialQueue::currentName());
            });
        }
    } // destruction runs what was handed in
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(threads[i], threads[0]);
        EXPECT_EQ(names[i], QStringLiteral("EXECUTE-THREAD"));
    }
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_TRUE(SerialQueue::currentName().isEmpty());
}

TEST(SerialQueue, SyncWaitsAndRunsInlineOnItsOwnThread) {
    SerialQueue queue(QStringLiteral("CONTROL-THREAD"));
    int value = 0;
    queue.async([&] { value = 1; });
    // Runs behind the earlier async job and returns only when done: 0 becomes 1, then 10. Run out
    // of order, the result would be 1.
    queue.sync([&] { value *= 10; });
    EXPECT_EQ(value, 10);
    bool nested = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { nested = true; }); // no deadlock on its own thread
    });
    EXPECT_TRUE(nested);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, AJobMayDestroyItsOwnQueue) {
    // The extra shared_ptr keeps the holder alive inside the job while the job empties it, so
    // reset() destroys the queue and not the pointer being reset.
    auto queue =
        std::make_shared<std::unique_ptr<SerialQueue>>(std::make_unique<SerialQueue>(QStringLiteral("Q")));
    std::atomic<bool> done = false;
    (*queue)->async([queue, &done] {
        queue->reset();
        done = true;
    });
    // Polls for at most about ten seconds, so a queue that deadlocks on itself fails the test and
    // does not hang here.
    for (int i = 0; i < 1000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(done.load());
}
