// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QSize>
#include <QWidgetAction>

class KVToolbarStatusView;

// The wide toolbar item that shows the status display.
class KVToolbarStatusItem : public QWidgetAction {
    Q_OBJECT

public:
    using QWidgetAction::QWidgetAction;

    QSize minSize() const { return QSize(500, 30); }
    QSize maxSize() const { return QSize(500, 30); }

    void awakeFromNib();
    KVToolbarStatusView* statusView() const;
};
