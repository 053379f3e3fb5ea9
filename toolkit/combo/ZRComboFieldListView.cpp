// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/combo/ZRComboFieldListView.h"

#include "toolkit/views/ZRBezierPathAdditions.h"

#include <QPainter>

// Clears its whole area and fills a rounded panel, with a radius of 3, in white at 80 percent
// opacity; both constructors end in the frame one, which sets transparency and focus.
ZRComboFieldListView::ZRComboFieldListView(QWidget* parent) : ZRComboFieldListView(QRect(), parent) {}

ZRComboFieldListView::ZRComboFieldListView(const QRect& frame, QWidget* parent) : ZRListView(frame, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Keyboard focus stays where the user is typing when the list is clicked.
    setFocusPolicy(Qt::NoFocus);
}

void ZRComboFieldListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces pixels instead of blending, so the corners outside the rounded shape
    // become fully clear; blending a transparent colour would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(bezierPathWithRoundRectXRadiusYRadiusCorners(QRectF(rect()), 3, 3, ZRRectAllCorners),
                     QColor::fromRgbF(1.0, 1.0, 1.0, 0.8));
}
