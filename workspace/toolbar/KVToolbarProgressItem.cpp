// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarProgressItem.h"

#include "workspace/toolbar/KVToolbarProgressView.h"

// Creates the activity view and hands it to the action, which owns it from then on. Until a
// default widget is set, progressView returns null.
void KVToolbarProgressItem::awakeFromNib() {
    auto* view = new KVToolbarProgressView(QRect(0, 0, 100, 100));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setDefaultWidget(view);
    view->setNeedsLayout();
}

KVToolbarProgressView* KVToolbarProgressItem::progressView() const {
    return qobject_cast<KVToolbarProgressView*>(defaultWidget());
}
