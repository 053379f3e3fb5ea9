// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRBar.h"

#include <QPoint>

// A bar that moves its window while it is dragged; a click in an inactive window reaches it
// at once.
class ZRDraggableBar : public ZRBar {
    Q_OBJECT

public:
    explicit ZRDraggableBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(const QPoint& globalPosition);

    bool m_dragging = false;
    QPoint m_grabPoint;     // the press, relative to the window's origin
    QPoint m_previousPoint; // the last location seen, in global coordinates
};
