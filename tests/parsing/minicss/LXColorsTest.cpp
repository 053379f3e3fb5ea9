// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXColors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Components {
    double red, green, blue, alpha;
};

void expectComponents(const LXColor& colour, Components expected) {
    EXPECT_NEAR(colour.red, expected.red, 1e-4);
    EXPECT_NEAR(colour.green, expected.green, 1e-4);
    EXPECT_NEAR(colour.blue, expected.blue, 1e-4);
    EXPECT_NEAR(colour.alpha, expected.alpha, 1e-4);
}

} // namespace

TEST(LXColors, PackedValuesGiveTheirBytesOver255) {
    const struct {
        bool withAlpha;
        std::uint64_t value;
        Components expected;
    } rows[] = {
        {false, 0xff0000, {1, 0, 0, 1}},
        {false, 0x0080ff, {0, 128 / 255.0, 1, 1}},
        {false, 0xabc, {0, 0x0a / 255.0, 0xbc / 255.0, 1}},
        // Bits above the colour are ignored.
        {false, 0x12ff0000ull, {1, 0, 0, 1}},
        {false, UINT64_MAX, {1, 1, 1, 1}},
        {true, 0xff000080, {1, 0, 0, 128 / 255.0}},
        {true, 0x00000000, {0, 0, 0, 0}},
        {true, 0x1122334455ull, {0x22 / 255.0, 0x33 / 255.0, 0x44 / 255.0, 0x55 / 255.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const LXColor colour = row.withAlpha ? LXColorFromRGBAHex(row.value) : LXColorFromRGBHex(row.value);
        expectComponents(colour, row.expected);
        // The bytes come back as they were written.
        EXPECT_EQ(colour.rgb(), std::uint32_t(row.withAlpha ? row.value >> 8 : row.value) & 0xFFFFFF);
    }
}

TEST(LXColors, ComponentsBeyondTheUnitRangeAreKeptButAlphaIsHeld) {
    const LXColor bright = LXColorFromComponents(2.0, 0.5, 0, 0.5);
    expectComponents(bright, {2.0, 0.5, 0, 0.5});
    // As bytes, each component is held to the unit range and rounded.
    EXPECT_EQ(bright.rgb(), 0xFF8000u);
    // An alpha written as a byte would otherwise make no colour at all.
    expectComponents(LXColorFromComponents(0, 0, 0, 128), {0, 0, 0, 1});
    expectComponents(LXColorFromComponents(0, 0, 0, -1), {0, 0, 0, 0});
}
