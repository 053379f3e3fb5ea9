// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarButtonItem.h"

#include "workspace/toolbar/KVToolbarButton.h"
#include "workspace/toolbar/KVToolbarButtonCell.h"

// Wraps a KVToolbarButton in an action and keeps their checked states in step. awakeFromNib copies
// the icon and tool tip once, so they must be set before it runs.
KVToolbarButtonItem::KVToolbarButtonItem(int tag, QObject* parent) : QWidgetAction(parent), m_tag(tag) {}

KVToolbarButtonItem::~KVToolbarButtonItem() = default;

void KVToolbarButtonItem::awakeFromNib() {
    auto* button = new KVToolbarButton(QRect(0, 0, 28, 23));
    // The button carries its item's tag, which chooses its drawing.
    button->setTag(m_tag);
    const bool toggle = m_tag == KVToolbarButtonCell::BreakpointsTag;
    button->setCheckable(toggle);
    if (toggle)
        setCheckable(true);
    if (!icon().isNull())
        button->setIcon(icon());
    button->setToolTip(toolTip());
    // The item is checked before triggered goes out, so handlers see the new state. The echo
    // through toggled sets the button to the value it already has, which ends the loop.
    connect(button, &QPushButton::clicked, this, [this](bool checked) {
        if (isCheckable())
            setChecked(checked);
        Q_EMIT triggered(checked);
    });
    connect(this, &QAction::toggled, button, [button](bool on) { button->setChecked(on); });
    setButton(button);
}

void KVToolbarButtonItem::setButton(KVToolbarButton* button) {
    m_button = button;
    setDefaultWidget(button);
}
