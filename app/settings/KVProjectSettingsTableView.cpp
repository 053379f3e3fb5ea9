// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/settings/KVProjectSettingsTableView.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

// Paints the selection of a table itself, beneath what QTableWidget draws. The constructor makes
// the style's highlight transparent, and each paint event first fills the selected rows in the
// clip, then lets the base class draw the cells over them. The colours are chosen at each paint
// from the window's and the table's state.
KVProjectSettingsTableView::KVProjectSettingsTableView(QWidget* parent) : QTableWidget(parent) {
    // The style's own selection fill is made see-through: the gradient is drawn beneath it.
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, Qt::transparent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(palette);
}

KVProjectSettingsTableView::SelectionColors
KVProjectSettingsTableView::selectionColors(bool windowIsKey, bool isFirstResponder) {
    // An inactive window wins over the focus: (false, true) gives the greys too.
    if (!windowIsKey)
        return {QColor(0xC2C2C2), QColor(0x9C9C9C), QColor(0xA8A8A8)};
    if (isFirstResponder)
        return {QColor(0x9BB4CE), QColor(0x708AB4), QColor(0x94AEC3)};
    return {QColor(0xAFBED8), QColor(0x8296B9), QColor(0xA2AFCC)};
}

void KVProjectSettingsTableView::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport; two at once are not allowed.
        QPainter painter(viewport());
        highlightSelectionInClipRect(painter, event->rect());
    }
    QTableWidget::paintEvent(event);
}

void KVProjectSettingsTableView::highlightSelectionInClipRect(QPainter& painter, const QRect& clip) const {
    if (!selectionModel())
        return;
    const SelectionColors colors = selectionColors(isActiveWindow(), hasFocus());
    for (int row = 0; row < rowCount(); ++row) {
        // Only a row selected in full counts, not one with a few selected cells.
        if (!selectionModel()->isRowSelected(row, QModelIndex()))
            continue;
        const QRect rect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        if (!rect.intersects(clip))
            continue;
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, colors.top);
        gradient.setColorAt(1, colors.bottom);
        painter.fillRect(rect, gradient);
        painter.setPen(QPen(colors.line, 1));
        // The half pixel centres the 1-wide pen on a pixel row: a top of 48 gives y = 48.5, which
        // covers 48 to 49.
        const qreal y = std::floor(qreal(rect.top())) + 0.5;
        painter.drawLine(QPointF(std::floor(qreal(rect.left())), y),
                         QPointF(std::ceil(qreal(rect.left() + rect.width())), y));
    }
}
