// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QWidgetAction>

class KVToolbarProgressView;

// The toolbar item that shows the activity display.
class KVToolbarProgressItem : public QWidgetAction {
    Q_OBJECT

public:
    using QWidgetAction::QWidgetAction;

    void awakeFromNib();
    KVToolbarProgressView* progressView() const;
};
