// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXLongLineSlice.h"

#include "editor/textview/LXLongLineGeometry.h"

#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {
// The parts of `ranges` (positions in the line) from `from` to `to`, as positions in the slice.
QList<QTextLayout::FormatRange> clipped(const QList<QTextLayout::FormatRange>& ranges, int from, int to) {
    QList<QTextLayout::FormatRange> out;
    for (const QTextLayout::FormatRange& range : ranges) {
        const int a = std::max(range.start, from);
        const int b = std::min(range.start + range.length, to);
        if (b <= a)
            continue;
        QTextLayout::FormatRange part = range;
        part.start = a - from;
        part.length = b - a;
        out.append(part);
    }
    return out;
}
} // namespace

LXLongLineSlice::LXLongLineSlice(const LXLongLineGeometry& geometry, int from, int to,
                                 const QList<QTextLayout::FormatRange>& formats) {
    m_from = geometry.characterStart(std::clamp(from, 0, geometry.length()));
    m_to = geometry.characterStart(std::clamp(to, m_from, geometry.length()));
    if (m_to < geometry.length() && m_to > m_from && geometry.at(m_to - 1).isHighSurrogate())
        ++m_to; // keep a pair whole
    QString text = geometry.mid(m_from, m_to - m_from);
    text.replace(QChar::LineSeparator, u' '); // the line is never broken
    m_layout = std::make_unique<QTextLayout>(text, geometry.font());
    // The slice's tab stops fall where they fall in the whole line: given from the slice's
    // start, shifted by where that start stands between two of the line's stops.
    const qreal start = geometry.xAt(m_from);
    const qreal tab = geometry.tabDistance();
    const qreal shift = std::fmod(start, tab);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab);
    if (text.contains(u'\t')) {
        QList<QTextOption::Tab> stops;
        const qreal width = geometry.xAt(m_to) - start;
        for (qreal x = tab - shift; x <= width + tab; x += tab)
            stops.append(QTextOption::Tab(x, QTextOption::LeftTab));
        option.setTabs(stops);
    }
    m_layout->setTextOption(option);
    m_layout->setFormats(clipped(formats, m_from, m_to));
    // Its x 0 is the line's x of its first character, so the numbers it works with stay small
    // for the text system's fixed point however far along the line it is.
    m_shift = geometry.origin() + start;
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    m_layout->endLayout();
}

qreal LXLongLineSlice::xAt(int index) const {
    const QTextLine line = m_layout->lineAt(0);
    if (!line.isValid())
        return m_shift;
    return m_shift + line.cursorToX(std::clamp(index, m_from, m_to) - m_from);
}

int LXLongLineSlice::indexAt(qreal x) const {
    const QTextLine line = m_layout->lineAt(0);
    if (!line.isValid())
        return m_from;
    return m_from + line.xToCursor(x - m_shift);
}

void LXLongLineSlice::draw(QPainter* painter, const QPointF& position,
                           const QList<QTextLayout::FormatRange>& selections, const QRectF& clip) const {
    // The line end can be selected too.
    m_layout->draw(painter, position + QPointF(m_shift, 0), clipped(selections, m_from, m_to + 1), clip);
}

void LXLongLineSlice::drawCursor(QPainter* painter, const QPointF& position, int index, int width) const {
    if (!contains(index))
        return;
    m_layout->drawCursor(painter, position + QPointF(m_shift, 0), index - m_from, width);
}
