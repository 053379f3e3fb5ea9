// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QtGlobal>

#include <optional>

// How one edit of a text renumbers its lines. The edit replaced old lines firstLine ..
// firstLine + removedLineEnds (1-based) with new lines firstLine .. firstLine + addedLineEnds.
// Lines above are untouched, lines below move by addedLineEnds - removedLineEnds. Of the
// replaced lines, the first keeps its number while some of its text before the edit remains
// (headKept), the last becomes the last new line while some of its text after the edit remains
// (tailKept), and a line of which nothing remains is gone when the edit took a line end with it
// (otherwise it is the same line, its text replaced).
struct LXLineChange {
    quint64 firstLine = 1;
    quint64 removedLineEnds = 0;
    quint64 addedLineEnds = 0;
    bool headKept = true;
    bool tailKept = true;

    // The new number of old line `line`; none when the edit removed the line.
    std::optional<quint64> newLineNumber(quint64 line) const {
        const quint64 last = firstLine + removedLineEnds;
        if (line < firstLine)
            return line;
        if (line > last)
            return line + addedLineEnds - removedLineEnds;
        if (line == firstLine && headKept)
            return firstLine;
        if (line == last && tailKept)
            return firstLine + addedLineEnds;
        if (removedLineEnds == 0)
            return firstLine;
        return std::nullopt;
    }
    // Whether no line moves or goes.
    bool isIdentity() const { return removedLineEnds == 0 && addedLineEnds == 0; }
};
