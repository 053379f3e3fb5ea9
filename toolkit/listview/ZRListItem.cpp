// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/listview/ZRListItem.h"

#include <QPixmap>

// Sets up a reusable list item and renders it into an image for dragging.
ZRListItem::ZRListItem(const QString& reuseIdentifier, QWidget* parent)
    : ZRView(parent), m_reuseIdentifier(reuseIdentifier) {}

ZRListItem::ZRListItem(const QRect& frame, const QString& reuseIdentifier, QWidget* parent)
    : ZRListItem(reuseIdentifier, parent) {
    setGeometry(frame);
}

QImage ZRListItem::draggingImage() {
    if (size().isEmpty())
        return {};
    // `grab` paints before it returns, so the flag covers just that painting, and paint code can
    // test it to draw differently.
    m_drawingDragImage = true;
    const QImage image = grab().toImage();
    m_drawingDragImage = false;
    if (image.size().isEmpty())
        return {};
    return image;
}
