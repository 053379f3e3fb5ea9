// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"

#include <QStringView>

// The one-line preview of a hit as the results list shows it: "  12: the line", the match marked.
namespace KVFindPreview {

// The decimal digits of a number.
int decimalDigits(quint64 value);

// The preview of a hit: the whole lines `lines` that the match touches (line ends included), the
// match at [matchStart, matchStart + matchLength) of them, with the leading whitespace and line
// ends left out and the line number in front, right-aligned in `fieldWidth` digits.
KVPreviewText make(QStringView lines, qsizetype matchStart, qsizetype matchLength, quint64 lineNumber,
                   int fieldWidth);

} // namespace KVFindPreview
