// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMToken.h"
#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GramletAdditions.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks the pieces the tokenizer is built on: tokens, the shared end-of-input token, two free
// helpers and the reader. Tokens are made by hand through one short factory call, so no tokenizer
// takes part. The reader tests read and push back units and compare the offset as they go. The
// end-of-input token is one object used by every test, so a write to it that took effect would
// show up in later ones.
GMTokenPtr token(std::int64_t type, const QString& text, double value = 0) {
    return GMToken::tokenWithTokenTypeStringValueDoubleValue(type, text, value);
}

TEST(GMToken, equalityComparesTypeAndTextOrNumberValue) {
    EXPECT_FALSE(token(GMTokenTypeWord, "Foo")->isEqual(*token(GMTokenTypeWord, "foo")));
    EXPECT_TRUE(token(GMTokenTypeWord, "Foo")->isEqualIgnoringCase(*token(GMTokenTypeWord, "foo")));
    EXPECT_FALSE(token(GMTokenTypeWord, "foo")->isEqual(*token(GMTokenTypeSymbol, "foo")));

    // The texts "1.0" and "1" differ but the value is 1 in both, so number tokens compare by
    // value. The last check turns this round: the same text "1" with the value 2 is not equal.
    const GMTokenPtr one = token(GMTokenTypeNumber, "1.0", 1);
    const GMTokenPtr other = token(GMTokenTypeNumber, "1", 1);
    EXPECT_TRUE(one->isEqual(*other));
    // A hash that took in the text would differ here, and a QHash would then keep both tokens as
    // separate keys.
    EXPECT_EQ(qHash(*one), qHash(*other)) << "equal number tokens must hash alike";
    EXPECT_FALSE(one->isEqual(*token(GMTokenTypeNumber, "1", 2)));
}

TEST(GMToken, endOfInputTokenIsOneSharedUnchangingObject) {
    const GMTokenPtr& eof = GMToken::EOFToken();
    EXPECT_EQ(eof.get(), GMToken::EOFToken().get());
    EXPECT_TRUE(eof->isEOF());
    // Comparing with isEqual cannot find the end of input, as this token is not even equal to
    // itself; isEOF() is the test to use.
    EXPECT_FALSE(eof->isEqual(*eof));
    EXPECT_EQ(eof->tokenType(), GMTokenTypeEOF);
    EXPECT_EQ(eof->stringValue(), QString::fromUtf8("\u00ABEOF\u00BB"));
    EXPECT_EQ(eof->offset(), std::uint64_t(platform::NotFound));

    // Writing into it changes nothing, so tokenizers on several threads can share it.
    eof->setTokenKind(42);
    eof->setOffset(3);
    eof->setLineNumber(7);
    // The kind reads -1, which sets it apart from the 0 of an ordinary new token.
    EXPECT_EQ(eof->tokenKind(), -1);
    EXPECT_EQ(eof->offset(), std::uint64_t(platform::NotFound));
    EXPECT_EQ(eof->lineNumber(), std::uint64_t(platform::NotFound));

    // Each thread writes only its own slot, and both joins come before the comparison, so the
    // array needs no lock.
    const GMToken* seen[2] = {};
    std::thread a([&] { seen[0] = GMTokenEOF::instance().get(); });
    std::thread b([&] { seen[1] = GMTokenEOF::instance().get(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(GMToken, flagsFollowTheTypeAtCreation) {
    const GMTokenPtr q = token(GMTokenTypeQuotedString, "'x'");
    EXPECT_TRUE(q->isQuotedString());
    EXPECT_FALSE(q->isNumber() || q->isSymbol() || q->isWord() || q->isWhitespace() || q->isComment() ||
                 q->isDelimitedString() || q->isURL() || q->isEmail());
    q->setTokenType(GMTokenTypeWord);
    EXPECT_TRUE(q->isQuotedString()) << "setting the type alone leaves the flags";
    EXPECT_EQ(q->offset(), std::uint64_t(platform::NotFound));
    EXPECT_EQ(q->tokenKind(), 0);
}

TEST(GMToken, valueAndDescriptions) {
    const GMTokenPtr n = token(GMTokenTypeNumber, "2.5", 2.5);
    EXPECT_EQ(n->value().typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(n->value().toDouble(), 2.5);
    const GMTokenPtr w = token(GMTokenTypeWord, "abc");
    EXPECT_EQ(w->value().toString(), "abc");
    // value() has already been read once as text. Setting a value replaces that result, while
    // description() below still gives the token's own text.
    w->setValue(QVariant(7));
    EXPECT_EQ(w->value().toInt(), 7) << "the cached value is kept";
    EXPECT_EQ(token(GMTokenTypeWord, "abc")->debugDescription(), QString::fromUtf8("Word \u00ABabc\u00BB"));
    // A type without a printable name appears as "(null)" and does not fail.
    EXPECT_EQ(token(GMTokenTypeInvalid, "x")->debugDescription(), QString::fromUtf8("(null) \u00ABx\u00BB"));
    EXPECT_EQ(w->description(), "abc");
}

TEST(GMToken, unsignedValueSaturates) {
    // The number is clamped to the range of a 64-bit unsigned integer. Casting a negative, too
    // large or NaN double directly would be undefined in C++, so these must be caught before the
    // conversion.
    EXPECT_EQ(token(GMTokenTypeNumber, "", 31)->unsignedIntegerValue(), 31u);
    EXPECT_EQ(token(GMTokenTypeNumber, "", -5)->unsignedIntegerValue(), 0u);
    EXPECT_EQ(token(GMTokenTypeNumber, "", 1e300)->unsignedIntegerValue(), UINT64_MAX);
    EXPECT_EQ(token(GMTokenTypeNumber, "", std::numeric_limits<double>::infinity())->unsignedIntegerValue(),
              UINT64_MAX);
    EXPECT_EQ(token(GMTokenTypeNumber, "", std::nan(""))->unsignedIntegerValue(), 0u);
}

TEST(GramletAdditions, trimmingQuotes) {
    // The first character decides. If it counts as a quote it is dropped, and the last one goes
    // too only if it is the same: "abc' loses its front and keeps the final '. A lone quote stays
    // as it is. An opening bracket is dropped as well, but a digit is not.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"'abc'", "abc"}, {"'abc", "abc"}, {"\"abc'", "abc'"}, {"abc", "abc"}, {"'", "'"},
        {"", ""},         {"(a)", "a)"},   {"1a1", "1a1"},     {"''", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringByTrimmingQuotes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(reversedArray(QList<int>{1, 2, 3}), (QList<int>{3, 2, 1}));
}

TEST(GMReader, readsUnitsAndPushesBack) {
    GMReader empty(QStringLiteral(""));
    EXPECT_EQ(empty.read(), -1);
    EXPECT_EQ(empty.offset(), 0u);
    // Pushing back at the start stops at offset 0; an unsigned offset would otherwise wrap round
    // to a huge number.
    empty.unread();
    EXPECT_EQ(empty.offset(), 0u);

    GMReader r(QString::fromUtf8("ab\U0001F600"));
    EXPECT_EQ(r.length(), 4u) << "a character outside the BMP is two units";
    EXPECT_EQ(r.read(), 'a');
    EXPECT_EQ(r.read(), 'b');
    // Three units are pushed back after only two were read, so the offset is held at 0.
    r.unread(3);
    EXPECT_EQ(r.offset(), 0u);
    // Offset 2 is the first half of the surrogate pair; the halves D83D and DE00 are then read one
    // at a time.
    r.setOffset(2);
    EXPECT_EQ(r.read(), 0xD83D);
    EXPECT_EQ(r.read(), 0xDE00);
    EXPECT_EQ(r.read(), -1);
    EXPECT_EQ(r.offset(), 4u) << "a read at the end does not move";
    // The first two fields, split at spaces, are skipped. In the rest the caret marks the read
    // position, here behind the last unit.
    EXPECT_EQ(r.debugDescription().section(' ', 2), QString::fromUtf8("`ab\U0001F600^`>"));
}

TEST(GMReader, streamModeKeepsBytesForPushingBack) {
    // The buffer works on this array through a pointer, so the array must be declared first and
    // outlive it.
    QByteArray bytes("x\xff");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    GMReader r(&buffer);
    EXPECT_EQ(r.read(), 'x');
    r.unread();
    EXPECT_EQ(r.read(), 'x');
    // The byte 0xff must come back as 255. Passed on as a signed char it would be -1 and look like
    // the end of the input.
    EXPECT_EQ(r.read(), 0xff);
    EXPECT_EQ(r.read(), -1);
}

} // namespace
