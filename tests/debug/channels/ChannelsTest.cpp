// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/channels/ZRBoundedBuffer.h"
#include "debug/channels/ZRBufferArray.h"
#include "debug/channels/ZRInterpreterSync.h"
#include "debug/channels/ZRSemaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Bound that only catches a hang.
constexpr auto hangBound = 10s;
// How long a call that must block is watched before it is released.
constexpr auto blockWatch = 100ms;

// Runs `call` on its own thread and reports whether it is still waiting after a while.
struct Blocked {
    // A future from std::async waits in its destructor until the call has returned, so whatever
    // the call captures by reference must be declared before the Blocked that uses it.
    std::future<void> done;
    explicit Blocked(std::function<void()> call) : done(std::async(std::launch::async, std::move(call))) {}
    // Waiting does not use up the future, so finishes() can follow on the same object.
    bool stillWaiting() const { return done.wait_for(blockWatch) == std::future_status::timeout; }
    // Once this returns true, the writes made by the call are visible to the test thread, so tests
    // read the captured result after it and not before.
    bool finishes() const { return done.wait_for(hangBound) == std::future_status::ready; }
};

} // namespace

TEST(ZRSemaphore, AttemptTakesOnlyFreePermits) {
    struct Case {
        std::int64_t permits;
        int attempts;
        int taken;
    };
    // Each case tries more often than there are permits, so the last attempt meets an empty
    // semaphore. With 3 permits and 5 attempts, three succeed, two fail, and the count stays at 0
    // instead of going to -2.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{3, 5, 3}}) {
        ZRSemaphore semaphore(c.permits);
        int taken = 0;
        for (int i = 0; i < c.attempts; ++i)
            taken += semaphore.attempt() ? 1 : 0;
        EXPECT_EQ(taken, c.taken) << c.permits;
        EXPECT_EQ(semaphore.value(), 0) << c.permits;
    }
}

TEST(ZRSemaphore, AcquireOnZeroWaitsForRelinquish) {
    ZRSemaphore semaphore(0);
    bool got = false;
    Blocked waiter([&] { got = semaphore.acquire(); });
    EXPECT_TRUE(waiter.stillWaiting());
    semaphore.relinquish();
    ASSERT_TRUE(waiter.finishes());
    EXPECT_TRUE(got);
    EXPECT_EQ(semaphore.value(), 0);
}

TEST(ZRSemaphore, DatedAttemptWithPastAndFutureDates) {
    const auto now = ZRSemaphore::Clock::now();
    struct Case {
        const char* name;
        std::int64_t permits;
        ZRSemaphore::Date date;
        bool taken;
    };
    // The date limits the waiting, not the taking: a free permit is taken even when the date
    // passed a second ago. With the date an hour ahead the permit is free at once, so nothing is
    // waited for.
    const Case cases[] = {
        {"past date, free permit", 1, now - 1s, true},
        {"past date, no permit", 0, now - 1s, false},
        {"near future, no permit", 0, ZRSemaphore::Clock::now() + 30ms, false},
        {"future date, free permit", 1, now + 1h, true},
    };
    for (const Case& c : cases) {
        ZRSemaphore semaphore(c.permits);
        EXPECT_EQ(semaphore.attemptBeforeDate(c.date), c.taken) << c.name;
        EXPECT_EQ(semaphore.value(), 0) << c.name;
    }
}

TEST(ZRSemaphore, DatedAttemptIsAnsweredByARelinquishBeforeTheDate) {
    ZRSemaphore semaphore(0);
    bool got = false;
    // The date lies far beyond hangBound, so a call that finishes in time was woken by the
    // relinquish and not by its date.
    Blocked waiter([&] { got = semaphore.attemptBeforeDate(ZRSemaphore::Clock::now() + 1h); });
    EXPECT_TRUE(waiter.stillWaiting());
    semaphore.relinquish();
    ASSERT_TRUE(waiter.finishes());
    EXPECT_TRUE(got);
}

TEST(ZRSemaphore, CloseReleasesWaitersButKeepsFreePermits) {
    ZRSemaphore semaphore(0);
    // Starts as true so that the false checked below can come from acquire() alone.
    bool got = true;
    Blocked waiter([&] { got = semaphore.acquire(); });
    EXPECT_TRUE(waiter.stillWaiting());
    semaphore.close();
    ASSERT_TRUE(waiter.finishes());
    EXPECT_FALSE(got);
    // A closed semaphore still hands out the permits it holds. The first acquire() takes this one,
    // and the second finds none and returns false instead of waiting.
    semaphore.relinquish();
    EXPECT_TRUE(semaphore.acquire());
    EXPECT_FALSE(semaphore.acquire());
}

TEST(ZRSemaphore, DescriptionNamesClassAddressAndPermits) {
    ZRSemaphore semaphore(2);
    const QString text = semaphore.description();
    EXPECT_EQ(text, QString::asprintf("<ZRSemaphore %p 2>", static_cast<const void*>(&semaphore)));
}

TEST(ZRBufferArray, KeepsOrderOverSeveralTurns) {
    ZRBufferArray<std::string> ring(3);
    std::string out;
    // Filling and emptying three slots three times makes both indexes pass the end of the storage,
    // where a mistake in the wrap would change the order.
    for (int turn = 0; turn < 3; ++turn) {
        for (const char* item : {"A", "B", "C"})
            ring.insert(item);
        for (int i = 0; i < 3; ++i)
            out += ring.extract();
        out += '|';
    }
    EXPECT_EQ(out, "ABC|ABC|ABC|");
    // Interleaved: two in, one out, so the indexes go round out of step.
    ring.insert("1");
    ring.insert("2");
    EXPECT_EQ(ring.extract(), "1");
    ring.insert("3");
    ring.insert("4");
    EXPECT_EQ(ring.extract(), "2");
    EXPECT_EQ(ring.extract(), "3");
    EXPECT_EQ(ring.extract(), "4");
    // By now 13 items have gone in and 13 have come out, so both indexes must meet at the same
    // slot.
    EXPECT_EQ(ring.putIndex(), ring.takeIndex());
}

TEST(ZRBoundedBuffer, OneSlotBlocksAndReleases) {
    enum class Op { SecondPut, TakeOnEmpty };
    for (Op op : {Op::SecondPut, Op::TakeOnEmpty}) {
        ZRBoundedBuffer<int> channel(1);
        if (op == Op::SecondPut) {
            ASSERT_TRUE(channel.put(1)); // returns at once into the empty slot
            bool stored = false;
            Blocked second([&] { stored = channel.put(2); });
            EXPECT_TRUE(second.stillWaiting());
            EXPECT_EQ(channel.take(), 1);
            ASSERT_TRUE(second.finishes());
            EXPECT_TRUE(stored);
            EXPECT_EQ(channel.take(), 2);
        } else {
            std::optional<int> got;
            Blocked taker([&] { got = channel.take(); });
            EXPECT_TRUE(taker.stillWaiting());
            ASSERT_TRUE(channel.put(7));
            ASSERT_TRUE(taker.finishes());
            EXPECT_EQ(got, 7);
        }
        // Both cases take as many items as they put, so the counts are back at their start: one
        // free slot and nothing to take.
        EXPECT_EQ(channel.putPermits().value(), 1);
        EXPECT_EQ(channel.takePermits().value(), 0);
    }
}

TEST(ZRBoundedBuffer, CloseReleasesEveryWaiterAndDrainsWhatIsStored) {
    {
        ZRBoundedBuffer<int> channel(1);
        std::optional<int> got = 0;
        Blocked taker([&] { got = channel.take(); });
        EXPECT_TRUE(taker.stillWaiting());
        channel.close();
        ASSERT_TRUE(taker.finishes());
        EXPECT_FALSE(got.has_value());
    }
    {
        ZRBoundedBuffer<int> channel(1);
        ASSERT_TRUE(channel.put(1));
        bool stored = true;
        Blocked putter([&] { stored = channel.put(2); });
        EXPECT_TRUE(putter.stillWaiting());
        channel.close();
        ASSERT_TRUE(putter.finishes());
        EXPECT_FALSE(stored);
        EXPECT_EQ(channel.take(), 1); // what was stored before the close still comes out
        EXPECT_FALSE(channel.take().has_value());
        // The put is refused because of the close, although the slot is empty again.
        EXPECT_FALSE(channel.put(3));
    }
}

TEST(ZRBoundedBuffer, DatedTakeOnEmptyLeavesCountsUnchanged) {
    ZRBoundedBuffer<int> channel(2);
    EXPECT_FALSE(channel.takeBeforeDate(ZRSemaphore::Clock::now() + 20ms).has_value());
    EXPECT_EQ(channel.putPermits().value(), 2);
    EXPECT_EQ(channel.takePermits().value(), 0);
    // A past date still allows a put that needs no wait. Two puts fill both slots, and the third
    // would have to wait, so it fails.
    EXPECT_TRUE(channel.putBeforeDate(5, ZRSemaphore::Clock::now() - 1s));
    EXPECT_TRUE(channel.putBeforeDate(6, ZRSemaphore::Clock::now() - 1s));
    EXPECT_FALSE(channel.putBeforeDate(7, ZRSemaphore::Clock::now() - 1s)); // full: not stored
    EXPECT_EQ(channel.takeBeforeDate(ZRSemaphore::Clock::now()), 5);
    EXPECT_EQ(channel.take(), 6);
}

TEST(ZRInterpreterSync, PauseAndResumeTravelBetweenThreadsInOrder) {
    ZRInterpreterSync sync;
    std::string seen;
    Blocked child([&] {
        for (int i = 0; i < 3; ++i) {
            sync.pauseWithInfo({QStringLiteral("out%1").arg(i), false, true, std::nullopt});
            const auto resume = sync.awaitResume();
            if (!resume || !resume->resume)
                break;
            seen += resume->input.toStdString();
        }
        // Sets terminated, which ends the loop on the other side, so no resume is awaited after
        // it.
        sync.pauseWithInfo({QString(), true, false, 0});
    });
    std::string outputs;
    while (const auto pause = sync.awaitPause()) {
        if (pause->terminated)
            break;
        outputs += pause->output.toStdString();
        // The input carries the length of all output so far. Each pause adds four characters, so
        // the answers are c4, c8 and c12, and a lost or repeated record would change them.
        sync.resumeWithInfo({true, QStringLiteral("c%1").arg(outputs.size())});
    }
    ASSERT_TRUE(child.finishes());
    EXPECT_EQ(outputs, "out0out1out2");
    EXPECT_EQ(seen, "c4c8c12");
}

TEST(ZRInterpreterSync, RecordsCarryTheirKeys) {
    // A QVariantMap sorts its keys, so the expected list is alphabetical and does not follow the
    // order of the fields.
    const ZRPauseRecord last{QString(), true, false, 768};
    EXPECT_EQ(last.toVariantMap().keys(), (QStringList{QStringLiteral("needsInput"), QStringLiteral("status"),
                                                       QStringLiteral("terminated")}));
    const ZRResumeRecord stop{false, QString()};
    EXPECT_EQ(stop.toVariantMap().keys(), QStringList{QStringLiteral("resume")});
    EXPECT_EQ(ZRResumeRecord({true, QStringLiteral("n\n")}).toVariantMap().value(QStringLiteral("input")),
              QStringLiteral("n\n"));
}
