// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXColors.h"

namespace {

// One byte of a packed value; as a colour component it stands for byte / 255.
int byteAt(std::uint64_t value, int shift)
{
    return static_cast<int>((value >> shift) & 0xFF);
}

} // namespace

QColor LXColorFromRGBHex(std::uint64_t value)
{
    return QColor(byteAt(value, 16), byteAt(value, 8), byteAt(value, 0));
}

QColor LXColorFromRGBAHex(std::uint64_t value)
{
    return QColor(byteAt(value, 24), byteAt(value, 16), byteAt(value, 8), byteAt(value, 0));
}

QColor LXColorFromComponents(double red, double green, double blue, double alpha)
{
    // NaN alpha compares false both ways and ends up transparent.
    const double heldAlpha = alpha >= 1 ? 1.0 : (alpha > 0 ? alpha : 0.0);
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(heldAlpha));
}
