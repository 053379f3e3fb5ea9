// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTImageButton.h"

#include <QPainter>

// Draws an image centred in a button, with another one while it is pressed if that is set. Each
// paint asks shownImage anew, so no separate record of the shown image is kept.
WTImageButton::WTImageButton(const QRect& frame, QWidget* parent) : QAbstractButton(parent) {
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
}

const QImage& WTImageButton::shownImage() const {
    return isDown() && !m_alternateImage.isNull() ? m_alternateImage : m_image;
}

QSize WTImageButton::sizeHint() const {
    return m_image.isNull() ? QSize(10, 10) : m_image.size();
}

void WTImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawImage(painter);
}

void WTImageButton::drawImage(QPainter& painter) {
    const QImage& image = shownImage();
    if (image.isNull())
        return;
    QSizeF size = image.size();
    // Images are only shrunk, never enlarged: 32 by 16 in a 16 by 16 button becomes 16 by 8, drawn
    // at (0, 4).
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}
