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

// The match as the hit's preview shows it (its first line's part, for a match over lines).
QStringView matchOf(const KVFileLocation& hit);

// Where the hit `hit` is in `text`, the text of its file now: its own range while that still
// holds the match the preview shows, else the match in the preview's line nearest to where it
// was (text typed above it moved it), else none (a not-found range: the line itself was edited,
// so the match the row shows is no longer in the text).
platform::Range rangeInText(QStringView text, const KVFileLocation& hit);

} // namespace KVFindPreview
