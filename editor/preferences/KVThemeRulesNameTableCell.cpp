// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVThemeRulesNameTableCell.h"

#include <QPainter>

// Paints one cell from the KVAttributedText in its Qt::UserRole value: paint fills the background
// first and draws the text over it, and the two static helpers derive both rectangles from the
// same option.rect.
QRectF KVThemeRulesNameTableCell::titleRectForBounds(const QRectF& bounds) {
    return QRectF(bounds.x() + 3, bounds.y(), bounds.width() - 3, bounds.height());
}

QRectF KVThemeRulesNameTableCell::backgroundRectForBounds(const QRectF& frame) {
    // A frame at y 20 with height 18 becomes y 21 with height 17, so the bottom edge stays at 38.
    return QRectF(frame.x(), frame.y() + 1, frame.width(), frame.height() - 1);
}

void KVThemeRulesNameTableCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const QVariant value = index.data(Qt::UserRole);
    // A cell without such a value stays unpainted, since the base class is not called here.
    if (!value.canConvert<KVAttributedText>())
        return;
    const auto name = value.value<KVAttributedText>();
    const QRectF frame(option.rect);
    painter->save();
    if (name.format.hasProperty(QTextFormat::BackgroundBrush))
        painter->fillRect(backgroundRectForBounds(frame), name.format.background());
    painter->setFont(name.format.font());
    painter->setPen(name.format.hasProperty(QTextFormat::ForegroundBrush)
                        ? name.format.foreground().color()
                        : option.palette.color(QPalette::Text));
    painter->drawText(titleRectForBounds(frame), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      name.text);
    painter->restore();
}
