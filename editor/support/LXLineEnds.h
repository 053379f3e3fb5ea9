// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <cstdint>

// Where a line of source text ends, as the editor, the shell and find in the project all count
// lines: at a line feed, a carriage return (a carriage return and line feed pair is one line
// end) or a paragraph separator, the characters at which the text view starts a new line.
// A line separator (U+2028) and the other Unicode breaks are characters inside a line, as they
// are for Python.

inline bool LXIsLineEnd(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029;
}
// The length of the line end that starts at `index`: 2 for a CR LF pair, 1 for another line
// end, 0 when none starts there.
qsizetype LXLineEndLengthAt(const QString& text, qsizetype index);
// The number of line ends in text[from, to); a CR LF pair counts once (at its line feed).
std::uint64_t LXCountLineEnds(const QString& text, qsizetype from = 0, qsizetype to = -1);
// The line ends in text[from, to), counted as above, and the CR LF pairs among them (a pair
// whose line feed lies there; its carriage return may lie just before `from`). Fast on long
// texts: eight characters at a time where none is a carriage return or a paragraph separator.
struct LXLineEndCount {
    std::uint64_t lineEnds = 0;
    std::uint64_t pairs = 0;
};
LXLineEndCount LXCountLineEndsAndPairs(const QString& text, qsizetype from = 0, qsizetype to = -1);
// The text without line ends at either end.
QString LXTrimmingLineEnds(const QString& text);
