// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <cstdint>

// A colour as a stylesheet gives it: red, green, blue and alpha as fractions of full, plain
// values that need no graphics library, so a program that only reads themes (the command-line
// highlighter) loads none; the editor turns them into its own colours. Red, green and blue may
// lie outside 0..1 (an extended-range colour); alpha is always within it.
struct LXColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;

    // Red, green and blue held to 0..1 and packed as 0xRRGGBB, each byte rounded.
    std::uint32_t rgb() const {
        const auto byte = [](float component) {
            return std::uint32_t(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
        };
        return byte(red) << 16 | byte(green) << 8 | byte(blue);
    }

    friend bool operator==(const LXColor&, const LXColor&) = default;
};

Q_DECLARE_METATYPE(LXColor)
