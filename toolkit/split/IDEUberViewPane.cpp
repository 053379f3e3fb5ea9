// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberViewPane.h"

#include <QPaintEvent>
#include <QPainter>

IDEUberViewPane::IDEUberViewPane(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
}

void IDEUberViewPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
}

void IDEUberViewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    IDEUberViewFillWithChildren(*this);
}

void IDEUberViewFillWithChildren(QWidget& parent)
{
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            child->setGeometry(parent.rect());
    }
}
