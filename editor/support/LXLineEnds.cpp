// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXLineEnds.h"

qsizetype LXLineEndLengthAt(const QString& text, qsizetype index)
{
    if (index < 0 || index >= text.size() || !LXIsLineEnd(text.at(index)))
        return 0;
    return text.at(index) == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n' ? 2 : 1;
}

std::uint64_t LXCountLineEnds(const QString& text, qsizetype from, qsizetype to)
{
    if (to < 0 || to > text.size())
        to = text.size();
    std::uint64_t count = 0;
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = d[i];
        if (c > u'\r' && c != 0x2029)
            continue; // most characters, in one test
        if (c == u'\r' && i + 1 < text.size() && d[i + 1] == u'\n')
            continue; // counted at the line feed
        if (LXIsLineEnd(QChar(c)))
            ++count;
    }
    return count;
}

QString LXTrimmingLineEnds(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && LXIsLineEnd(text.at(from)))
        ++from;
    while (to > from && LXIsLineEnd(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}
