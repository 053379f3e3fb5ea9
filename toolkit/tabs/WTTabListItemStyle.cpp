// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabListItemStyle.h"

#include "platform/Images.h"

#include <QAbstractButton>

// Supplies the answers a tab style gives when it overrides nothing: a zero extent, no buttons of
// its own and null rectangles, with image names looked up among the application's images.
double WTTabListItemStyle::tabItemExtentForScrollSizeIsPortrait(QSizeF, bool) const {
    return 0;
}

// Null means no special button, not that none is wanted: WTTabListItem::closeButton() then makes a
// plain one. A style refuses the button through wantsCloseButton().
std::unique_ptr<QAbstractButton> WTTabListItemStyle::newCloseTabButtonWithFrame(const QRect&) const {
    return nullptr;
}

std::unique_ptr<QAbstractButton> WTTabListItemStyle::newOverflowButtonWithFrame(const QRect&) const {
    return nullptr;
}

// Static, so the Flat buttons can load their images without a style object.
QImage WTTabListItemStyle::imageNamed(const QString& name) {
    return platform::imageDataNamed(name);
}

QRectF WTTabListItemStyle::tabListItemBorderRectForBounds(const WTTabListItem&, const QRectF&) const {
    return QRectF();
}

QRectF WTTabListItemStyle::tabListItemTitleRectForBounds(const WTTabListItem&, const QRectF&) const {
    return QRectF();
}

QRectF WTTabListItemStyle::tabListItemCloseButtonRectForBounds(const WTTabListItem&, const QRectF&) const {
    return QRectF();
}

QRectF WTTabListItemStyle::tabListItemProgressIndicatorRectForBounds(const WTTabListItem&,
                                                                     const QRectF&) const {
    return QRectF();
}

QRectF WTTabListItemStyle::tabListItemThumbnailRectForBounds(const WTTabListItem&, const QRectF&) const {
    return QRectF();
}
