// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace platform;

namespace {

// Checks how jobs reach the main thread: after the caller returns, not before their delay, in
// order, and not at all once cancelled or once their target is gone. The tests run on the main
// thread, so a posted job can only run while QTRY_VERIFY_WITH_TIMEOUT spins the event loop. That
// is why flags are checked right after posting and again after the wait. To show that a job did
// not run, a later sentinel job is awaited first. The timeouts are generous limits for slow
// machines, not expected times.
struct Outcome {
    bool ran = false;
    bool onMainThread = false;
    qint64 elapsedNs = 0;
};

} // namespace

TEST(MainQueue, ZeroDelayJobRunsAfterTheCallReturns) {
    bool ran = false;
    runOnMainQueueAfter(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    QTRY_VERIFY_WITH_TIMEOUT(ran, 10000);

    bool ranNext = false;
    runOnMainQueue([&] { ranNext = true; });
    EXPECT_FALSE(ranNext);
    QTRY_VERIFY_WITH_TIMEOUT(ranNext, 10000);
}

TEST(MainQueue, DelayedJobNeverRunsEarly) {
    Outcome outcome;
    QElapsedTimer clock;
    // Started before the job is posted, so the measured time can't come out shorter than the real
    // delay.
    clock.start();
    runOnMainQueueAfter(0.15, [&] {
        outcome.ran = true;
        outcome.elapsedNs = clock.nsecsElapsed();
    });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.ran, 10000);
    EXPECT_GE(outcome.elapsedNs, 150'000'000);
}

TEST(MainQueue, JobPostedFromSerialQueueRunsOnMainThreadNoEarlier) {
    // Shared ownership, copied into both lambdas, keeps the result and the clock alive for jobs
    // that run on another thread or a later turn.
    auto outcome = std::make_shared<Outcome>();
    auto clock = std::make_shared<QElapsedTimer>();
    QThread* mainThread = QCoreApplication::instance()->thread();
    SerialQueue queue(QStringLiteral("CONTROL-THREAD"));
    queue.async([=] {
        // The clock starts on the serial queue just before posting, so time spent waiting for that
        // queue does not count towards the 0.15 seconds.
        clock->start();
        runOnMainQueueAfter(0.15, [=] {
            outcome->ran = true;
            outcome->onMainThread = QThread::currentThread() == mainThread;
            outcome->elapsedNs = clock->nsecsElapsed();
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(outcome->ran, 10000);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_GE(outcome->elapsedNs, 150'000'000);
}

TEST(MainQueue, JobsOfOneDelayRunInOrder) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        runOnMainQueueAfter(0, [&order, i] { order.push_back(i); });
    QTRY_VERIFY_WITH_TIMEOUT(order.size() == 5, 10000);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MainQueue, ContextJobIsDroppedWhenContextDies) {
    bool ran = false;
    bool sentinel = false;
    auto context = std::make_unique<QObject>();
    runOnMainQueueAfter(0.01, context.get(), [&] { ran = true; });
    // Due 0.04 seconds after the dropped job, so once this has run the other would have had its
    // turn.
    runOnMainQueueAfter(0.05, [&] { sentinel = true; });
    context.reset();
    QTRY_VERIFY_WITH_TIMEOUT(sentinel, 10000);
    EXPECT_FALSE(ran);

    QObject living;
    bool ranLiving = false;
    runOnMainQueueAfter(0, &living, [&] { ranLiving = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ranLiving, 10000);
}

TEST(MainQueue, CancellableJobsCanBeCancelledOneByOneOrPerTarget) {
    QObject target;
    int runs = 0;
    MainQueueJob first = runOnMainQueueAfterCancellable(0, &target, [&] { ++runs; });
    // The jobs add 1, 10 and 100, so the total names the ones that ran: 10 means only the second
    // did.
    MainQueueJob second = runOnMainQueueAfterCancellable(0, &target, [&] { runs += 10; });
    // Far in the future, so that however late this thread looks, only the cancel decides.
    MainQueueJob third = runOnMainQueueAfterCancellable(3600, &target, [&] { runs += 100; });
    EXPECT_EQ(pendingMainQueueJobs(&target), 3);
    first.cancel();
    EXPECT_FALSE(first.isPending());
    EXPECT_TRUE(second.isPending());
    EXPECT_EQ(pendingMainQueueJobs(&target), 2);
    // A job stops being pending once it has run as well as when it is cancelled, so this waits for
    // the second to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!second.isPending(), 10000);
    EXPECT_EQ(runs, 10);
    cancelMainQueueJobs(&target);
    EXPECT_FALSE(third.isPending());
    bool sentinel = false;
    runOnMainQueueAfter(0.05, [&] { sentinel = true; });
    QTRY_VERIFY_WITH_TIMEOUT(sentinel, 10000);
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(pendingMainQueueJobs(&target), 0);
}

TEST(MainQueue, CancellableJobOfDestroyedTargetDoesNotRun) {
    bool ran = false;
    bool sentinel = false;
    auto target = std::make_unique<QObject>();
    MainQueueJob job = runOnMainQueueAfterCancellable(0, target.get(), [&] { ran = true; });
    // Destroying the target is enough to end the job; the handle outlives it and must report that
    // nothing is pending.
    target.reset();
    EXPECT_FALSE(job.isPending());
    runOnMainQueueAfter(0.02, [&] { sentinel = true; });
    QTRY_VERIFY_WITH_TIMEOUT(sentinel, 10000);
    EXPECT_FALSE(ran);
}

TEST(MainQueue, GlobalQueueRunsOffTheMainThread) {
    std::atomic<bool> ran = false;
    std::atomic<bool> offMain = false;
    QThread* mainThread = QThread::currentThread();
    runOnGlobalQueue([&] {
        // Stored before "ran", so the main thread can't see the job as finished and still read the
        // old value here.
        offMain = QThread::currentThread() != mainThread;
        ran = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 10000);
    EXPECT_TRUE(offMain.load());

    std::atomic<bool> ranLater = false;
    runOnGlobalQueueAfter(0.01, [&] { ranLater = QThread::currentThread() != mainThread; });
    QTRY_VERIFY_WITH_TIMEOUT(ranLater.load(), 10000);
}

TEST(MainQueue, DelaysRoundUpToWholeMilliseconds) {
    struct Case {
        double seconds;
        int ms;
    };
    // Rounding up keeps a job from running early: 0.0001 s is 0.1 ms and becomes 1, 0.1501 s is
    // 150.1 ms and becomes 151, while 0.15 s stays at 150. Negative delays become 0 and huge ones
    // stop at INT_MAX.
    const Case cases[] = {{0, 0},        {-1, 0},    {0.0001, 1},    {0.15, 150},
                          {0.1501, 151}, {0.8, 800}, {1e12, INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(delayMilliseconds(c.seconds), c.ms) << c.seconds;
    // NaN compares false with everything, so it can slip past range checks; it has to count as no
    // delay.
    EXPECT_EQ(delayMilliseconds(std::nan("")), 0);
}
