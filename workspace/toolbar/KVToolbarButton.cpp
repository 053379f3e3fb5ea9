// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarButton.h"

#include "workspace/toolbar/KVToolbarButtonCell.h"

#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

KVToolbarButton::KVToolbarButton(const QRect& frame, QWidget* parent) : QPushButton(parent) {
    setGeometry(frame);
    setFixedSize(frame.size());
    setFocusPolicy(Qt::NoFocus);
}

void KVToolbarButton::setTag(int tag) {
    m_tag = tag;
    update();
}

QRectF KVToolbarButton::imageFrame() const {
    // The icons are drawn in the square an image of the standard toolbar size would take,
    // centred in the button.
    const double side = ImageSide;
    return QRectF(std::round((width() - side) / 2), std::round((height() - side) / 2), side, side);
}

void KVToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A textured rounded bezel: light while up, sunk and dark while pressed or on, so the
    // white "on" icons stand out.
    const bool on = isDown() || isChecked();
    const bool main = platform::isMainWindow(this);
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(bezel, 3.5, 3.5);
    const ZRGradient fill = on ? ZRGradientFromRGBValues(0x6E6E6E, 0x8C8C8C)
                               : (main ? ZRGradientFromRGBValues(0xFDFDFD, 0xE2E2E2)
                                       : ZRGradientFromRGBValues(0xF8F8F8, 0xEEEEEE));
    painter.fillPath(path.translated(0, 1), QColor(255, 255, 255, 150));
    painter.fillPath(path, QBrush(fill.linearGradient(bezel, 270)));
    painter.setPen(QPen(ZRColorFromRGBValue(on ? 0x555555 : (main ? 0x8E8E8E : 0xB4B4B4)), 1));
    painter.drawPath(path);
    KVToolbarButtonCell::drawImageWithFrameInView(painter, imageFrame(), *this);
}
