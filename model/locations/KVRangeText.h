// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QString>

// The property-list text of a character range: "{120, 7}"; no range is "{9223372036854775807, 0}".
QString KVStringFromRange(platform::Range range);

// Reads a range text: the first decimal integer is the location, the second the length (0 when
// missing); a text without integers gives {0, 0}. Numbers saturate instead of overflowing: a
// location at or past the not-found value is not-found with length 0, and a length is cut so that
// the range ends at the not-found value at most. Clamping to a text's length is the caller's.
platform::Range KVRangeFromString(const QString& text);
