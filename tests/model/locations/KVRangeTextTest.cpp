// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/locations/KVRangeText.h"

#include <gtest/gtest.h>

namespace {
constexpr quint64 kNotFound = quint64(platform::NotFound);
}

TEST(KVRangeText, WritesBracedDecimalPairs) {
    EXPECT_EQ(KVStringFromRange({120, 7}), QStringLiteral("{120, 7}"));
    EXPECT_EQ(KVStringFromRange(platform::Range()), QStringLiteral("{9223372036854775807, 0}"));
}

TEST(KVRangeText, ReadsTheFirstTwoIntegersWithSaturation) {
    struct Case {
        const char* text;
        quint64 location;
        quint64 length;
    };
    const Case cases[] = {
        {"{120, 7}", 120, 7},
        {"{9223372036854775807, 0}", kNotFound, 0},
        {"{5}", 5, 0},
        {"", 0, 0},
        {"no numbers", 0, 0},
        {"x3y4z5", 3, 4},
        {"{-3, 2}", 3, 2},
        // At or past not-found (also beyond 64 bits) is not-found, never a larger location.
        {"{9223372036854775808, 4}", kNotFound, 0},
        {"{99999999999999999999999999, 4}", kNotFound, 0},
        // A length never carries the range past not-found.
        {"{10, 99999999999999999999999999}", 10, kNotFound - 10},
        {"{10, 9223372036854775800}", 10, kNotFound - 10},
    };
    for (const Case& c : cases) {
        const platform::Range range = KVRangeFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(range.location, c.location) << c.text;
        EXPECT_EQ(range.length, c.length) << c.text;
    }
}
