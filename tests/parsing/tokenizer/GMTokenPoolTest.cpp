// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMTokenPool.h"
#include "parsing/tokenizer/GMToken.h"
#include "parsing/tokenizer/GMTokenizerState.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Checks that token memory is reused without traces of its former token, that the store of dropped
// blocks stays within its limit, and that it works across threads; the last test covers the
// sharing of common token texts. Dropping the last GMTokenPtr to a token is what hands its block
// back, so the tests use inner scopes and `clear()` to decide when that happens. The block counts
// are read on the thread that does the dropping.
GMTokenPtr word(const QString& text) {
    return GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWord, text, 0);
}

TEST(GMTokenPool, aTokenMadeInMemoryOfADroppedOneStartsAfresh) {
    {
        GMTokenPtr old = word(QStringLiteral("old"));
        old->setOffset(7);
        old->setLineNumber(3);
        old->setTokenKind(99);
        old->setValue(QVariant(42));
    }
    const GMTokenPtr fresh =
        GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeNumber, QStringLiteral("1"), 1);
    EXPECT_EQ(fresh->stringValue(), QStringLiteral("1"));
    EXPECT_TRUE(fresh->isNumber());
    EXPECT_FALSE(fresh->isWord());
    EXPECT_EQ(fresh->offset(), std::uint64_t(platform::NotFound));
    EXPECT_EQ(fresh->lineNumber(), std::uint64_t(platform::NotFound));
    EXPECT_EQ(fresh->tokenKind(), 0);
    EXPECT_EQ(fresh->value(), QVariant(1.0));
    EXPECT_EQ(fresh->copy().get(), fresh.get()) << "a pooled token still shares itself";
}

TEST(GMTokenPool, keepsAtMostItsLimitOfDroppedBlocks) {
    // The exact counts below hold only while dropped blocks are kept.
    if (!GMTokenPool::isPooling())
        GTEST_SKIP() << "the sanitizer build keeps no blocks";
    const std::size_t before = GMTokenPool::keptBlocks();
    {
        std::vector<GMTokenPtr> tokens;
        // 100 more than the limit, so the drop at the end of the scope fills the list whatever it
        // held before, and the surplus is not kept.
        for (std::size_t i = 0; i < GMTokenPool::maxKeptBlocks + 100; ++i)
            tokens.push_back(word(QStringLiteral("w")));
    }
    EXPECT_EQ(GMTokenPool::keptBlocks(), GMTokenPool::maxKeptBlocks);
    {
        // Made again from the kept blocks: the list empties as far as it is drawn on.
        std::vector<GMTokenPtr> tokens;
        for (int i = 0; i < 1000; ++i)
            tokens.push_back(word(QStringLiteral("w")));
        // Read while the 1000 tokens are still alive; their blocks return only when the scope
        // closes.
        EXPECT_EQ(GMTokenPool::keptBlocks(), GMTokenPool::maxKeptBlocks - 1000);
    }
    EXPECT_GE(GMTokenPool::keptBlocks(), before);
}

TEST(GMTokenPool, tokensMadeOnOneThreadCanBeDroppedOnAnother) {
    std::vector<GMTokenPtr> tokens;
    std::thread maker([&tokens] {
        for (int i = 0; i < 5000; ++i)
            tokens.push_back(word(QString::number(i)));
    });
    // Joined before the dropper starts, so the two threads never touch the vector at the same
    // time.
    maker.join();
    std::size_t keptByDropper = 0;
    std::thread dropper([&tokens, &keptByDropper] {
        const std::size_t before = GMTokenPool::keptBlocks();
        tokens.clear();
        // Taken before `again` is made, as that token would draw a block and lower the count. The
        // full 5000 also needs a limit of at least that many.
        keptByDropper = GMTokenPool::keptBlocks() - before;
        // The blocks it now keeps are its own to hand out, and go when the thread ends.
        const GMTokenPtr again = word(QStringLiteral("again"));
        EXPECT_EQ(again->stringValue(), QStringLiteral("again"));
    });
    dropper.join();
    EXPECT_EQ(keptByDropper, GMTokenPool::isPooling() ? 5000u : 0u);
}

TEST(GMTokenizerStateText, commonShortTextsAreSharedAndEveryTextIsKept) {
    // 64 spaces is the longest shared run, alone or after one line break; the rows with 65 lie
    // just past it.
    const QString spaces64(64, u' ');
    const struct {
        QString text;
        bool shared;
    } rows[] = {
        {QStringLiteral("("), true},
        {QStringLiteral("\n"), true},
        {QStringLiteral(" "), true},
        {QStringLiteral("\n    "), true},
        {QStringLiteral("\n") + spaces64, true},
        {spaces64, true},
        {QStringLiteral("\n ") + spaces64, false},
        {spaces64 + u' ', false},
        {QStringLiteral("\n\n"), false},
        {QStringLiteral(" \n"), false},
        {QStringLiteral("\t"), true},
        {QStringLiteral("\t\t"), false},
        {QStringLiteral("ab"), false},
        {QString(QChar(0x00E9)), false},
        {QStringLiteral("\n  x"), false},
    };
    for (const auto& row : rows) {
        const QString first = GMTokenizerState::tokenText(row.text);
        const QString second = GMTokenizerState::tokenText(row.text);
        EXPECT_EQ(first, row.text) << row.text.toStdString();
        EXPECT_FALSE(first.isNull());
        // Equal data pointers mean one shared buffer. Both strings are still alive here, so
        // separate buffers cannot have the same address.
        EXPECT_EQ(first.constData() == second.constData(), row.shared) << row.text.toStdString();
    }
    EXPECT_TRUE(GMTokenizerState::tokenText(QStringView()).isEmpty());
}

} // namespace
