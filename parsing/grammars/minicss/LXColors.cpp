// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXColors.h"

namespace {

// One byte of a packed value as a colour component: byte / 255.
float byteAt(std::uint64_t value, int shift) {
    return float((value >> shift) & 0xFF) / 255.0f;
}

} // namespace

LXColor LXColorFromRGBHex(std::uint64_t value) {
    return LXColor{byteAt(value, 16), byteAt(value, 8), byteAt(value, 0), 1.0f};
}

LXColor LXColorFromRGBAHex(std::uint64_t value) {
    return LXColor{byteAt(value, 24), byteAt(value, 16), byteAt(value, 8), byteAt(value, 0)};
}

LXColor LXColorFromComponents(double red, double green, double blue, double alpha) {
    // NaN alpha compares false both ways and ends up transparent.
    const double heldAlpha = alpha >= 1 ? 1.0 : (alpha > 0 ? alpha : 0.0);
    return LXColor{float(red), float(green), float(blue), float(heldAlpha)};
}
