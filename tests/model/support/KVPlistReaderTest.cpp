// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/support/KVPlistReader.h"

#include "tests/model/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks how a property-list reader answers typed questions about a dictionary, and how the read
// scope around it counts the values it refuses. One dictionary of mixed kinds serves both tests.
// An absent key and a value of the wrong kind both give nothing, but only the second counts as a
// problem. Scopes nest, and the outermost one writes a single log line when it ends.
const QVariantMap kMixed = {
    {QStringLiteral("s"), QStringLiteral("text")},
    {QStringLiteral("i"), QVariant::fromValue(qint64(-7))},
    {QStringLiteral("u"), QVariant::fromValue(qint64(12))},
    {QStringLiteral("r"), 3.75},
    {QStringLiteral("big"), 1e30},
    {QStringLiteral("b"), true},
    {QStringLiteral("a"), QVariantList{1, 2}},
    {QStringLiteral("d"), QVariantMap{{QStringLiteral("k"), 1}}},
};

} // namespace

TEST(KVPlistReader, AnswersValuesOfTheRightKindAndNothingForAbsentOrWrongKinds) {
    KVPlistReadScope scope(QStringLiteral("test"));
    const KVPlistReader reader(kMixed, "Test");
    EXPECT_EQ(reader.string(QStringLiteral("s")), QStringLiteral("text"));
    EXPECT_EQ(reader.string(QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(reader.string(QStringLiteral("absent")), std::nullopt);
    EXPECT_TRUE(reader.stringOrNull(QStringLiteral("a")).isNull());

    EXPECT_EQ(reader.integer(QStringLiteral("i")), -7);
    // The fraction is cut off: 3.75 gives 3.
    EXPECT_EQ(reader.integer(QStringLiteral("r")), 3);
    // 1e30 is beyond 64 bits and is held at the largest value.
    EXPECT_EQ(reader.integer(QStringLiteral("big")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reader.integer(QStringLiteral("b")), 1);
    EXPECT_EQ(reader.integer(QStringLiteral("s")), std::nullopt);

    EXPECT_EQ(reader.unsignedInteger(QStringLiteral("u")), 12u);
    // -7 is refused rather than wrapped round to a huge unsigned number.
    EXPECT_EQ(reader.unsignedInteger(QStringLiteral("i")), std::nullopt);

    EXPECT_EQ(reader.boolean(QStringLiteral("b")), true);
    // Numbers pass as booleans; 12 is not zero, so it is true.
    EXPECT_EQ(reader.boolean(QStringLiteral("u")), true);
    EXPECT_EQ(reader.boolean(QStringLiteral("s")), std::nullopt);

    EXPECT_EQ(reader.array(QStringLiteral("a"))->size(), 2);
    EXPECT_EQ(reader.array(QStringLiteral("d")), std::nullopt);
    EXPECT_EQ(reader.dictionary(QStringLiteral("d"))->value(QStringLiteral("k")), 1);
    // The seventh refusal, after "i" and "a" as strings, "s" as integer, "i" as unsigned, "s" as
    // boolean and "d" as array.
    EXPECT_EQ(reader.dictionary(QStringLiteral("a")), std::nullopt);

    // Wrong kinds were counted, absent keys were not.
    EXPECT_EQ(KVPlistReadScope::problemCount(), 7);
}

TEST(KVPlistReader, OneReadOfManyBadValuesLogsOneLineAtTheEndOfTheOutermostScope) {
    LogCapture log;
    {
        KVPlistReadScope file(QStringLiteral("Demo.korvane"));
        {
            KVPlistReadScope nested(QStringLiteral("nested"));
            const KVPlistReader reader(kMixed, "Test");
            (void)reader.string(QStringLiteral("i"));
            (void)reader.array(QStringLiteral("s"));
        }
        // The nested scope has ended with two problems but must stay silent, leaving them to the
        // outer one.
        EXPECT_TRUE(log.lines().isEmpty());
        const KVPlistReader reader(kMixed, "Test");
        (void)reader.dictionary(QStringLiteral("s"));
    }
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("Demo.korvane")));
    // Two from the nested scope and one from the outer, under the outer scope's name.
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("ignored 3 unusable value(s)")));
}
