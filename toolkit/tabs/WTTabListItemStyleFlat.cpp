// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabListItemStyleFlat.h"

#include "toolkit/tabs/WTTabListItem.h"
#include "toolkit/tabs/WTTabListItemFlatStyleButtons.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// Draws and lays out tabs in the "Flat" look. Colours and fonts come from a table of four looks
// chosen by main window and selection, while positions are fixed numbers or follow from the cell's
// bounds. The cell calls in with itself as argument: the display hook passes the selection to the
// close button, the layout hook places that button, and drawing paints gradient, lines and title
// in that order. The style keeps no state per tab.
QFont titleFontOfWeight(bool bold) {
    QFont font;
    // A size in pixels keeps the text in proportion to the 13-pixel title rectangle whatever the
    // screen's point scaling.
    font.setPixelSize(10);
    font.setBold(bold);
    return font;
}

QColor grey(double level, double alpha = 1.0) {
    return QColor::fromRgbF(level, level, level, alpha);
}

} // namespace

void WTTabListItemStyleFlat::registerStyle() {
    // The strip gets a factory, and each call of it makes a separate style object.
    WTTabsListViewController::registerStyleClassForName(
        [] { return std::make_unique<WTTabListItemStyleFlat>(); }, QStringLiteral("Flat"));
}

const WTTabListItemStyleFlat::Look& WTTabListItemStyleFlat::lookFor(bool mainWindow, bool selected) {
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // The row order must match the index computed below.
    static const std::array<Look, 4> looks{{
        // main, selected
        {ZRColorFromRGBValue(0xEEEEEE), ZRColorFromRGBValue(0xBBBBBB), ZRColorFromRGBValue(0x777777),
         titleFontOfWeight(true), grey(0.3), grey(1.0, 0.5)},
        // main, not selected
        {ZRColorFromRGBValue(0xAAAAAA), ZRColorFromRGBValue(0xBBBBBB), ZRColorFromRGBValue(0x7A7A7A),
         titleFontOfWeight(false), grey(0.3), grey(1.0, 0.3)},
        // not main, selected
        {ZRColorFromRGBValue(0xEFEFEF), ZRColorFromRGBValue(0xDDDDDD), ZRColorFromRGBValue(0xAAAAAA),
         titleFontOfWeight(true), grey(0.6), grey(1.0, 0.3)},
        // not main, not selected
        {ZRColorFromRGBValue(0xCCCCCC), ZRColorFromRGBValue(0xCFCFCF), ZRColorFromRGBValue(0xAAAAAA),
         titleFontOfWeight(false), grey(0.6), grey(1.0, 0.3)},
    }};
    // Main window adds 0 or 2, selection 0 or 1: a selected tab in a window that is not main gives
    // 2 + 0, the third row.
    return looks[(mainWindow ? 0 : 2) + (selected ? 0 : 1)];
}

double WTTabListItemStyleFlat::tabItemExtentForScrollSizeIsPortrait(QSizeF, bool) const {
    // The same for any scroll size and orientation.
    return 221;
}

QFont WTTabListItemStyleFlat::titleFont() const {
    // Takes the unselected look, so this font is regular weight even though a selected tab's title
    // is drawn bold.
    return lookFor(true, false).titleFont;
}

std::unique_ptr<QAbstractButton>
WTTabListItemStyleFlat::newCloseTabButtonWithFrame(const QRect& frame) const {
    // Made without a parent; the caller owns it until it gives it one.
    return std::make_unique<WTTabListItemFlatStyleCloseButton>(frame);
}

std::unique_ptr<QAbstractButton>
WTTabListItemStyleFlat::newOverflowButtonWithFrame(const QRect& frame) const {
    return std::make_unique<WTTabListItemFlatStyleOverflowButton>(frame);
}

QRectF WTTabListItemStyleFlat::tabListItemBorderRectForBounds(const WTTabListItem&, const QRectF& b) const {
    // The half pixel puts a one-pixel outline on pixel centres: an origin of 0,0 becomes 0.5,0.5.
    return QRectF(std::floor(b.x()) + 0.5, std::floor(b.y()) + 0.5, std::round(b.width()),
                  std::round(b.height()));
}

QRectF WTTabListItemStyleFlat::tabListItemTitleRectForBounds(const WTTabListItem& item,
                                                             const QRectF& b) const {
    // The text starts after the close button, which spans 5 to 17, and keeps 5 pixels free at the
    // right. A 221-pixel tab gets 221 - 26 = 195 pixels of title with the button and 211 without.
    const double x0 = item.showsCloseButton() ? 21 : 5;
    return QRectF(x0, 4.5, std::round(b.width() - (5 + x0)), 13);
}

QRectF WTTabListItemStyleFlat::tabListItemCloseButtonRectForBounds(const WTTabListItem&,
                                                                   const QRectF&) const {
    return QRectF(5, 5, 12, 13);
}

void WTTabListItemStyleFlat::needsDisplayInListItem(WTTabListItem& item) const {
    // closeButton() creates the button on demand, so tabs that show none return before asking.
    if (!item.showsCloseButton())
        return;
    // A button of another class, such as one given through setCloseButton(), has no selected image
    // and is left alone.
    if (auto* button = qobject_cast<WTTabListItemFlatStyleCloseButton*>(item.closeButton()))
        button->setSelected(item.isSelected());
}

void WTTabListItemStyleFlat::layoutSubviewsInTabListItem(WTTabListItem& item) const {
    if (!item.showsCloseButton())
        return;
    if (QAbstractButton* button = item.closeButton())
        button->setGeometry(tabListItemCloseButtonRectForBounds(item, QRectF(item.rect())).toRect());
}

void WTTabListItemStyleFlat::drawTabListItemInContext(WTTabListItem& item, QPainter& painter) const {
    const Look& look = lookFor(item.isInMainWindow(), item.isSelected());
    const QRectF b = item.rect();

    // The cell is drawn top down: the gradient's first colour is at the top edge.
    ZRGradient(look.gradientStart, look.gradientEnd).fillRect(painter, b, 270);
    painter.setPen(QPen(look.lineColor, 1.0));
    // The last tab goes without its trailing separator when squished.
    if (!(item.isSquished() && item.isLast())) {
        // The centre of the last pixel column: a width of 221 gives 220.5.
        const double X = std::round(b.x() + b.width() - 1) + 0.5;
        painter.drawLine(QPointF(X, b.y()), QPointF(X, b.y() + b.height()));
    }
    const double Y = std::floor(b.y()) + 0.5;
    painter.drawLine(QPointF(b.x(), Y), QPointF(b.x() + b.width(), Y));

    const QRectF titleRect = tabListItemTitleRectForBounds(item, b);
    const QFontMetricsF metrics(look.titleFont);
    // Measured with the font used for drawing, since bold text is wider and would otherwise be cut
    // at the wrong place. The edited mark is in front, so shortening at the right keeps it.
    const QString title = metrics.elidedText(item.shownTitle(), Qt::ElideRight, titleRect.width());
    painter.setFont(look.titleFont);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(look.titleShadowColor);
    // The shadow is the same text one pixel lower, drawn first so that the title covers it.
    painter.drawText(titleRect.translated(0, 1), flags, title);
    painter.setPen(look.titleColor);
    painter.drawText(titleRect, flags, title);
    // The close button is a child: it is drawn with the cell. Asking it to draw again from
    // here had the cell drawn again, and so on for as long as the window was open.
}
