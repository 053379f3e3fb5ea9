// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QAbstractButton;
class QPainter;
class QRect;
class WTTabListItem;

// How the tab strip looks: tab extents, the strip's height, the title editor's font, which
// buttons there are, where a cell's parts go and how a cell is drawn. This base gives the
// neutral answers (zero extents and rectangles, nothing drawn); concrete styles override what
// they need. A style holds nothing: everything it draws comes from the cell it is given.
class WTTabListItemStyle {
public:
    virtual ~WTTabListItemStyle() = default;

    // Metrics and flags, asked by the strip controller and the window.
    virtual QString name() const { return QString(); }
    virtual double tabItemExtentForScrollSizeIsPortrait(QSizeF scrollSize, bool isPortrait) const;
    virtual double tabItemMinimumExtent() const { return 0; }
    virtual double preferredTabItemFixedExtent() const { return 0; }
    virtual QFont titleFont() const { return QFont(); }
    virtual Qt::Alignment titleTextAlignment() const { return Qt::AlignLeft; }
    virtual std::unique_ptr<QAbstractButton> newCloseTabButtonWithFrame(const QRect& frame) const;
    virtual bool displaysClippedItems() const { return true; }
    virtual bool wantsSquishedItems() const { return true; }
    virtual bool wantsCloseButton() const { return true; }
    virtual bool wantsOverflowButton() const { return false; }
    virtual std::unique_ptr<QAbstractButton> newOverflowButtonWithFrame(const QRect& frame) const;

    // The application image `name`; a null image when there is none.
    static QImage imageNamed(const QString& name);

    // Geometry and drawing of one cell, in the cell's coordinates.
    virtual QRectF tabListItemBorderRectForBounds(const WTTabListItem& item, const QRectF& bounds) const;
    virtual QRectF tabListItemTitleRectForBounds(const WTTabListItem& item, const QRectF& bounds) const;
    virtual QRectF tabListItemCloseButtonRectForBounds(const WTTabListItem& item, const QRectF& bounds) const;
    virtual QRectF tabListItemProgressIndicatorRectForBounds(const WTTabListItem& item,
                                                             const QRectF& bounds) const;
    virtual QRectF tabListItemThumbnailRectForBounds(const WTTabListItem& item, const QRectF& bounds) const;
    virtual void needsDisplayInListItem(WTTabListItem& item) const { Q_UNUSED(item); }
    virtual void layoutSubviewsInTabListItem(WTTabListItem& item) const { Q_UNUSED(item); }
    virtual void drawTabListItemInContext(WTTabListItem& item, QPainter& painter) const {
        Q_UNUSED(item);
        Q_UNUSED(painter);
    }
};
