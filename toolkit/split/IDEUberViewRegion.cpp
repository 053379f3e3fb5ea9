// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberViewRegion.h"

#include "toolkit/split/IDEUberView.h"

// Answers what a region and its sub-panes are called and which widget fills its pane, with a
// sub-pane's name built on its region's.
QString IDEUberViewRegion::name() const {
    switch (side) {
    case Side::Left:
        return QStringLiteral("Left");
    case Side::Right:
        return QStringLiteral("Right");
    case Side::Top:
        return QStringLiteral("Top");
    case Side::Bottom:
        break;
    }
    return QStringLiteral("Bottom");
}

QString IDEUberViewRegion::nameOf(const IDEUberViewClientPane& subpane) const {
    // Sub-panes are told apart by address, so a copy of the top one would be named as the bottom.
    return name() + (&subpane == &top ? QStringLiteral("Top") : QStringLiteral("Bottom"));
}

QWidget* IDEUberViewRegion::content() const {
    return isColumn() ? static_cast<QWidget*>(split.data()) : view.data();
}
