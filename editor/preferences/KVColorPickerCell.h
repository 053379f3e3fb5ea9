// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

// Draws a table cell's colour (its Qt::UserRole value) as a swatch outlined in the table's
// grid colour; a cell without a colour stays empty.
class KVColorPickerCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRectF cellSizeForBounds(const QRectF& bounds) { return bounds; }
    static QRectF drawingRectForBounds(const QRectF& bounds) { return bounds; }
    // (floor(x) − 0.5, floor(y) + 0.5, floor(width), floor(height)).
    static QRectF borderRectForCellFrame(const QRectF& frame);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
