// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QAbstractButton>
#include <QImage>

// A borderless button that shows only an image, and its alternate image while pressed; the
// tab strip's close and overflow buttons.
class WTImageButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit WTImageButton(const QRect& frame = QRect(), QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    const QImage& alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }

    // The image drawn now: the alternate one while pressed (when there is one).
    const QImage& shownImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the shown image centred in the bounds.
    void drawImage(QPainter& painter);

private:
    QImage m_image;
    QImage m_alternateImage;
};
