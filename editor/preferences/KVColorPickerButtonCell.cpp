// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVColorPickerButtonCell.h"

#include "toolkit/utils/KVUtilities.h"

#include <QPainter>

#include <cmath>

// Shows one stored colour as a swatch: setting it asks for a repaint, and painting draws only a
// valid colour, so an invalid one leaves the button blank.
KVColorPickerButtonCell::KVColorPickerButtonCell(QWidget* parent) : QAbstractButton(parent) {}

void KVColorPickerButtonCell::setFillColor(const QColor& color) {
    m_fillColor = color;
    update();
}

QRectF KVColorPickerButtonCell::borderRectForCellFrame(const QRectF& frame) {
    const QRectF inset = frame.adjusted(4, 5, -4, -5);
    // At the hinted 44 by 26 the inset is (4, 5, 36, 16), which gives (4.5, 5.5, 35, 15).
    return QRectF(std::floor(inset.x()) + 0.5, std::floor(inset.y()) + 0.5, std::floor(inset.width()) - 1,
                  std::floor(inset.height()) - 1);
}

QSize KVColorPickerButtonCell::sizeHint() const {
    return QSize(44, 26);
}

void KVColorPickerButtonCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_fillColor.isValid())
        KVDrawColorSwatch(painter, m_fillColor, Qt::black, borderRectForCellFrame(QRectF(rect())));
}
