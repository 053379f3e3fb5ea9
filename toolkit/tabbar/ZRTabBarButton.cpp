// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/ZRTabBarButton.h"

#include <QPainter>

// Ties a push button's clicks and painting to the cell it carries. The constructor wires Qt's
// signals, setCell copies the button's present state into a new cell, and paintEvent hands all
// drawing to the cell when there is one. The highlight is kept in the button too, so it outlasts a
// press and a change of cell.
ZRTabBarButton::ZRTabBarButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // A click leaves the checked state to the tab-bar controller, which highlights the
    // selected button itself.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Qt has already toggled a checkable button when clicked arrives, so this turns it back;
        // it must precede the action, which may set the state itself.
        setChecked(!isChecked());
        if (m_action && m_target)
            m_action(this);
    });
    // While pressed the cell draws highlighted, as the platform's button tracking does.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_cell) {
            m_cell->setHighlighted(true);
            update();
        }
    });
    connect(this, &QAbstractButton::released, this, [this] {
        if (m_cell) {
            // Back to the lasting highlight, not to false: the selected button stays highlighted
            // after a press.
            m_cell->setHighlighted(m_highlighted);
            update();
        }
    });
}

ZRTabBarButton::~ZRTabBarButton() = default;

void ZRTabBarButton::setCell(std::unique_ptr<ZRButtonCell> cell) {
    m_cell = std::move(cell);
    if (m_cell) {
        m_cell->setState(state());
        m_cell->setHighlighted(m_highlighted);
        setText(m_cell->title());
    }
    update();
}

void ZRTabBarButton::setState(int state) {
    setChecked(state != 0);
    if (m_cell)
        m_cell->setState(state != 0 ? 1 : 0);
    update();
}

void ZRTabBarButton::setCellHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    if (m_cell)
        m_cell->setHighlighted(highlighted);
    update();
}

void ZRTabBarButton::paintEvent(QPaintEvent* event) {
    if (!m_cell) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_cell->drawWithFrameInView(painter, QRectF(rect()), this);
}
