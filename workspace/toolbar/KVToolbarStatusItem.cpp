// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarStatusItem.h"

#include "workspace/toolbar/KVToolbarStatusView.h"

// Puts the status view into the toolbar at a fixed size, since minimum and maximum are both 500 x
// 30. The action takes ownership of the view.
void KVToolbarStatusItem::awakeFromNib() {
    auto* view = new KVToolbarStatusView(QRect(QPoint(0, 0), minSize()));
    view->setMinimumSize(minSize());
    view->setMaximumSize(maxSize());
    setDefaultWidget(view);
    view->setNeedsLayout();
}

KVToolbarStatusView* KVToolbarStatusItem::statusView() const {
    return qobject_cast<KVToolbarStatusView*>(defaultWidget());
}
