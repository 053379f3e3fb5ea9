// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberViewPane.h"

// Sets up the pane of one region and stretches its direct children over it, through a free
// function that takes any widget.
IDEUberViewPane::IDEUberViewPane(const QRect& frame, QWidget* parent) : ZRHintView(parent) {
    setColor(palette().color(QPalette::Window));
    setGeometry(frame);
}

void IDEUberViewPane::layoutSubviews() {
    IDEUberViewFillWithChildren(*this);
}

void IDEUberViewFillWithChildren(QWidget& parent) {
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Children that are windows keep their own place on the screen.
        if (!child->isWindow())
            child->setGeometry(parent.rect());
    }
}
