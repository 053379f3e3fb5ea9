// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/interpreter/ZRRunLoopThread.h"
#include "tests/harness/MainQueueTurns.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>

namespace {

// Drives a worker thread through its whole life: refusing work before it starts, running queued
// pieces in order, handing answers to the main thread, and leaving after a stop. Each test owns
// one thread and passes it lambdas that write to the test's locals. performAsync queues a piece
// and returns, while performSync also waits for its own, so a synchronous piece doubles as a
// barrier behind the queued ones. Completions travel through the main queue, so the test has to
// turn the event loop before it sees one.
QString osThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QString::fromUtf8(name);
}

TEST(ZRRunLoopThread, RunsWorkInOrderOnItsOwnNamedThread) {
    ZRRunLoopThread thread(QStringLiteral("COMPLETION"));
    EXPECT_EQ(thread.threadName(), QStringLiteral("COMPLETION-THREAD"));
    thread.start();

    QStringList seen;
    QString name;
    bool onThread = false;
    for (int i = 0; i < 3; ++i)
        thread.performAsync([&seen, i](std::optional<platform::Error>&) {
            seen.append(QString::number(i));
            return QVariant();
        });
    // Runs behind the three queued pieces and returns only when done, so the plain locals they
    // write can be read below without a lock.
    thread.performSync([&] {
        name = osThreadName();
        onThread = thread.isCurrent();
        seen.append(QStringLiteral("sync"));
    });
    EXPECT_EQ(seen, (QStringList{"0", "1", "2", "sync"}));
    // The system keeps 15 bytes of a thread's name.
    EXPECT_EQ(name, QStringLiteral("COMPLETION-THRE"));
    EXPECT_TRUE(onThread);
    EXPECT_FALSE(thread.isCurrent());
}

TEST(ZRRunLoopThread, CompletionRunsOnTheMainThreadWithTheAnswerAndError) {
    ZRRunLoopThread thread(QStringLiteral("WORK"));
    thread.start();
    QVariant answer;
    std::optional<platform::Error> error;
    bool onMain = false;
    thread.performAsyncCompletion(
        [](std::optional<platform::Error>& slot) {
            slot = platform::Error();
            slot->code = 7;
            return QVariant(42);
        },
        [&](const QVariant& a, const std::optional<platform::Error>& e) {
            answer = a;
            error = e;
            onMain = QThread::currentThread() == qApp->thread();
        });
    // The completion needs the main event loop, which this test occupies; the macro keeps turning
    // it. A default QVariant is invalid and QVariant(42) is valid, so validity marks the arrival.
    QTRY_VERIFY_WITH_TIMEOUT(answer.isValid(), 10000);
    EXPECT_EQ(answer.toInt(), 42);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 7);
    EXPECT_TRUE(onMain);
}

TEST(ZRRunLoopThread, CompletionIsDroppedWhenItsContextHasGone) {
    ZRRunLoopThread thread(QStringLiteral("WORK"));
    thread.start();
    auto context = std::make_unique<QObject>();
    bool ran = false;
    bool workDone = false;
    thread.performAsyncCompletion(
        [&](std::optional<platform::Error>&) {
            workDone = true;
            return QVariant();
        },
        [&](const QVariant&, const std::optional<platform::Error>&) { ran = true; }, context.get());
    // An empty piece as a barrier: the work has finished when it returns, yet the main loop has
    // not turned, so the completion is still pending when its context is destroyed.
    thread.performSync([] {});
    EXPECT_TRUE(workDone);
    context.reset();
    // The answer was handed to the main queue before the work above returned.
    waitPastMainQueueJobsDueWithin(0);
    EXPECT_FALSE(ran);
}

TEST(ZRRunLoopThread, StopLeavesAfterTheNextWorkAndLaterWorkNeverBlocks) {
    ZRRunLoopThread thread(QStringLiteral("WORK"));
    thread.start();
    thread.stop();
    EXPECT_TRUE(thread.flag());
    EXPECT_TRUE(thread.isRunning()); // parked until work comes

    int runs = 0;
    // Wakes the parked thread. The piece still runs although a stop was asked for, and the thread
    // leaves after it.
    thread.performSync([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!thread.isRunning(), 10000);
    EXPECT_FALSE(thread.flag());

    // The thread has left: nothing runs, and nobody waits for it.
    thread.performSync([&] { ++runs; });
    thread.performAsync([&](std::optional<platform::Error>&) {
        ++runs;
        return QVariant();
    });
    EXPECT_EQ(runs, 1);
}

TEST(ZRRunLoopThread, WorkNotRunBeforeStartIsRefused) {
    ZRRunLoopThread thread(QStringLiteral("WORK"));
    bool ran = false;
    thread.performSync([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(ZRRunLoopThread, WaitingCallerIsReleasedWhenTheThreadLeavesFirst) {
    ZRRunLoopThread thread(QStringLiteral("WORK"));
    thread.start();
    std::atomic<bool> release = false;
    thread.stop();
    // The first piece holds the thread while a second caller waits behind it; the thread then
    // leaves because of the stop, and the second caller must come back without its work run.
    thread.performAsync([&](std::optional<platform::Error>&) {
        // Keeps the thread busy until the test has had time to line up the second caller.
        while (!release)
            QThread::msleep(1);
        return QVariant();
    });
    std::atomic<bool> secondRan = false;
    std::atomic<bool> secondReturned = false;
    std::thread caller([&] {
        thread.performSync([&] { secondRan = true; });
        secondReturned = true;
    });
    // Gives the second caller time to queue its piece. Should it come later still, the outcome is
    // the same, since a thread that has left refuses work.
    QTest::qWait(20);
    release = true;
    // Would hang here if the thread left without releasing its waiting caller.
    caller.join();
    EXPECT_TRUE(secondReturned);
    EXPECT_FALSE(secondRan);
}

} // namespace
