// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXLineEnds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

qsizetype LXLineEndLengthAt(const QString& text, qsizetype index) {
    if (index < 0 || index >= text.size() || !LXIsLineEnd(text.at(index)))
        return 0;
    // Asked at the line feed of a pair this gives 1, so a walk over the text must step by the
    // returned length: in "a\r\nb" index 1 gives 2, index 2 gives 1.
    return text.at(index) == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n' ? 2 : 1;
}

std::uint64_t LXCountLineEnds(const QString& text, qsizetype from, qsizetype to) {
    return LXCountLineEndsAndPairs(text, from, to).lineEnds;
}

LXLineEndCount LXCountLineEndsAndPairs(const QString& text, qsizetype from, qsizetype to) {
    if (to < 0 || to > text.size())
        to = text.size();
    LXLineEndCount count;
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    // The look-ahead past a carriage return is bounded by the whole text, not by `to`: in "a\r\nb"
    // the range [0, 2) counts 0 and [2, 4) counts 1, so adjoining ranges add up.
    const qsizetype n = text.size();
    qsizetype i = from;
    while (i < to) {
#if defined(__SSE2__)
        const __m128i lineFeed = _mm_set1_epi16('\n');
        const __m128i carriageReturn = _mm_set1_epi16('\r');
        const __m128i separator = _mm_set1_epi16(0x2029);
        while (i + 8 <= to) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            // The code below then takes one character and eight are tried again from the next; a
            // carriage return sixth in the block costs six such steps.
            if (_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi16(v, carriageReturn), _mm_cmpeq_epi16(v, separator))))
                break;
            const auto feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, lineFeed)));
            // Two mask bits a character: one of them each; few are set, so counted one by one.
            for (unsigned mask = feeds & 0x5555u; mask; mask &= mask - 1)
                ++count.lineEnds;
            // No carriage return lies within these eight, so only the first can complete a pair,
            // begun just before the block.
            if ((feeds & 1) && i > 0 && d[i - 1] == u'\r')
                ++count.pairs;
            i += 8;
        }
        if (i >= to)
            break;
#endif
        const char16_t c = d[i];
        if (c == u'\n') {
            ++count.lineEnds;
            if (i > 0 && d[i - 1] == u'\r')
                ++count.pairs;
        } else if (c == u'\r') {
            if (!(i + 1 < n && d[i + 1] == u'\n'))
                ++count.lineEnds; // counted at the line feed
        } else if (c == 0x2029) {
            ++count.lineEnds;
        }
        ++i;
    }
    return count;
}

QString LXTrimmingLineEnds(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && LXIsLineEnd(text.at(from)))
        ++from;
    // Stopping at `from` makes a text of line ends alone come out empty.
    while (to > from && LXIsLineEnd(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}
