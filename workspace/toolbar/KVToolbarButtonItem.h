// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidgetAction>

#include "workspace/toolbar/KVToolbarButton.h"

// A toolbar item shown as a KVToolbarButton. The breakpoints item (tag 2040) is an on/off
// toggle; every other one is a push button. Pressing the button triggers the item.
class KVToolbarButtonItem : public QWidgetAction {
    Q_OBJECT

public:
    explicit KVToolbarButtonItem(int tag, QObject* parent = nullptr);
    ~KVToolbarButtonItem() override;

    int tag() const { return m_tag; }
    // Builds the button from the item's tag, image and action.
    void awakeFromNib();

    QSize minSize() const { return QSize(33, 33); }
    QSize maxSize() const { return QSize(33, 33); }

    KVToolbarButton* button() const { return m_button; }
    void setButton(KVToolbarButton* button);

private:
    int m_tag = 0;
    QPointer<KVToolbarButton> m_button;
};
