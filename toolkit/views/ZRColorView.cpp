// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRColorView.h"

#include <QPaintEvent>
#include <QPainter>

// Fills just the rectangle a paint event asks for, and opens no painter while the colour is
// invalid.
ZRColorView::ZRColorView(QWidget* parent) : ZRView(parent) {}

void ZRColorView::paintEvent(QPaintEvent* event) {
    if (!m_color.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_color);
}
