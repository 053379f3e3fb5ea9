// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QTextLayout>

#include <memory>

class LXLongLineGeometry;
class QPainter;

// The part of a very long line that is in view, laid out on its own with the line's styles:
// what is drawn of the line, and where its carets and clicks fall. Its x are the line's own
// (from the line's start, the document margin included), taken from the line's geometry at the
// slice's first character, so the slice stands where the whole line would.
class LXLongLineSlice {
public:
    // Characters `from` to `to` of the line measured by `geometry`, styled by `formats` (the
    // line's styles, positions in the line).
    LXLongLineSlice(const LXLongLineGeometry& geometry, int from, int to,
                    const QList<QTextLayout::FormatRange>& formats);

    int from() const { return m_from; }
    int to() const { return m_to; }
    bool contains(int index) const { return index >= m_from && index <= m_to; }
    // The x of the caret before character `index` of the line (from() to to()).
    qreal xAt(int index) const;
    // The caret position in the line nearest to `x`.
    int indexAt(qreal x) const;
    // Draws the slice of the line whose block's top left is at `position`, with `selections`
    // (positions in the line), clipped to `clip`.
    void draw(QPainter* painter, const QPointF& position, const QList<QTextLayout::FormatRange>& selections,
              const QRectF& clip) const;
    void drawCursor(QPainter* painter, const QPointF& position, int index, int width) const;

private:
    int m_from;
    int m_to;
    qreal m_shift; // the line's x of the slice layout's x 0
    std::unique_ptr<QTextLayout> m_layout;
};
