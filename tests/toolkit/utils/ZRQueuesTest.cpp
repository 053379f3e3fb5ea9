// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/ZRUtilities.h"

#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace std::chrono;

// Exercises the helpers that post a callable to the main queue or a global queue, with an optional
// delay in seconds and an optional context object. The tests post lambdas that write to captured
// locals, then spin the event loop through qWaitFor, for at most 10 seconds, until a flag or count
// shows that they ran. The captures are references, so a test has to outwait its tasks before its
// locals go out of scope.
TEST(ZRQueuesTest, AZeroDelayTaskRunsOnlyAfterTheCallerReturnsToTheLoop)
{
    bool ran = false;
    ZRRunOnMainQueueAfter([&] { ran = true; }, 0);
    EXPECT_FALSE(ran);
    bool ranNext = false;
    ZRRunOnMainQueue([&] { ranNext = true; });
    EXPECT_FALSE(ranNext);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran && ranNext; }, 10000));
}

TEST(ZRQueuesTest, ADelayedTaskRunsNoEarlierThanItsDelay)
{
    const auto start = steady_clock::now();
    std::optional<steady_clock::time_point> ranAt;
    ZRRunOnMainQueueAfter([&] { ranAt = steady_clock::now(); }, 0.15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranAt.has_value(); }, 10000));
    EXPECT_GE(duration_cast<nanoseconds>(*ranAt - start).count(), 150'000'000);
}

TEST(ZRQueuesTest, ATaskPostedFromASerialQueueRunsLaterOnTheMainThread)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<bool> ran = false;
    std::atomic<bool> onMain = false;
    std::atomic<long long> elapsed = 0;
    {
        platform::SerialQueue queue(QStringLiteral("CONTROL-THREAD"));
        queue.async([&] {
            const auto postedAt = steady_clock::now();
            // postedAt is captured by value because the outer lambda has returned by the time the
            // delayed task runs.
            ZRRunOnMainQueueAfter(
                [&, postedAt] {
                    onMain = QThread::currentThread() == mainThread;
                    elapsed = duration_cast<nanoseconds>(steady_clock::now() - postedAt).count();
                    // Set last, so that once the waiting thread sees it, onMain and elapsed
                    // already hold their values.
                    ran = true;
                },
                0.15);
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 10000));
    EXPECT_TRUE(onMain.load());
    EXPECT_GE(elapsed.load(), 150'000'000);
}

TEST(ZRQueuesTest, ATaskWhoseContextDiedIsDropped)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    bool witness = false;
    ZRRunOnMainQueueAfter([&] { ran = true; }, 0, context.get());
    ZRRunOnMainQueue([&] { ran = true; }, context.get());
    // Due 0.05 s later than the two context-bound tasks, so when it has run they have had their
    // chance.
    ZRRunOnMainQueueAfter([&] { witness = true; }, 0.05);
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return witness; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(ZRQueuesTest, GlobalQueueTasksRunOffTheMainThread)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<int> offMain = 0;
    // The comparison adds 1 or 0, so a task that ran on the main thread would keep the count below
    // 2 and time the wait out.
    ZRRunOnGlobalQueue([&] { offMain += QThread::currentThread() != mainThread; });
    ZRRunOnGlobalQueueAfter([&] { offMain += QThread::currentThread() != mainThread; }, 0.01);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offMain.load() == 2; }, 10000));
}
