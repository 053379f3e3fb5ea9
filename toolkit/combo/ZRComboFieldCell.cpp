// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/combo/ZRComboFieldCell.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

// Lays out and draws the leading image and the space it leaves for the text. The image is the only
// state, so it is all a copy takes over. The text, editing and cursor frames and the cell size
// move with the image's width, while hit testing and drawing share one image frame, so a press
// counts just where the picture shows.
std::unique_ptr<ZRComboFieldCell> ZRComboFieldCell::copy() const {
    auto cell = std::make_unique<ZRComboFieldCell>();
    cell->m_image = m_image;
    return cell;
}

void ZRComboFieldCell::setImage(const QPixmap& image, QWidget* controlView) {
    // The key tells shared pixmap data, not equal pixels: a second load of the same picture counts
    // as new and repaints.
    if (image.cacheKey() == m_image.cacheKey() && image.isNull() == m_image.isNull())
        return;
    m_image = image;
    if (controlView)
        controlView->update();
}

double ZRComboFieldCell::imageSlice() const {
    return m_image.isNull() ? 0.0 : m_image.deviceIndependentSize().width() + 2;
}

QRectF ZRComboFieldCell::imageFrameForCellFrame(const QRectF& frame) const {
    if (m_image.isNull())
        return QRectF();
    const QSizeF size = m_image.deviceIndependentSize();
    // Rounding up keeps the image off half pixels: 16 high in a frame of 21 gives 2.5, so it sits
    // 3 down.
    return QRectF(frame.x() + 3, frame.y() + std::ceil((frame.height() - size.height()) / 2), size.width(),
                  size.height());
}

QRectF ZRComboFieldCell::textFrameForCellFrame(const QRectF& frame, bool rounded) const {
    QRectF text = frame.adjusted(imageSlice(), 0, 0, 0);
    if (!rounded)
        text.translate(0, 1);
    return text;
}

QRectF ZRComboFieldCell::editingFrameForCellFrame(const QRectF& frame, const QRectF& buttonFrame,
                                                  bool rounded) const {
    QRectF editing = textFrameForCellFrame(frame, rounded);
    // Only the buttons' width counts, not their place. A 200-wide frame with a 16-wide image and
    // 20 of buttons leaves 200 - 18 - 20 - 2 = 160.
    editing.setWidth(editing.width() - (buttonFrame.isEmpty() ? 0.0 : buttonFrame.width()) - 2);
    return editing;
}

QSizeF ZRComboFieldCell::cellSizeForTextSize(const QSizeF& textSize) const {
    return QSizeF(textSize.width() + (m_image.isNull() ? 2.0 : imageSlice()), textSize.height());
}

QRectF ZRComboFieldCell::cursorRectForCellFrame(const QRectF& frame) const {
    return frame.adjusted(m_image.isNull() ? 2.0 : imageSlice(), 0, 0, 0);
}

bool ZRComboFieldCell::imageTrackMouseInRect(const QPointF& point, const QRectF& frame) const {
    return imageFrameForCellFrame(frame).contains(point);
}

void ZRComboFieldCell::drawInteriorImageOnlyWithFrame(QPainter& painter, const QRectF& frame) const {
    if (m_image.isNull())
        return;
    // The source rectangle is in device pixels and the target in logical ones, so a 32-pixel image
    // of ratio 2 fills 16.
    painter.drawPixmap(imageFrameForCellFrame(frame), m_image, QRectF(QPointF(0, 0), m_image.size()));
}

QImage ZRComboFieldCell::imageForDraggingWithFrame(const QRectF& frame, const QString& text,
                                                   const QFont& font) const {
    const QSize size = frame.size().toSize();
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!m_image.isNull()) {
        painter.setOpacity(0.7);
        painter.drawPixmap(QPointF(0, 0), m_image);
        // Back to full opacity, as the pen below has its own 0.7 and the two would multiply to
        // 0.49.
        painter.setOpacity(1.0);
    }
    const double x = m_image.isNull() ? 2.0 : imageSlice();
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0, 0, 0, 0.7));
    painter.drawText(QRectF(x, 0, size.width() - x, size.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}
