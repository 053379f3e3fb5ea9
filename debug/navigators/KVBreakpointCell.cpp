// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVBreakpointCell.h"

#include "model/breakpoints/LXBreakpoint.h"
#include "model/locations/KVFileLocation.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

KVBreakpointCell::KVBreakpointCell(QObject* parent) : ZRRowCell(parent) {}

QRect KVBreakpointCell::imageRectForBounds(const QRect& bounds) {
    return QRect(bounds.x() + 5, bounds.y(), 16, 16);
}

QRect KVBreakpointCell::titleRectForBounds(const QRect& bounds, bool hasImage) {
    const int indent = hasImage ? 25 : 4;
    return QRect(bounds.x() + indent, bounds.y() + 2, bounds.width() - indent, bounds.height() - 3);
}

KVBreakpointCell::TextStyle KVBreakpointCell::textStyle(const QPalette& palette, bool highlighted) {
    return ZRRowCell::textStyle(palette, false, highlighted);
}

void KVBreakpointCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The row's background and selection as the view's style draws them; the rest is ours.
    paintRowBackground(painter, option, index);

    const QRect frame = option.rect;
    QString text;
    bool hasImage = false;
    if (const QVariant value = index.data(BreakpointRole); value.isValid()) {
        text = value.value<LXBreakpoint>().displayString();
    } else {
        // The row's own text: its file's name, with folders where another file has that name.
        text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            text = KVLastPathComponent(index.data(PathRole).toString());
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            // A file whose full path could not be resolved is shown by its name alone.
            icon.paint(painter, imageRectForBounds(frame));
            hasImage = true;
        }
    }
    const bool highlighted = option.state & QStyle::State_Selected;
    drawTitle(painter, titleRectForBounds(frame, hasImage), text, textStyle(option.palette, highlighted));
}
