// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVNavigatorOutlineView.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

KVNavigatorOutlineView::KVNavigatorOutlineView(QWidget* parent) : QTreeView(parent) {}

KVNavigatorOutlineView::SelectionColors KVNavigatorOutlineView::selectionColors(bool windowIsKey, bool isFirstResponder)
{
    if (!windowIsKey)
        return {QColor(0xC2C2C2), QColor(0x9C9C9C), QColor(0xA8A8A8)};
    if (isFirstResponder)
        return {QColor(0x9BB4CE), QColor(0x708AB4), QColor(0x94AEC3)};
    return {QColor(0xAFBED8), QColor(0x8296B9), QColor(0xA2AFCC)};
}

void KVNavigatorOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!selectionModel() || !selectionModel()->isSelected(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const SelectionColors colors = selectionColors(isActiveWindow(), hasFocus());
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    QLinearGradient gradient(row.topLeft(), row.bottomLeft());
    gradient.setColorAt(0, colors.top);
    gradient.setColorAt(1, colors.bottom);
    painter->fillRect(row, gradient);
    painter->setPen(QPen(colors.line, 1));
    const qreal y = std::floor(qreal(row.top())) + 0.5;
    painter->drawLine(QPointF(std::floor(qreal(row.left())), y), QPointF(std::ceil(qreal(row.right() + 1)), y));

    // The row's text and icon on top; the style's own selection fill is made see-through.
    QStyleOptionViewItem plain = option;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        plain.palette.setColor(group, QPalette::Highlight, Qt::transparent);
        plain.palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    QTreeView::drawRow(painter, plain, index);
}
