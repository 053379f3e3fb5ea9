// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFont>
#include <QString>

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

    const QString& text() const { return m_text; }
    int length() const { return int(m_text.size()); }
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

    // The checkpoint at or before `index`.
    std::size_t checkpointBefore(int index) const;

    static constexpr int kStep = 512;

    QString m_text;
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
