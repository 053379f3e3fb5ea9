// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The split container's sizes and open states in the user settings.
#include "toolkit/split/IDEUberView.h"

#include "toolkit/split/IDEUberViewPane.h"
#include "toolkit/split/IDEUberViewSplitView.h"

#include "platform/SettingsStore.h"

#include <QVariantMap>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// A region's keys: "IDEUberViewIsLeftViewOpen", "IDEUberViewLeftViewWidth" and its dictionary
// "IDEUberViewLeftViewWidthDictionary" (per identifier); a sub-pane's sizes are heights, and
// the bottom sub-panes' keys are their own, apart from the top ones, which every reader takes
// as the position of the column's divider.
QString openKey(const QString& name) {
    return QStringLiteral("IDEUberViewIs") + name + QStringLiteral("ViewOpen");
}

QString extentKey(const QString& name, const QString& dimension) {
    return QStringLiteral("IDEUberView") + name + QStringLiteral("View") + dimension;
}

QString extentsKey(const QString& name, const QString& dimension) {
    return extentKey(name, dimension) + QStringLiteral("Dictionary");
}

QString dimensionOf(const IDEUberViewRegion& region) {
    return region.isColumn() ? kWidth : kHeight;
}

// One open flag, in the order they are stored and reflected: a side region itself (no
// sub-pane) or one of a column's sub-panes.
struct OpenFlag {
    IDEUberViewRegion* region;
    IDEUberViewClientPane* subpane;

    bool& open() const { return subpane ? subpane->open : region->open; }
    QString key() const { return openKey(subpane ? region->nameOf(*subpane) : region->name()); }
};

std::array<OpenFlag, 8> openFlagsOf(IDEUberViewRegion& left, IDEUberViewRegion& right, IDEUberViewRegion& top,
                                    IDEUberViewRegion& bottom) {
    return {{{&left, nullptr},
             {&left, &left.top},
             {&left, &left.bottom},
             {&right, nullptr},
             {&right, &right.top},
             {&right, &right.bottom},
             {&top, nullptr},
             {&bottom, nullptr}}};
}

// A frame extent as stored: truncated to a 32-bit whole number, made positive.
double measured(double extent, bool atLeastOne) {
    const double whole =
        std::isfinite(extent) ? std::abs(static_cast<double>(static_cast<std::int32_t>(extent))) : 0;
    return atLeastOne && whole < 1 ? 1 : whole;
}

void setFrame(QWidget* view, double x, double y, double width, double height) {
    view->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                      std::max(0, static_cast<int>(std::lround(width))),
                      std::max(0, static_cast<int>(std::lround(height))));
}

} // namespace

QString IDEUberView::makeKey(const QString& baseKey) const {
    return m_autosaveName.isEmpty() ? baseKey : m_autosaveName + QLatin1Char('-') + baseKey;
}

void IDEUberView::storeSplitPositions() {
    storeOpenStates();
    storeLeftSplitPosition();
    storeRightSplitPosition();
    storeTopSplitPosition();
    storeBottomSplitPosition();
    storeLeftTopSplitPosition();
    storeRightTopSplitPosition();
}

void IDEUberView::storeOpenStates() {
    for (const OpenFlag& flag : openFlagsOf(m_left, m_right, m_top, m_bottom))
        m_settings->setValue(makeKey(flag.key()), flag.open());
    m_settings->flush();
}

void IDEUberView::storeExtent(double extent, bool atLeastOne, const QString& identifier, const QString& name,
                              const QString& dimension) {
    const double value = measured(extent, atLeastOne);
    if (!identifier.isEmpty())
        setExtentForIdentifierInDictionaryForKey(value, identifier, extentsKey(name, dimension));
    else
        m_settings->setValue(makeKey(extentKey(name, dimension)), static_cast<float>(value));
}

void IDEUberView::setExtentForIdentifierInDictionaryForKey(double extent, const QString& identifier,
                                                           const QString& key) {
    QVariantMap extents = m_settings->value(makeKey(key)).toMap();
    extents.insert(identifier, static_cast<float>(extent));
    m_settings->setValue(makeKey(key), extents);
}

void IDEUberView::storeRegionExtent(const IDEUberViewRegion& region) {
    if (!region.open)
        return;
    // A column's width, a row's height; the bottom row measures its client view (0 without
    // one). The left column and the top row keep at least 1.
    double extent = 0;
    if (region.isColumn())
        extent = region.pane->width();
    else if (region.isLeading())
        extent = region.pane->height();
    else
        extent = region.view ? region.view->height() : 0;
    storeExtent(extent, region.isLeading(), region.identifier, region.name(), dimensionOf(region));
}

void IDEUberView::storeSubpaneExtent(const IDEUberViewRegion& column, const IDEUberViewClientPane& subpane) {
    if (column.open && column.top.open && column.bottom.open)
        storeExtent(subpane.pane->height(), true, column.identifier, column.nameOf(subpane), kHeight);
}

void IDEUberView::restoreSplitPositions() {
    restoreOpenStates();
    restoreLeftSplitPosition();
    restoreRightSplitPosition();
    restoreTopSplitPosition();
    restoreBottomSplitPosition();
    restoreLeftTopSplitPosition();
    restoreRightTopSplitPosition();
}

void IDEUberView::restoreOpenStates() {
    for (const OpenFlag& flag : openFlagsOf(m_left, m_right, m_top, m_bottom)) {
        const QVariant value = m_settings->value(makeKey(flag.key()));
        if (value.isValid())
            flag.open() = value.toBool();
    }
}

void IDEUberView::reflectStoredOpenStates() {
    restoreOpenStates();
    for (const OpenFlag& flag : openFlagsOf(m_left, m_right, m_top, m_bottom)) {
        if (!flag.open())
            continue;
        if (flag.subpane)
            openSubpane(*flag.region, *flag.subpane, nullptr);
        else if (flag.region->isColumn())
            openColumn(*flag.region, nullptr);
        else
            openRow(*flag.region, nullptr);
    }
}

double IDEUberView::storedExtent(bool open, const QString& identifier, const QString& name,
                                 const QString& dimension, double fallback) const {
    if (!open)
        return 0;
    const QVariant value =
        identifier.isEmpty()
            ? m_settings->value(makeKey(extentKey(name, dimension)))
            : m_settings->value(makeKey(extentsKey(name, dimension))).toMap().value(identifier);
    bool ok = false;
    const float extent = value.toFloat(&ok);
    return value.isValid() && ok ? static_cast<double>(extent) : fallback;
}

double IDEUberView::storedRegionExtent(const IDEUberViewRegion& region) const {
    return storedExtent(region.open, region.identifier, region.name(), dimensionOf(region),
                        region.preferredExtent);
}

double IDEUberView::storedSubpanePosition(const IDEUberViewRegion& column,
                                          const IDEUberViewClientPane& subpane) const {
    // Both read the top sub-pane's height; without one, the bottom sub-pane has its
    // preferred height.
    const double fallback = &subpane == &column.top ? column.preferredBottomExtent
                                                    : column.split->height() - column.preferredBottomExtent;
    return storedExtent(column.open, column.identifier, column.nameOf(column.top), kHeight, fallback);
}

void IDEUberView::restoreLeftSplitPosition() {
    const double l = storedLeftSplitPosition();
    // The middle keeps its right edge (with the column closed it starts at 0 and spans the
    // width), so restoring an open column again does not narrow the middle once more.
    const QRect middle = m_horizontalSplitView->geometry();
    setFrame(m_horizontalSplitView, l, middle.y(), middle.x() + middle.width() - l, middle.height());
    const QRect left = m_left.pane->geometry();
    setFrame(m_left.pane, left.x(), left.y(), l, left.height());
}

void IDEUberView::restoreRightSplitPosition() {
    const double r = storedRightSplitPosition();
    const double w = m_verticalSplitView->width();
    const QRect middle = m_horizontalSplitView->geometry();
    setFrame(m_horizontalSplitView, middle.x(), middle.y(), w - std::abs(m_left.pane->width()) - r,
             middle.height());
    const QRect right = m_right.pane->geometry();
    setFrame(m_right.pane, w - r, right.y(), r, right.height());
}

void IDEUberView::restoreTopSplitPosition() {
    const double p = storedTopSplitPosition();
    const double t = m_horizontalSplitView->dividerThickness();
    // The middle keeps its bottom edge, as the middle column keeps its right edge above.
    const QRect mid = m_mid.pane->geometry();
    setFrame(m_mid.pane, mid.x(), p, mid.width(), mid.y() + mid.height() - (p - t));
    const QRect top = m_top.pane->geometry();
    setFrame(m_top.pane, top.x(), top.y(), top.width(), p);
}

void IDEUberView::restoreBottomSplitPosition() {
    const double b = storedBottomSplitPosition();
    const double t = m_horizontalSplitView->dividerThickness();
    const double h = m_horizontalSplitView->height();
    const double topHeight = measured(m_top.pane->height(), false);
    const QRect mid = m_mid.pane->geometry();
    const double midHeight = std::max(0.0, h - topHeight - b - t);
    setFrame(m_mid.pane, mid.x(), mid.y(), mid.width(), midHeight);
    // As wide as the column now: a wider pane would stay so until the window is next resized.
    setFrame(m_bottom.pane, m_bottom.pane->x(), mid.y() + midHeight + t, m_horizontalSplitView->width(), b);
}

void IDEUberView::restoreSubpanePosition(IDEUberViewRegion& column) {
    const double p = storedSubpanePosition(column, column.top);
    if (column.bottom.open) {
        const QRect b = column.split->rect();
        const double t = column.split->dividerThickness();
        setFrame(column.bottom.pane, b.x(), p + t, b.width(), b.height() - p - t);
    }
    column.split->setPositionOfDividerAtIndex(p, 0);
}

void IDEUberView::resetToPreferredSplitPositions(QObject*) {
    // The side regions' sizes go, plain keys first; the sub-pane heights and the open flags stay.
    const IDEUberViewRegion* sides[] = {&m_left, &m_right, &m_top, &m_bottom};
    for (const IDEUberViewRegion* region : sides)
        m_settings->remove(makeKey(extentKey(region->name(), dimensionOf(*region))));
    for (const IDEUberViewRegion* region : sides)
        m_settings->remove(makeKey(extentsKey(region->name(), dimensionOf(*region))));
    m_settings->flush();
    restoreSplitPositions();
}

void IDEUberView::timerFired() {
    storeOpenStates();
    const QList<QPointer<IDEUberViewSplitView>> sized = std::exchange(m_userSizedSplitViews, {});
    for (const QPointer<IDEUberViewSplitView>& splitView : sized) {
        if (!splitView)
            continue;
        if (splitView == m_verticalSplitView) {
            storeRegionExtent(m_left);
            storeRegionExtent(m_right);
        } else if (splitView == m_horizontalSplitView) {
            storeRegionExtent(m_top);
            storeRegionExtent(m_bottom);
        } else if (const IDEUberViewRegion* column = columnWithSplitView(*splitView)) {
            storeSubpaneExtent(*column, column->top);
        }
    }
}

void IDEUberView::scheduleStore(QTimer& timer, IDEUberViewSplitView& splitView) {
    if (splitView.takeUserMovedDivider() && !m_userSizedSplitViews.contains(&splitView))
        m_userSizedSplitViews.append(&splitView);
    timer.start(100);
}
