// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVBreakpointCell.h"

#include "model/breakpoints/LXBreakpoint.h"
#include "model/locations/KVFileLocation.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

KVBreakpointCell::KVBreakpointCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRect KVBreakpointCell::imageRectForBounds(const QRect& bounds)
{
    return QRect(bounds.x() + 5, bounds.y(), 16, 16);
}

QRect KVBreakpointCell::titleRectForBounds(const QRect& bounds, bool hasImage)
{
    const int indent = hasImage ? 25 : 4;
    return QRect(bounds.x() + indent, bounds.y() + 2, bounds.width() - indent, bounds.height() - 3);
}

KVBreakpointCell::TextStyle KVBreakpointCell::textStyle(const QPalette& palette, bool highlighted)
{
    TextStyle style;
    style.font = QApplication::font();
    style.font.setPixelSize(11);
    style.color = palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    style.shadow = highlighted;
    return style;
}

void KVBreakpointCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's background and selection as the view's style draws them; the rest is ours.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    panel.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    const QRect frame = option.rect;
    QString text;
    bool hasImage = false;
    if (const QVariant value = index.data(BreakpointRole); value.isValid()) {
        text = value.value<LXBreakpoint>().displayString();
    } else {
        text = KVLastPathComponent(index.data(PathRole).toString());
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            // A file whose full path could not be resolved is shown by its name alone.
            icon.paint(painter, imageRectForBounds(frame));
            hasImage = true;
        }
    }
    const bool highlighted = option.state & QStyle::State_Selected;
    const TextStyle textStyle = KVBreakpointCell::textStyle(option.palette, highlighted);
    const QRect title = titleRectForBounds(frame, hasImage);
    const QString shown = QFontMetrics(textStyle.font).elidedText(text, Qt::ElideRight, title.width());
    painter->save();
    painter->setFont(textStyle.font);
    if (textStyle.shadow) {
        painter->setPen(QColor(0, 0, 0, 102));
        painter->drawText(title.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, shown);
    }
    painter->setPen(textStyle.color);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignTop, shown);
    painter->restore();
}
