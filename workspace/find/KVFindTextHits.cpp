// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindTextHits.h"

#include "editor/support/LXLineEnds.h"
#include "workspace/find/KVFindPreview.h"

#include <algorithm>

namespace {

// Counts the "\r\n" pairs whose "\n" lies in [from, to).
qsizetype countCarriageReturnLineFeeds(const QString& text, qsizetype from, qsizetype to) {
    qsizetype count = 0;
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    // A pair belongs to the range that holds its "\n", even when its "\r" lies just before `from`.
    // Starting at 1 or later keeps d[i - 1] inside the text.
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i)
        if (d[i] == u'\n' && d[i - 1] == u'\r')
            ++count;
    return count;
}

} // namespace

KVFindTextHits::KVFindTextHits(const QString& path, const QString& text, qsizetype limit)
    : m_path(path), m_text(text), m_mark(startsWithByteOrderMark(text) ? 1 : 0), m_limit(limit) {}

bool KVFindTextHits::startsWithByteOrderMark(const QString& text) {
    return text.startsWith(QChar(0xFEFF));
}

void KVFindTextHits::add(qsizetype location, qsizetype length) {
    // With a limit of 2, the third match raises m_found to 3 and leaves the line and pair totals
    // as they were.
    if (m_found++ >= m_limit)
        return;
    // Only the stretch since the last hit is counted, so locations must not go backwards.
    const LXLineEndCount counted = LXCountLineEndsAndPairs(m_text, m_countedTo, location);
    m_line += counted.lineEnds;
    m_pairsBefore += qsizetype(counted.pairs);
    m_countedTo = location;
    if (m_fieldWidth == 0)
        m_fieldWidth = std::max(3, KVFindPreview::decimalDigits(m_line));

    const qsizetype pairsInside = countCarriageReturnLineFeeds(m_text, location, location + length);
    // The byte-order mark is before every hit but one that takes it in.
    const qsizetype markBefore = location > 0 ? m_mark : 0;
    // An empty match at 0 takes in no mark; subtracting one would wrap its unsigned length.
    const qsizetype markInside = location == 0 && length > 0 ? m_mark : 0;
    KVFileLocation hit = KVFileLocation::fileLocationWithURLStringSelectedRange(
        m_path, platform::Range{quint64(location - m_pairsBefore - markBefore),
                                quint64(length - pairsInside - markInside)});
    hit.setLineNumber(m_line);
    hit.setSelected(true);
    hit.setPreview(preview(location, length));
    m_hits.append(std::move(hit));
}

KVPreviewText KVFindTextHits::preview(qsizetype location, qsizetype length) const {
    qsizetype start = location;
    while (start > 0 && !LXIsLineEnd(m_text.at(start - 1)))
        --start;
    // This is the match's last character, so a match of "ab\n" in "ab\ncd" stops at its own "\n"
    // and leaves "cd" out.
    qsizetype end = location + std::max<qsizetype>(length, 1) - 1;
    while (end < m_text.size() && !LXIsLineEnd(m_text.at(end)))
        ++end;
    if (end < m_text.size()) { // take the line end with the line
        if (m_text.at(end) == QLatin1Char('\r') && end + 1 < m_text.size() &&
            m_text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        ++end;
    }
    end = std::min(end, m_text.size());
    // The match offset is relative to the excerpt, and m_line must already be moved to this hit.
    return KVFindPreview::make(QStringView(m_text).mid(start, end - start), location - start, length, m_line,
                               m_fieldWidth);
}
