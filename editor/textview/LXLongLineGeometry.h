// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFont>
#include <QString>

#include <algorithm>
#include <vector>

// Where each character of a very long line stands, found from the characters' advances in the
// document's font without laying the line out: the text system shapes a line as a whole (about
// 40 bytes and a good fraction of a microsecond per character), which a line of megabytes cannot
// afford at every key. The line's x is kept at every few hundred characters, so a place is found
// by a short walk from the nearest of them.
class LXLongLineGeometry {
public:
    // `text` is the line without its line end; `origin` is the x where the text starts in its
    // block (the document margin); `tabDistance` the distance between tab stops, counted from
    // the text's start.
    LXLongLineGeometry(const QString& text, const QFont& font, qreal tabDistance, qreal origin);

    // The whole line's text (a copy).
    QString text() const { return mid(0, length()); }
    int length() const { return int(m_buffer.size() - (m_gapEnd - m_gapStart)); }
    // Character `index` (0 to length() - 1) of the line.
    QChar at(int index) const {
        return m_buffer.at(index < m_gapStart ? index : index + (m_gapEnd - m_gapStart));
    }
    // `count` characters of the line from `from`.
    QString mid(int from, int count) const;
    // The index just after the last character before `index` for which `stop` holds; 0 when
    // there is none.
    template <typename Stop> int startAfterLast(int index, Stop stop) const {
        index = std::clamp(index, 0, length());
        const QChar* characters = m_buffer.constData();
        const int gap = m_gapEnd - m_gapStart;
        // After the gap, then before it, reading the characters in place.
        if (index > m_gapStart) {
            const QChar* from = characters + m_gapEnd;
            const QChar* i = characters + index + gap;
            while (i > from && !stop(i[-1]))
                --i;
            if (i > from)
                return int(i - characters) - gap;
            index = m_gapStart;
        }
        const QChar* i = characters + index;
        while (i > characters && !stop(i[-1]))
            --i;
        return int(i - characters);
    }
    // The width of the whole line's text.
    qreal width() const { return m_width; }
    // The x, from the text's start, of the caret before character `index` (0 to length()).
    qreal xAt(int index) const;
    // The caret position nearest to `x` (from the text's start); never inside a surrogate pair.
    int indexAt(qreal x) const;
    // `index` moved back to the start of the character it falls in.
    int characterStart(int index) const;
    // Follows an edit of the line: `removed` characters at `at` replaced by `inserted`, measuring
    // only the characters around it. Answers false when the line must be measured anew (a tab
    // after the edit, whose width hangs on where it starts, or a large insertion); the text is
    // then no longer the line's.
    bool followEdit(int at, int removed, const QString& inserted);

    const QFont& font() const { return m_font; }
    qreal tabDistance() const { return m_tabDistance; }
    qreal origin() const { return m_origin; }

private:
    // The advance of the character at `i` (a surrogate pair counts once, at its first unit)
    // when it starts at `x`; how many code units it takes goes to `units`.
    qreal advanceAt(int i, qreal x, int* units) const;

    // `removed` characters at `at` replaced by `inserted`, in the text alone.
    void replace(int at, int removed, const QString& inserted);

    // The checkpoint at or before `index`.
    std::size_t checkpointBefore(int index) const;

    static constexpr int kStep = 512;
    // The room the gap is widened by beyond the characters inserted.
    static constexpr int kGapRoom = 4096;

    // The line's text, with a gap at the place of the last edit: keys typed one after another
    // move no characters but their own, however long the line.
    QString m_buffer;
    int m_gapStart = 0;
    int m_gapEnd = 0;
    QFont m_font;
    qreal m_tabDistance;
    qreal m_origin;
    qreal m_width = 0;
    int m_lastTab = -1; // the last tab's index, -1 when there is none
    // In order of index, at most about kStep characters apart and never inside a surrogate pair.
    struct Checkpoint {
        int index;
        qreal x;
    };
    std::vector<Checkpoint> m_checkpoints;
    mutable std::vector<float> m_advances; // of each character of the first plane, -1 unknown
};
