// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QWidget;

// The combo field's look around its text: the leading image 3 from the left, vertically
// centred, and the frames that keep the text and its editing area clear of the image and of
// the trailing buttons. It draws no background.
class ZRComboFieldCell {
public:
    ZRComboFieldCell() = default;

    std::unique_ptr<ZRComboFieldCell> copy() const;

    bool drawsBackground() const { return false; }

    const QPixmap& image() const { return m_image; }
    // Keeps the image and redisplays the control view; the same image changes nothing.
    void setImage(const QPixmap& image, QWidget* controlView = nullptr);

    // Where the image goes in the cell frame; empty without an image.
    QRectF imageFrameForCellFrame(const QRectF& frame) const;
    // The frame the text is drawn in: the frame less the image's slice, 1 lower unless rounded.
    QRectF textFrameForCellFrame(const QRectF& frame, bool rounded) const;
    // The editing area: the text frame narrowed on the right by the buttons' width plus 2.
    QRectF editingFrameForCellFrame(const QRectF& frame, const QRectF& buttonFrame, bool rounded) const;
    // A text size widened by the image's slice (2 without an image).
    QSizeF cellSizeForTextSize(const QSizeF& textSize) const;
    // Where the text cursor shows: not over the image.
    QRectF cursorRectForCellFrame(const QRectF& frame) const;
    // Whether a point of the control view lies on the image.
    bool imageTrackMouseInRect(const QPointF& point, const QRectF& frame) const;

    // The image alone, at its own size.
    void drawInteriorImageOnlyWithFrame(QPainter& painter, const QRectF& frame) const;
    // The drag image of the location: the image at 0.7 opacity and the text in black at 0.7
    // beside it, over transparency. Null for an empty frame.
    QImage imageForDraggingWithFrame(const QRectF& frame, const QString& text, const QFont& font) const;

private:
    double imageSlice() const;

    QPixmap m_image;
};
