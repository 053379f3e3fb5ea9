// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabs/WTTabListItemStyle.h"

// The "Flat" tab look: 221-pixel tabs (never narrower than 60 when squeezed) on a 21-pixel
// strip, light gradients with a separator at each tab's trailing edge, a close button at the
// leading end and an overflow button for the tabs that do not fit.
class WTTabListItemStyleFlat : public WTTabListItemStyle {
public:
    // Registers the style under its name with the tab strip; called once at start-up.
    static void registerStyle();

    QString name() const override { return QStringLiteral("Flat"); }
    double tabItemExtentForScrollSizeIsPortrait(QSizeF scrollSize, bool isPortrait) const override;
    double tabItemMinimumExtent() const override { return 60; }
    double preferredTabItemFixedExtent() const override { return 21; }
    QFont titleFont() const override;
    Qt::Alignment titleTextAlignment() const override { return Qt::AlignLeft; }
    std::unique_ptr<QAbstractButton> newCloseTabButtonWithFrame(const QRect& frame) const override;
    bool displaysClippedItems() const override { return true; }
    bool wantsCloseButton() const override { return true; }
    bool wantsOverflowButton() const override { return true; }
    std::unique_ptr<QAbstractButton> newOverflowButtonWithFrame(const QRect& frame) const override;

    QRectF tabListItemBorderRectForBounds(const WTTabListItem& item, const QRectF& bounds) const override;
    QRectF tabListItemTitleRectForBounds(const WTTabListItem& item, const QRectF& bounds) const override;
    QRectF tabListItemCloseButtonRectForBounds(const WTTabListItem& item,
                                               const QRectF& bounds) const override;
    void needsDisplayInListItem(WTTabListItem& item) const override;
    void layoutSubviewsInTabListItem(WTTabListItem& item) const override;
    void drawTabListItemInContext(WTTabListItem& item, QPainter& painter) const override;

    // The look of one window state and selection.
    struct Look {
        QColor gradientStart;
        QColor gradientEnd;
        QColor lineColor;
        QFont titleFont;
        QColor titleColor;
        QColor titleShadowColor;
    };
    static const Look& lookFor(bool mainWindow, bool selected);
};
