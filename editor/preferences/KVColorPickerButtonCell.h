// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

// A button that shows a colour as a swatch outlined in black (the Themes pane's selection and
// caret colours).
class KVColorPickerButtonCell : public QAbstractButton {
    Q_OBJECT

public:
    explicit KVColorPickerButtonCell(QWidget* parent = nullptr);

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);

    // The frame inset by 4 horizontally and 5 vertically, on half-pixel lines.
    static QRectF borderRectForCellFrame(const QRectF& frame);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fillColor;
};
