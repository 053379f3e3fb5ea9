// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVWindowContainerView.h"

// Keeps one child widget at the full size of this view: setUberView() takes it in as a child, and
// each layoutSubviews() gives it the whole bounds again.
KVWindowContainerView::KVWindowContainerView(QWidget* parent) : ZRFlippedView(parent) {}

KVWindowContainerView::~KVWindowContainerView() = default;

void KVWindowContainerView::setUberView(QWidget* view) {
    m_uberView = view;
    if (view && view->parentWidget() != this)
        view->setParent(this);
}

void KVWindowContainerView::layoutSubviews() {
    if (m_uberView)
        m_uberView->setGeometry(uberViewRectForBounds(QRectF(0, 0, width(), height())).toRect());
}
