// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The split container's divider constraints and resize rules, at the moments its split views
// ask for them.
#include "toolkit/split/IDEUberView.h"

#include "toolkit/split/IDEUberViewPane.h"
#include "toolkit/split/IDEUberViewSplitView.h"
#include "toolkit/split/IDEUberViewSplitViewDelegateInternal.h"

#include <cmath>

namespace {

QRect frameOf(double x, double y, double width, double height) {
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 std::max(0, static_cast<int>(std::lround(width))),
                 std::max(0, static_cast<int>(std::lround(height))));
}

} // namespace

double IDEUberView::splitViewConstrainMinCoordinateOfSubviewAt(IDEUberViewSplitView& splitView,
                                                               double proposed, int) {
    // A divider drag starts: the next resize captures the drag-start record again.
    IDEUberViewDragStart& start = &splitView == m_verticalSplitView ? m_columnDragStart : m_rowDragStart;
    start.middle = -1;
    start.afterDrag = true;
    return proposed;
}

double IDEUberView::splitViewConstrainMaxCoordinateOfSubviewAt(IDEUberViewSplitView& splitView,
                                                               double proposed, int) {
    IDEUberViewDragStart& start = &splitView == m_verticalSplitView ? m_columnDragStart : m_rowDragStart;
    start.middle = -1;
    start.afterDrag = true;
    return proposed;
}

double IDEUberView::splitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView,
                                                               double proposed, int index) {
    if (&splitView == m_verticalSplitView)
        return vSplitViewConstrainSplitPositionOfSubviewAt(splitView, proposed, index);
    if (&splitView == m_horizontalSplitView)
        return hSplitViewConstrainSplitPositionOfSubviewAt(splitView, proposed, index);
    return proposed;
}

double IDEUberView::vSplitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView,
                                                                double proposed, int index) {
    IDEUberViewDividerFacts facts;
    facts.extent = splitView.width();
    facts.thickness = splitView.dividerThickness();
    facts.tolerance = m_snapTolerance;
    const bool leftDivider = m_leftViewOpen && index == 0;
    const bool rightDivider = m_rightViewOpen && index == (m_leftViewOpen ? 1 : 0);
    if (leftDivider) {
        facts.maximum = m_maxLeftSplitWidth;
        facts.preferred = m_preferredLeftSplitWidth;
        facts.alternate = m_alternateLeftSplitWidth;
        facts.trailingOpen = m_rightViewOpen;
        facts.trailingStart = m_rightSuperview->x();
        return IDEUberViewConstrainLeadingDivider(facts, proposed);
    }
    if (rightDivider) {
        facts.maximum = m_maxRightSplitWidth;
        facts.preferred = m_preferredRightSplitWidth;
        facts.middleStart = m_horizontalSplitView->x();
        return IDEUberViewConstrainTrailingDivider(facts, proposed);
    }
    return proposed;
}

double IDEUberView::hSplitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView,
                                                                double proposed, int index) {
    IDEUberViewDividerFacts facts;
    facts.extent = splitView.height();
    facts.thickness = splitView.dividerThickness();
    facts.tolerance = m_snapTolerance;
    const bool topDivider = m_topViewOpen && index == 0;
    const bool bottomDivider = m_bottomViewOpen && index == (m_topViewOpen ? 1 : 0);
    if (topDivider) {
        facts.maximum = m_maxTopSplitHeight;
        facts.preferred = m_preferredTopSplitHeight;
        facts.trailingOpen = m_bottomViewOpen;
        facts.trailingStart = m_bottomSuperview->y();
        return IDEUberViewConstrainLeadingDivider(facts, proposed);
    }
    if (bottomDivider) {
        facts.maximum = m_maxBottomSplitHeight;
        facts.preferred = m_preferredBottomSplitHeight;
        facts.middleStart = m_midSuperview->y();
        return IDEUberViewConstrainTrailingDivider(facts, proposed);
    }
    return proposed;
}

void IDEUberView::splitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize oldSize) {
    if (&splitView == m_verticalSplitView)
        vSplitViewResizeSubviewsWithOldSize(splitView, oldSize);
    else if (&splitView == m_horizontalSplitView)
        hSplitViewResizeSubviewsWithOldSize(splitView, oldSize);
}

void IDEUberView::vSplitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize) {
    IDEUberViewResizeFacts facts;
    facts.extent = splitView.width();
    facts.thickness = splitView.dividerThickness();
    facts.leadingOpen = m_leftViewOpen;
    facts.trailingOpen = m_rightViewOpen;
    facts.leadingCurrent = m_leftSuperview->width();
    facts.middleCurrent = m_horizontalSplitView->width();
    facts.trailingCurrent = m_rightSuperview->width();
    facts.trailingStartCurrent = m_rightSuperview->x();
    facts.leadingStored = storedLeftSplitPosition();
    if (m_maxLeftShareOfWidth > 0)
        facts.leadingStored = std::min(facts.leadingStored, std::floor(facts.extent * m_maxLeftShareOfWidth));
    facts.trailingStored = storedRightSplitPosition();
    const IDEUberViewResizeLayout layout = IDEUberViewResizeSplit(facts, m_columnDragStart);

    const double h = splitView.height();
    m_leftSuperview->setGeometry(
        frameOf(m_leftSuperview->x(), m_leftSuperview->y(), layout.leadingExtent, h));
    m_leftSplitView->resize(frameOf(0, 0, layout.leadingExtent, h).size());
    m_horizontalSplitView->setGeometry(
        frameOf(layout.middleStart, m_horizontalSplitView->y(), layout.middleExtent, h));
    m_rightSuperview->setGeometry(
        frameOf(layout.trailingStart, m_rightSuperview->y(), layout.trailingExtent, h));
    m_rightSplitView->resize(frameOf(0, 0, layout.trailingExtent, h).size());
}

void IDEUberView::hSplitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize) {
    IDEUberViewResizeFacts facts;
    facts.extent = splitView.height();
    facts.thickness = splitView.dividerThickness();
    facts.leadingOpen = m_topViewOpen;
    facts.trailingOpen = m_bottomViewOpen;
    facts.leadingCurrent = m_topSuperview->height();
    facts.middleCurrent = m_midSuperview->height();
    facts.trailingCurrent = m_bottomSuperview->height();
    facts.trailingStartCurrent = m_bottomSuperview->y();
    facts.leadingStored = storedTopSplitPosition();
    facts.trailingStored = storedBottomSplitPosition();
    const IDEUberViewResizeLayout layout = IDEUberViewResizeSplit(facts, m_rowDragStart);

    const double w = splitView.width();
    m_topSuperview->setGeometry(frameOf(m_topSuperview->x(), m_topSuperview->y(), w, layout.leadingExtent));
    if (m_topView)
        m_topView->resize(frameOf(0, 0, w, layout.leadingExtent).size());
    m_midSuperview->setGeometry(frameOf(0, layout.middleStart, w, layout.middleExtent));
    if (m_midView)
        m_midView->setGeometry(frameOf(0, 0, w, layout.middleExtent));
    m_bottomSuperview->setGeometry(
        frameOf(m_bottomSuperview->x(), layout.trailingStart, w, layout.trailingExtent));
    if (m_bottomView)
        m_bottomView->resize(frameOf(0, 0, w, layout.trailingExtent).size());
}

void IDEUberView::splitViewDidResizeSubviews(IDEUberViewSplitView& splitView) {
    scheduleStore(m_timer, splitView);
    if (&splitView == m_horizontalSplitView && (m_leftViewOpen || m_rightViewOpen))
        m_verticalSplitView->update();
}

IDEUberViewSplitViewDelegateInternal::IDEUberViewSplitViewDelegateInternal(IDEUberView* uberView)
    : m_uberView(uberView) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, uberView, [this] {
        if (m_uberView)
            m_uberView->timerFired();
    });
}

IDEUberViewSplitViewDelegateInternal::~IDEUberViewSplitViewDelegateInternal() {
    m_timer.stop();
    m_uberView = nullptr;
}

double IDEUberViewSplitViewDelegateInternal::splitViewConstrainSplitPositionOfSubviewAt(
    IDEUberViewSplitView& splitView, double proposed, int index) {
    IDEUberView* uber = m_uberView;
    if (!uber || index != 0)
        return proposed;
    const bool left = &splitView == uber->leftSplitView();
    const bool right = &splitView == uber->rightSplitView();
    if (!(left && uber->isLeftTopViewOpen()) && !(right && uber->isRightTopViewOpen()))
        return proposed;
    IDEUberViewSubpaneDividerFacts facts;
    facts.height = splitView.height();
    facts.thickness = splitView.dividerThickness();
    facts.tolerance = uber->snapTolerance();
    facts.preferredBottom =
        left ? uber->preferredLeftBottomSplitHeight() : uber->preferredRightBottomSplitHeight();
    facts.maximumBottom = left ? uber->maxLeftBottomSplitHeight() : uber->maxRightBottomSplitHeight();
    facts.bottomOpen = left ? uber->isLeftBottomViewOpen() : uber->isRightBottomViewOpen();
    return IDEUberViewConstrainSubpaneDivider(facts, proposed);
}

void IDEUberViewSplitViewDelegateInternal::splitViewDidResizeSubviews(IDEUberViewSplitView& splitView) {
    IDEUberView* uber = m_uberView;
    if (!uber)
        return;
    uber->scheduleStore(m_timer, splitView);
    const bool column = &splitView == uber->leftSplitView() || &splitView == uber->rightSplitView();
    if (column && ((uber->isLeftTopViewOpen() && uber->isLeftBottomViewOpen()) ||
                   uber->isRightTopViewOpen() || uber->isRightBottomViewOpen()))
        uber->verticalSplitView()->update();
}
