// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The split container's sizes and open states in the user settings.
#include "toolkit/split/IDEUberView.h"

#include "toolkit/split/IDEUberViewPane.h"
#include "toolkit/split/IDEUberViewSplitView.h"

#include "platform/SettingsStore.h"

#include <QVariantMap>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kLeftOpen = QStringLiteral("IDEUberViewIsLeftViewOpen");
const QString kLeftTopOpen = QStringLiteral("IDEUberViewIsLeftTopViewOpen");
const QString kLeftBottomOpen = QStringLiteral("IDEUberViewIsLeftBottomViewOpen");
const QString kRightOpen = QStringLiteral("IDEUberViewIsRightViewOpen");
const QString kRightTopOpen = QStringLiteral("IDEUberViewIsRightTopViewOpen");
const QString kRightBottomOpen = QStringLiteral("IDEUberViewIsRightBottomViewOpen");
const QString kTopOpen = QStringLiteral("IDEUberViewIsTopViewOpen");
const QString kBottomOpen = QStringLiteral("IDEUberViewIsBottomViewOpen");
const QString kLeftWidth = QStringLiteral("IDEUberViewLeftViewWidth");
const QString kLeftWidths = QStringLiteral("IDEUberViewLeftViewWidthDictionary");
const QString kRightWidth = QStringLiteral("IDEUberViewRightViewWidth");
const QString kRightWidths = QStringLiteral("IDEUberViewRightViewWidthDictionary");
const QString kTopHeight = QStringLiteral("IDEUberViewTopViewHeight");
const QString kTopHeights = QStringLiteral("IDEUberViewTopViewHeightDictionary");
const QString kBottomHeight = QStringLiteral("IDEUberViewBottomViewHeight");
const QString kBottomHeights = QStringLiteral("IDEUberViewBottomViewHeightDictionary");
const QString kLeftTopHeight = QStringLiteral("IDEUberViewLeftTopViewHeight");
const QString kLeftTopHeights = QStringLiteral("IDEUberViewLeftTopViewHeightDictionary");
const QString kRightTopHeight = QStringLiteral("IDEUberViewRightTopViewHeight");
const QString kRightTopHeights = QStringLiteral("IDEUberViewRightTopViewHeightDictionary");
// The bottom sub-pane heights live apart from the top ones, which every reader takes as the
// position of the column's divider.
const QString kLeftBottomHeight = QStringLiteral("IDEUberViewLeftBottomViewHeight");
const QString kLeftBottomHeights = QStringLiteral("IDEUberViewLeftBottomViewHeightDictionary");
const QString kRightBottomHeight = QStringLiteral("IDEUberViewRightBottomViewHeight");
const QString kRightBottomHeights = QStringLiteral("IDEUberViewRightBottomViewHeightDictionary");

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
    const std::pair<const QString&, bool> flags[] = {
        {kLeftOpen, m_leftViewOpen},
        {kLeftTopOpen, m_leftTopViewOpen},
        {kLeftBottomOpen, m_leftBottomViewOpen},
        {kRightOpen, m_rightViewOpen},
        {kRightTopOpen, m_rightTopViewOpen},
        {kRightBottomOpen, m_rightBottomViewOpen},
        {kTopOpen, m_topViewOpen},
        {kBottomOpen, m_bottomViewOpen},
    };
    for (const auto& [key, open] : flags)
        m_settings->setValue(makeKey(key), open);
    m_settings->flush();
}

void IDEUberView::storeExtent(double extent, bool atLeastOne, const QString& identifier,
                              const QString& plainKey, const QString& dictionaryKey) {
    const double value = measured(extent, atLeastOne);
    if (!identifier.isEmpty())
        setExtentForIdentifierInDictionaryForKey(value, identifier, dictionaryKey);
    else
        m_settings->setValue(makeKey(plainKey), static_cast<float>(value));
}

void IDEUberView::setExtentForIdentifierInDictionaryForKey(double extent, const QString& identifier,
                                                           const QString& key) {
    QVariantMap extents = m_settings->value(makeKey(key)).toMap();
    extents.insert(identifier, static_cast<float>(extent));
    m_settings->setValue(makeKey(key), extents);
}

void IDEUberView::storeLeftSplitPosition() {
    if (m_leftViewOpen)
        storeExtent(m_leftSuperview->width(), true, m_currentLeftIdentifier, kLeftWidth, kLeftWidths);
}

void IDEUberView::storeRightSplitPosition() {
    if (m_rightViewOpen)
        storeExtent(m_rightSuperview->width(), false, m_currentRightIdentifier, kRightWidth, kRightWidths);
}

void IDEUberView::storeTopSplitPosition() {
    if (m_topViewOpen)
        storeExtent(m_topSuperview->height(), true, m_currentTopIdentifier, kTopHeight, kTopHeights);
}

void IDEUberView::storeBottomSplitPosition() {
    if (m_bottomViewOpen)
        storeExtent(m_bottomView ? m_bottomView->height() : 0, false, m_currentBottomIdentifier,
                    kBottomHeight, kBottomHeights);
}

void IDEUberView::storeLeftTopSplitPosition() {
    if (m_leftViewOpen && m_leftTopViewOpen && m_leftBottomViewOpen)
        storeExtent(m_leftTopSuperview->height(), true, m_currentLeftIdentifier, kLeftTopHeight,
                    kLeftTopHeights);
}

void IDEUberView::storeRightTopSplitPosition() {
    if (m_rightViewOpen && m_rightTopViewOpen && m_rightBottomViewOpen)
        storeExtent(m_rightTopSuperview->height(), true, m_currentRightIdentifier, kRightTopHeight,
                    kRightTopHeights);
}

void IDEUberView::storeLeftBottomSplitPosition() {
    if (m_leftViewOpen && m_leftTopViewOpen && m_leftBottomViewOpen)
        storeExtent(m_leftBottomSuperview->height(), true, m_currentLeftIdentifier, kLeftBottomHeight,
                    kLeftBottomHeights);
}

void IDEUberView::storeRightBottomSplitPosition() {
    if (m_rightViewOpen && m_rightTopViewOpen && m_rightBottomViewOpen)
        storeExtent(m_rightBottomSuperview->height(), true, m_currentRightIdentifier, kRightBottomHeight,
                    kRightBottomHeights);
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
    const std::pair<const QString&, bool&> flags[] = {
        {kLeftOpen, m_leftViewOpen},
        {kLeftTopOpen, m_leftTopViewOpen},
        {kLeftBottomOpen, m_leftBottomViewOpen},
        {kRightOpen, m_rightViewOpen},
        {kRightTopOpen, m_rightTopViewOpen},
        {kRightBottomOpen, m_rightBottomViewOpen},
        {kTopOpen, m_topViewOpen},
        {kBottomOpen, m_bottomViewOpen},
    };
    for (const auto& [key, flag] : flags) {
        const QVariant value = m_settings->value(makeKey(key));
        if (value.isValid())
            flag = value.toBool();
    }
}

void IDEUberView::reflectStoredOpenStates() {
    restoreOpenStates();
    if (m_leftViewOpen)
        openLeftView();
    if (m_leftTopViewOpen)
        openLeftTopView();
    if (m_leftBottomViewOpen)
        openLeftBottomView();
    if (m_rightViewOpen)
        openRightView();
    if (m_rightTopViewOpen)
        openRightTopView();
    if (m_rightBottomViewOpen)
        openRightBottomView();
    if (m_topViewOpen)
        openTopView();
    if (m_bottomViewOpen)
        openBottomView();
}

double IDEUberView::storedExtent(bool open, const QString& identifier, const QString& plainKey,
                                 const QString& dictionaryKey, double fallback) const {
    if (!open)
        return 0;
    const QVariant value = identifier.isEmpty()
                               ? m_settings->value(makeKey(plainKey))
                               : m_settings->value(makeKey(dictionaryKey)).toMap().value(identifier);
    bool ok = false;
    const float extent = value.toFloat(&ok);
    return value.isValid() && ok ? static_cast<double>(extent) : fallback;
}

double IDEUberView::storedLeftSplitPosition() const {
    return storedExtent(m_leftViewOpen, m_currentLeftIdentifier, kLeftWidth, kLeftWidths,
                        m_preferredLeftSplitWidth);
}

double IDEUberView::storedRightSplitPosition() const {
    return storedExtent(m_rightViewOpen, m_currentRightIdentifier, kRightWidth, kRightWidths,
                        m_preferredRightSplitWidth);
}

double IDEUberView::storedTopSplitPosition() const {
    return storedExtent(m_topViewOpen, m_currentTopIdentifier, kTopHeight, kTopHeights,
                        m_preferredTopSplitHeight);
}

double IDEUberView::storedBottomSplitPosition() const {
    return storedExtent(m_bottomViewOpen, m_currentBottomIdentifier, kBottomHeight, kBottomHeights,
                        m_preferredBottomSplitHeight);
}

double IDEUberView::storedLeftTopSplitPosition() const {
    return storedExtent(m_leftViewOpen, m_currentLeftIdentifier, kLeftTopHeight, kLeftTopHeights,
                        m_preferredLeftBottomSplitHeight);
}

double IDEUberView::storedRightTopSplitPosition() const {
    return storedExtent(m_rightViewOpen, m_currentRightIdentifier, kRightTopHeight, kRightTopHeights,
                        m_preferredRightBottomSplitHeight);
}

double IDEUberView::storedLeftBottomSplitPosition() const {
    return storedExtent(m_leftViewOpen, m_currentLeftIdentifier, kLeftTopHeight, kLeftTopHeights,
                        m_leftSplitView->height() - m_preferredLeftBottomSplitHeight);
}

double IDEUberView::storedRightBottomSplitPosition() const {
    return storedExtent(m_rightViewOpen, m_currentRightIdentifier, kRightTopHeight, kRightTopHeights,
                        m_rightSplitView->height() - m_preferredRightBottomSplitHeight);
}

void IDEUberView::restoreLeftSplitPosition() {
    const double l = storedLeftSplitPosition();
    // The middle keeps its right edge (with the column closed it starts at 0 and spans the
    // width), so restoring an open column again does not narrow the middle once more.
    const QRect middle = m_horizontalSplitView->geometry();
    setFrame(m_horizontalSplitView, l, middle.y(), middle.x() + middle.width() - l, middle.height());
    const QRect left = m_leftSuperview->geometry();
    setFrame(m_leftSuperview, left.x(), left.y(), l, left.height());
}

void IDEUberView::restoreRightSplitPosition() {
    const double r = storedRightSplitPosition();
    const double w = m_verticalSplitView->width();
    const QRect middle = m_horizontalSplitView->geometry();
    setFrame(m_horizontalSplitView, middle.x(), middle.y(), w - std::abs(m_leftSuperview->width()) - r,
             middle.height());
    const QRect right = m_rightSuperview->geometry();
    setFrame(m_rightSuperview, w - r, right.y(), r, right.height());
}

void IDEUberView::restoreTopSplitPosition() {
    const double p = storedTopSplitPosition();
    const double t = m_horizontalSplitView->dividerThickness();
    // The middle keeps its bottom edge, as the middle column keeps its right edge above.
    const QRect mid = m_midSuperview->geometry();
    setFrame(m_midSuperview, mid.x(), p, mid.width(), mid.y() + mid.height() - (p - t));
    const QRect top = m_topSuperview->geometry();
    setFrame(m_topSuperview, top.x(), top.y(), top.width(), p);
}

void IDEUberView::restoreBottomSplitPosition() {
    const double b = storedBottomSplitPosition();
    const double t = m_horizontalSplitView->dividerThickness();
    const double h = m_horizontalSplitView->height();
    const double topHeight = measured(m_topSuperview->height(), false);
    const QRect mid = m_midSuperview->geometry();
    const double midHeight = std::max(0.0, h - topHeight - b - t);
    setFrame(m_midSuperview, mid.x(), mid.y(), mid.width(), midHeight);
    // As wide as the column now: a wider pane would stay so until the window is next resized.
    setFrame(m_bottomSuperview, m_bottomSuperview->x(), mid.y() + midHeight + t, m_horizontalSplitView->width(), b);
}

void IDEUberView::restoreLeftTopSplitPosition() {
    restoreSubpanePosition(true);
}

void IDEUberView::restoreRightTopSplitPosition() {
    restoreSubpanePosition(false);
}

void IDEUberView::restoreSubpanePosition(bool left) {
    const double p = left ? storedLeftTopSplitPosition() : storedRightTopSplitPosition();
    IDEUberViewSplitView* column = left ? m_leftSplitView : m_rightSplitView;
    if (left ? m_leftBottomViewOpen : m_rightBottomViewOpen) {
        const QRect b = column->rect();
        const double t = column->dividerThickness();
        setFrame(left ? m_leftBottomSuperview : m_rightBottomSuperview, b.x(), p + t, b.width(),
                 b.height() - p - t);
    }
    column->setPositionOfDividerAtIndex(p, 0);
}

void IDEUberView::resetToPreferredSplitPositions(QObject*) {
    for (const QString& key : {kLeftWidth, kRightWidth, kTopHeight, kBottomHeight, kLeftWidths, kRightWidths,
                               kTopHeights, kBottomHeights})
        m_settings->remove(makeKey(key));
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
            storeLeftSplitPosition();
            storeRightSplitPosition();
        } else if (splitView == m_horizontalSplitView) {
            storeTopSplitPosition();
            storeBottomSplitPosition();
        } else if (splitView == m_leftSplitView) {
            storeLeftTopSplitPosition();
        } else if (splitView == m_rightSplitView) {
            storeRightTopSplitPosition();
        }
    }
}

void IDEUberView::scheduleStore(QTimer& timer, IDEUberViewSplitView& splitView) {
    if (splitView.takeUserMovedDivider() && !m_userSizedSplitViews.contains(&splitView))
        m_userSizedSplitViews.append(&splitView);
    timer.start(100);
}
