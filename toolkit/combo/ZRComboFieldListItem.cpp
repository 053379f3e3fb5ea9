// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/combo/ZRComboFieldListItem.h"

#include "toolkit/views/ZRBezierPathAdditions.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

// Draws one row of the drop-down: a single line of bold text over a highlight when the row is
// selected. The highlight's shape follows from whether the row is first, last or both, so that
// only the outer corners of the list are rounded. The label's rectangle sets both where the text
// goes and where it is cut short.
ZRComboFieldListItem::ZRComboFieldListItem(QWidget* parent)
    : ZRComboFieldListItem(QRect(), reuseIdentifier(), parent) {}

ZRComboFieldListItem::ZRComboFieldListItem(const QRect& frame, const QString& identifier, QWidget* parent)
    : ZRListItem(frame, identifier, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

const QFont& ZRComboFieldListItem::labelFont() {
    // Built once, on the first call, and shared by the rows; a later change of the system font
    // does not reach it.
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPixelSize(12);
        f.setBold(true);
        return f;
    }();
    return font;
}

QRectF ZRComboFieldListItem::labelRectForBounds(const QRectF& bounds) const {
    const double m = m_labelMarginLeft;
    // Leaves 5 free on both sides besides the left margin: 200 wide with a margin of 20 gives 25
    // to 195.
    return QRectF(m + 5, 2, bounds.width() - 10 - m, 16);
}

unsigned ZRComboFieldListItem::highlightCorners() const {
    // Tested first, since a lone row is both first and last and needs all four corners.
    if (m_first && m_last)
        return ZRRectAllCorners;
    if (m_first)
        return ZRRectCornerMinXMinY | ZRRectCornerMaxXMinY;
    if (m_last)
        return ZRRectCornerMinXMaxY | ZRRectCornerMaxXMaxY;
    return 0;
}

QPainterPath ZRComboFieldListItem::highlightPathForBounds(const QRectF& bounds) const {
    const unsigned corners = highlightCorners();
    if (corners == 0) {
        QPainterPath path;
        path.addRect(bounds);
        return path;
    }
    return bezierPathWithRoundRectXRadiusYRadiusCorners(bounds, 3, 3, corners);
}

void ZRComboFieldListItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The active colour group is named outright because the drop-down never takes the focus and
    // its own group could look inactive.
    if (m_selected)
        painter.fillPath(highlightPathForBounds(bounds),
                         palette().color(QPalette::Active, QPalette::Highlight));
    const QRectF label = labelRectForBounds(bounds);
    painter.setFont(labelFont());
    painter.setPen(m_selected ? QColor(Qt::white) : QColor(Qt::black));
    const QString shown = QFontMetricsF(labelFont()).elidedText(m_labelText, Qt::ElideRight, label.width());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
