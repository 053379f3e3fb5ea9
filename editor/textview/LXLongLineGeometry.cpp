// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXLongLineGeometry.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

LXLongLineGeometry::LXLongLineGeometry(const QString& text, const QFont& font, qreal tabDistance,
                                       qreal origin)
    : m_gapStart(int(text.size())), m_gapEnd(int(text.size()) + kGapRoom), m_font(font),
      m_tabDistance(tabDistance > 0 ? tabDistance : 80), m_origin(origin), m_advances(0x10000, -1.0f) {
    // The room for the keys that follow is kept at the end from the start: the first key does
    // not copy the line to widen it.
    m_buffer.reserve(text.size() + kGapRoom);
    m_buffer.append(text);
    m_buffer.resize(text.size() + kGapRoom);
    const int n = length();
    m_checkpoints.reserve(std::size_t(n / kStep) + 1);
    qreal x = 0;
    int i = 0;
    while (i < n) {
        if (i / kStep >= int(m_checkpoints.size()))
            m_checkpoints.push_back({i, x});
        if (at(i) == u'\t')
            m_lastTab = i;
        int units = 1;
        x += advanceAt(i, x, &units);
        i += units;
    }
    if (m_checkpoints.empty())
        m_checkpoints.push_back({0, 0});
    m_width = x;
}

qreal LXLongLineGeometry::advanceAt(int i, qreal x, int* units) const {
    const QChar c = at(i);
    *units = 1;
    if (c == u'\t') {
        // The next stop past the caret's place, counted from the text's start as the text
        // system counts.
        return (std::floor(x / m_tabDistance) + 1) * m_tabDistance - x;
    }
    if (c.isHighSurrogate() && i + 1 < length() && at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QFontMetricsF(m_font).horizontalAdvance(mid(i, 2));
    }
    float& known = m_advances[c.unicode()];
    if (known < 0) {
        // A line separator inside the line is drawn as a space (the line is never broken).
        const QChar shown = c == QChar::LineSeparator ? QChar(u' ') : c;
        known = float(QFontMetricsF(m_font).horizontalAdvance(shown));
    }
    return qreal(known);
}

int LXLongLineGeometry::characterStart(int index) const {
    index = std::clamp(index, 0, length());
    if (index > 0 && index < length() && at(index).isLowSurrogate() && at(index - 1).isHighSurrogate())
        return index - 1;
    return index;
}

QString LXLongLineGeometry::mid(int from, int count) const {
    from = std::clamp(from, 0, length());
    count = std::clamp(count, 0, length() - from);
    const int gap = m_gapEnd - m_gapStart;
    if (from + count <= m_gapStart)
        return m_buffer.mid(from, count);
    if (from >= m_gapStart)
        return m_buffer.mid(from + gap, count);
    QString out;
    out.reserve(count);
    out.append(QStringView(m_buffer).mid(from, m_gapStart - from));
    out.append(QStringView(m_buffer).mid(m_gapEnd, from + count - m_gapStart));
    return out;
}

void LXLongLineGeometry::replace(int at, int removed, const QString& inserted) {
    // The gap moves to the edit, which takes the removed characters into it and fills it with
    // the inserted ones; a gap too small is widened, with room for the keys that follow.
    const int gap = m_gapEnd - m_gapStart;
    QChar* characters = m_buffer.data();
    if (at < m_gapStart) {
        std::memmove(characters + at + gap, characters + at, std::size_t(m_gapStart - at) * sizeof(QChar));
    } else if (at > m_gapStart) {
        std::memmove(characters + m_gapStart, characters + m_gapEnd,
                     std::size_t(at - m_gapStart) * sizeof(QChar));
    }
    m_gapStart = at;
    m_gapEnd = at + gap + removed;
    const int count = int(inserted.size());
    if (m_gapEnd - m_gapStart < count) {
        const int room = count + kGapRoom;
        const int tail = int(m_buffer.size()) - m_gapEnd;
        m_buffer.resize(m_buffer.size() + room - (m_gapEnd - m_gapStart));
        characters = m_buffer.data();
        std::memmove(characters + m_gapStart + room, characters + m_gapEnd,
                     std::size_t(tail) * sizeof(QChar));
        m_gapEnd = m_gapStart + room;
    }
    std::copy(inserted.cbegin(), inserted.cend(), characters + m_gapStart);
    m_gapStart += count;
}

std::size_t LXLongLineGeometry::checkpointBefore(int index) const {
    const auto after =
        std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), index,
                         [](int value, const Checkpoint& point) { return value < point.index; });
    return after == m_checkpoints.begin() ? 0 : std::size_t(std::prev(after) - m_checkpoints.begin());
}

bool LXLongLineGeometry::followEdit(int at, int removed, const QString& inserted) {
    const int n = length();
    if (at < 0 || removed < 0 || at + removed > n || inserted.size() > 8 * kStep || at <= m_lastTab ||
        inserted.contains(u'\t'))
        return false;
    const int delta = int(inserted.size()) - removed;
    replace(at, removed, inserted);
    // Checkpoints before the character ahead of the edit keep their x (that character may pair
    // with an inserted one); those past the first character after it keep their place in the
    // text and move by the edit's width, measured between the two.
    std::size_t kept = checkpointBefore(std::max(0, at - 1));
    while (kept > 0 && m_checkpoints[kept].index > at - 1)
        --kept;
    std::size_t moved = kept + 1;
    while (moved < m_checkpoints.size() && m_checkpoints[moved].index < at + removed + 1)
        ++moved;
    const int target = moved < m_checkpoints.size() ? m_checkpoints[moved].index + delta : length();
    std::vector<Checkpoint> walked;
    int i = m_checkpoints[kept].index;
    qreal x = m_checkpoints[kept].x;
    int lastPoint = i;
    while (i < target) {
        if (i - lastPoint >= kStep) {
            walked.push_back({i, x});
            lastPoint = i;
        }
        int units = 1;
        x += advanceAt(i, x, &units);
        i += units;
    }
    if (i != target)
        return false;
    const qreal shift = moved < m_checkpoints.size() ? x - m_checkpoints[moved].x : x - m_width;
    for (std::size_t k = moved; k < m_checkpoints.size(); ++k) {
        m_checkpoints[k].index += delta;
        m_checkpoints[k].x += shift;
    }
    m_checkpoints.erase(m_checkpoints.begin() + std::ptrdiff_t(kept + 1),
                        m_checkpoints.begin() + std::ptrdiff_t(moved));
    m_checkpoints.insert(m_checkpoints.begin() + std::ptrdiff_t(kept + 1), walked.begin(), walked.end());
    m_width += shift;
    return true;
}

qreal LXLongLineGeometry::xAt(int index) const {
    index = characterStart(index);
    const std::size_t c = checkpointBefore(index);
    int i = m_checkpoints[c].index;
    qreal x = m_checkpoints[c].x;
    while (i < index) {
        int units = 1;
        x += advanceAt(i, x, &units);
        i += units;
    }
    return x;
}

int LXLongLineGeometry::indexAt(qreal x) const {
    if (x <= 0)
        return 0;
    if (x >= m_width)
        return length();
    // The last checkpoint at or before x, then a walk to the nearer side of the character there.
    const auto after = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), x,
                                        [](qreal value, const Checkpoint& point) { return value < point.x; });
    const Checkpoint& from = *std::prev(after);
    int i = from.index;
    qreal at = from.x;
    while (i < length()) {
        int units = 1;
        const qreal advance = advanceAt(i, at, &units);
        if (x < at + advance / 2)
            return i;
        at += advance;
        i += units;
    }
    return length();
}
