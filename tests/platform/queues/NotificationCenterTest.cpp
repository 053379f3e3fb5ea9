// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/NotificationCenter.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace platform;

namespace {
// Checks which observers a post reaches, on which thread they run, and what ends a registration.
// Each test uses its own NotificationCenter, so counts do not leak between tests. Delivery happens
// inside post(), which lets the tests read the counters straight after it without an event loop.
// An ObserverToken keeps its registration alive, so the tokens are held in variables even where
// nothing else uses them.
const QString kName = QStringLiteral("KVTestDidHappenNotification");
const QString kOther = QStringLiteral("KVOtherDidHappenNotification");
} // namespace

TEST(NotificationCenter, DeliversByNameAndSender) {
    NotificationCenter center;
    QObject a;
    QObject b;
    struct Case {
        const char* what;
        QString name;
        QObject* object;
        int expected; // of the four posts below
    };
    // An empty name or a null sender matches anything. Of the four posts, kName comes from a, b
    // and nobody, and kOther from a: so kName alone gets 3, sender a alone gets 2, and both
    // together get 1.
    const Case cases[] = {
        {"name and sender", kName, &a, 1},
        {"name, any sender", kName, nullptr, 3},
        {"any name, sender", QString(), &a, 2},
        {"anything", QString(), nullptr, 4},
    };
    for (const Case& c : cases) {
        int count = 0;
        // The token ends with each turn of the loop, so the previous case's observer is gone
        // before the next one counts.
        ObserverToken token = center.addObserver(c.name, c.object, [&](const Notification&) { ++count; });
        center.post(kName, &a);
        center.post(kName, &b);
        center.post(kName);
        center.post(kOther, &a);
        EXPECT_EQ(count, c.expected) << c.what;
    }
}

TEST(NotificationCenter, CarriesUserInfoAndRunsOnThePostingThread) {
    NotificationCenter center;
    QObject sender;
    Notification seen;
    std::thread::id thread;
    ObserverToken token = center.addObserver(kName, nullptr, [&](const Notification& n) {
        // Copies the notification, since the reference is only good during the call. The other
        // thread writes here without a lock, and join() below makes the reads that follow well
        // ordered.
        seen = n;
        thread = std::this_thread::get_id();
    });
    std::thread poster([&] { center.post(kName, &sender, {{QStringLiteral("window"), 7}}); });
    // Read before join(), because a joined std::thread no longer reports the id it had.
    const std::thread::id posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(seen.name, kName);
    EXPECT_EQ(seen.object, &sender);
    EXPECT_EQ(seen.userInfo.value(QStringLiteral("window")).toInt(), 7);
    EXPECT_EQ(thread, posterId);
}

TEST(NotificationCenter, RegistrationsEndWithTokenOrContext) {
    NotificationCenter center;
    int count = 0;
    {
        ObserverToken token = center.addObserver(kName, nullptr, [&](const Notification&) { ++count; });
        center.post(kName);
        // Moving hands the registration over without ending it: the next post still counts, and
        // leaving the block ends it. The total of 2 covers the posts before and after the move,
        // not the one outside.
        ObserverToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        EXPECT_TRUE(moved.isActive());
        center.post(kName);
    }
    center.post(kName);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(center.observerCount(), 0);

    int contextCount = 0;
    auto context = std::make_unique<QObject>();
    ObserverToken token =
        center.addObserver(kName, nullptr, context.get(), [&](const Notification&) { ++contextCount; });
    center.post(kName);
    // The context's death ends the registration although the token is still held.
    context.reset();
    center.post(kName);
    EXPECT_EQ(contextCount, 1);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, ObserversOfADeadSenderHearNothingFromItsSuccessor) {
    NotificationCenter center;
    int count = 0;
    auto sender = std::make_unique<QObject>();
    ObserverToken token = center.addObserver(kName, sender.get(), [&](const Notification&) { ++count; });
    QObject* oldAddress = sender.get();
    sender.reset();
    center.post(kName, oldAddress); // a new object could now live at this address
    EXPECT_EQ(count, 0);
}

TEST(NotificationCenter, HandlersMayRemoveObserversDuringDelivery) {
    NotificationCenter center;
    int second = 0;
    // Declared before the first observer, whose handler refers to it, and filled in afterwards.
    ObserverToken secondToken;
    ObserverToken first =
        center.addObserver(kName, nullptr, [&](const Notification&) { secondToken.reset(); });
    secondToken = center.addObserver(kName, nullptr, [&](const Notification&) { ++second; });
    // The first observer removes the second while this post is being delivered, and the second
    // must then be skipped even though it was registered when the post began.
    center.post(kName);
    EXPECT_EQ(second, 0);

    int reposted = 0;
    ObserverToken chain = center.addObserver(kOther, nullptr, [&](const Notification&) {
        // Posts again from inside a handler, so delivery has to allow re-entry. The handler runs
        // at counts 1, 2 and 3, and the third does not post.
        if (++reposted < 3)
            center.post(kOther);
    });
    center.post(kOther);
    EXPECT_EQ(reposted, 3);
}
