// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXColor.h"

#include <cstdint>

// A colour from a packed 0xRRGGBB value, alpha 1; bits above the lowest 24 are ignored.
LXColor LXColorFromRGBHex(std::uint64_t value);

// A colour from a packed 0xRRGGBBAA value; bits above the lowest 32 are ignored.
LXColor LXColorFromRGBAHex(std::uint64_t value);

// A colour from components in 0..1 as a stylesheet writes them. Red, green and blue outside
// that range are kept (an extended-range colour); alpha is held to 0..1, since a colour
// cannot be more or less than opaque or transparent.
LXColor LXColorFromComponents(double red, double green, double blue, double alpha);
