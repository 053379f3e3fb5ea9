// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindUtf8Hits.h"

#include "workspace/find/KVFindPreview.h"

#include <algorithm>
#include <cstring>

KVFindUtf8Hits::KVFindUtf8Hits(const QString& path, KVFindUtf8Text& text, qsizetype limit)
    : m_path(path), m_text(text),
      m_mark(text.size() >= 3 && std::memcmp(text.bytes(), "\xEF\xBB\xBF", 3) == 0), m_limit(limit) {}

void KVFindUtf8Hits::add(std::size_t found, std::size_t length) {
    if (m_found++ >= m_limit)
        return;
    KVFindUtf8Text& text = m_text;
    const unsigned char* bytes = text.bytes();
    text.advanceTo(found);
    if (m_fieldWidth == 0)
        m_fieldWidth = std::max(3, KVFindPreview::decimalDigits(text.line()));
    // The pairs whose line feed the match holds count once in the editor's range.
    quint64 pairsInside = 0;
    for (std::size_t i = std::max<std::size_t>(found, 1); i < found + length; ++i)
        if (bytes[i] == '\n' && bytes[i - 1] == '\r')
            ++pairsInside;
    const quint64 units = text.unitsBetween(found, found + length);
    // The editor holds the text after a byte-order mark.
    const quint64 markBefore = m_mark && found > 0 ? 1 : 0;
    const quint64 markInside = m_mark && found == 0 ? 1 : 0;
    KVFileLocation hit = KVFileLocation::fileLocationWithURLStringSelectedRange(
        m_path, platform::Range{text.units() - text.pairs() - markBefore, units - pairsInside - markInside});
    hit.setLineNumber(text.line());
    hit.setSelected(true);

    // The last character of the match decides which line the preview ends with.
    std::size_t last = found + length - 1;
    while (last > found && (bytes[last] & 0xC0) == 0x80)
        --last;
    const std::size_t lineStart = text.lineStart(found);
    const std::size_t lineEnd = text.lineEndAfter(last);
    // Hits on one line share its preview text.
    const bool sameLines = lineStart == m_previousLineStart && lineEnd == m_previousLineEnd;
    if (!sameLines) {
        m_lines = text.decode(lineStart, lineEnd);
        m_previousLineStart = lineStart;
        m_previousLineEnd = lineEnd;
    }
    KVPreviewText preview = KVFindPreview::make(m_lines, qsizetype(text.unitsBetween(lineStart, found)),
                                                qsizetype(units), text.line(), m_fieldWidth);
    if (sameLines && !m_hits.isEmpty())
        preview.text = m_hits.last().preview().text; // the same characters, held once
    hit.setPreview(preview);
    m_hits.append(std::move(hit));
}
