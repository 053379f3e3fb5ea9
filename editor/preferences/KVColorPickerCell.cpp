// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVColorPickerCell.h"

#include "toolkit/utils/KVUtilities.h"

#include "editor/preferences/KVThemeRulesTableView.h"
#include <QPainter>

#include <cmath>

// Paints a colour cell in three steps: it takes the colour from the model, the outline from the
// table that is being painted, and the swatch's place from the cell's rectangle moved onto
// half-pixel lines.
QRectF KVColorPickerCell::borderRectForCellFrame(const QRectF& frame) {
    return QRectF(std::floor(frame.x()) - 0.5, std::floor(frame.y()) + 0.5, std::floor(frame.width()),
                  std::floor(frame.height()));
}

void KVColorPickerCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QVariant value = index.data(Qt::UserRole);
    if (!value.canConvert<QColor>())
        return;
    const QColor color = value.value<QColor>();
    // A value can convert to QColor and still give an invalid colour, such as a string that names
    // none.
    if (!color.isValid())
        return;
    const auto* table = qobject_cast<const KVThemeRulesTableView*>(option.widget);
    // Grey stands in when the delegate serves another kind of view.
    const QColor grid = table ? table->gridColor() : QColor(Qt::gray);
    KVDrawColorSwatch(*painter, color, grid,
                      borderRectForCellFrame(drawingRectForBounds(QRectF(option.rect))));
}
