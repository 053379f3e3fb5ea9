// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRRowCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

// Gives row delegates their shared drawing: the background through the widget's QStyle, the title
// through drawTitle with the font, colour and shadow that textStyle picks. The background has to
// be painted first, or it would cover the title.
ZRRowCell::ZRRowCell(QObject* parent) : QStyledItemDelegate(parent) {}

ZRRowCell::TextStyle ZRRowCell::textStyle(const QPalette& palette, bool bold, bool highlighted) {
    TextStyle style;
    style.font = QApplication::font();
    style.font.setPixelSize(11);
    style.font.setBold(bold);
    style.color = palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    style.shadow = highlighted;
    return style;
}

void ZRRowCell::paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem panel = option;
    // Fills the option from the index, text and icon included, so both are cleared after this call
    // and not before.
    initStyleOption(&panel, index);
    panel.text.clear();
    panel.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
}

void ZRRowCell::drawTitle(QPainter* painter, const QRect& rect, const QString& text, const TextStyle& style) {
    // Measured with the font it is drawn in, so the cut matches the width on screen.
    const QString shown = QFontMetrics(style.font).elidedText(text, Qt::ElideRight, rect.width());
    painter->save();
    painter->setFont(style.font);
    if (style.shadow) {
        // The shadow goes first so that the text lies over it.
        painter->setPen(QColor(0, 0, 0, 102));
        painter->drawText(rect.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, shown);
    }
    painter->setPen(style.color);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, shown);
    painter->restore();
}
