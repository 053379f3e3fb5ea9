// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRDraggableBar.h"

#include <QMouseEvent>

// Moves the top-level window with a left-button drag. The press records the grab point, then each
// move and the final release hand their global position to `dragTo`; events outside a drag go to
// the base class.
ZRDraggableBar::ZRDraggableBar(QWidget* parent) : ZRBar(parent) {}

void ZRDraggableBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ZRBar::mousePressEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    m_dragging = true;
    // Grabbing at (110, 220) in a window at (100, 200) stores (10, 20); dragging to (150, 220)
    // then moves the window to (140, 200).
    m_grabPoint = global - window()->pos();
    m_previousPoint = global;
    event->accept();
}

void ZRDraggableBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        ZRBar::mouseMoveEvent(event);
        return;
    }
    dragTo(event->globalPosition().toPoint());
    event->accept();
}

void ZRDraggableBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        ZRBar::mouseReleaseEvent(event);
        return;
    }
    // The release may lie beyond the last move seen, so it is applied before the drag ends.
    dragTo(event->globalPosition().toPoint());
    m_dragging = false;
    event->accept();
}

void ZRDraggableBar::dragTo(const QPoint& globalPosition) {
    if (globalPosition == m_previousPoint)
        return;
    window()->move(globalPosition - m_grabPoint);
    m_previousPoint = globalPosition;
}
