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

// Position and extent are rounded separately, halves away from zero, so 10.5 becomes 11. A
// negative extent becomes 0, which gives a squeezed pane an empty rectangle instead of an inverted
// one.
QRect frameOf(double x, double y, double width, double height) {
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 std::max(0, static_cast<int>(std::lround(width))),
                 std::max(0, static_cast<int>(std::lround(height))));
}

} // namespace

// The sides of one of the outer splits: the columns around the middle column of the
// side-by-side split, the rows around the middle row of the stacked one.
struct IDEUberView::OuterSplit {
    // Null when the split view is neither of the two outer ones; callers test this before they use
    // any other member.
    IDEUberViewRegion* leading = nullptr;
    IDEUberViewRegion* trailing = nullptr;
    // The middle, and the client view filling it (the middle row's; none for the middle column).
    QWidget* middle = nullptr;
    QWidget* middleContent = nullptr;
    // Points at the container's own record, since that has to outlive this struct, which is built
    // anew for each call.
    IDEUberViewDragStart* dragStart = nullptr;
    bool sideBySide = true;

    // A frame from its extent along the split and across it.
    QRect frame(double start, double extent, double crossStart, double crossExtent) const {
        // frame(10, 200, 0, 600) gives x 10, y 0, 200 wide and 600 high side by side, but x 0, y
        // 10, 600 wide and 200 high when stacked. This swap lets one set of rules serve both
        // directions.
        return sideBySide ? frameOf(start, crossStart, extent, crossExtent)
                          : frameOf(crossStart, start, crossExtent, extent);
    }
    double startOf(const QWidget* view) const { return sideBySide ? view->x() : view->y(); }
    double extentOf(const QWidget* view) const { return sideBySide ? view->width() : view->height(); }
    double crossStartOf(const QWidget* view) const { return sideBySide ? view->y() : view->x(); }
};

// Lends pointers into the container and takes the middle row's client view as it is now, so fetch
// the result afresh for each use and don't keep it across a change of views.
IDEUberView::OuterSplit IDEUberView::outerSplit(IDEUberViewSplitView& splitView) {
    if (&splitView == m_verticalSplitView)
        return {&m_left, &m_right, m_horizontalSplitView, nullptr, &m_columnDragStart, true};
    if (&splitView == m_horizontalSplitView)
        return {&m_top, &m_bottom, m_mid.pane, m_mid.view, &m_rowDragStart, false};
    return {};
}

// Serves as the signal that a drag begins and sets no limit itself: the proposed coordinate goes
// back unchanged, and limits and snapping are applied when the split position is constrained.
double IDEUberView::splitViewConstrainMinCoordinateOfSubviewAt(IDEUberViewSplitView& splitView,
                                                               double proposed, int) {
    // A divider drag starts: the next resize captures the drag-start record again.
    IDEUberViewDragStart& start = &splitView == m_verticalSplitView ? m_columnDragStart : m_rowDragStart;
    start.middle = -1;
    start.afterDrag = true;
    return proposed;
}

double IDEUberView::splitViewConstrainMaxCoordinateOfSubviewAt(IDEUberViewSplitView& splitView,
                                                               double proposed, int index) {
    // Both queries reset the same record to the same values, so their order, or a repeated call,
    // makes no difference.
    return splitViewConstrainMinCoordinateOfSubviewAt(splitView, proposed, index);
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
    return constrainOuterDivider(splitView, proposed, index);
}

double IDEUberView::hSplitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView,
                                                                double proposed, int index) {
    return constrainOuterDivider(splitView, proposed, index);
}

// Works out which side the divider belongs to, gathers that side's limits and leaves the
// arithmetic to the rule functions. The same code serves columns and rows, as the split reads
// positions and extents along its own direction.
double IDEUberView::constrainOuterDivider(IDEUberViewSplitView& splitView, double proposed, int index) {
    const OuterSplit split = outerSplit(splitView);
    if (!split.leading)
        return proposed;
    const IDEUberViewRegion& leading = *split.leading;
    const IDEUberViewRegion& trailing = *split.trailing;
    IDEUberViewDividerFacts facts;
    facts.extent = split.extentOf(&splitView);
    facts.thickness = splitView.dividerThickness();
    facts.tolerance = m_snapTolerance;
    // The leading side's divider is the first while it is open; the trailing side's follows it.
    if (leading.open && index == 0) {
        facts.maximum = leading.maximumExtent;
        facts.preferred = leading.preferredExtent;
        facts.alternate = leading.alternateExtent;
        facts.trailingOpen = trailing.open;
        facts.trailingStart = split.startOf(trailing.pane);
        return IDEUberViewConstrainLeadingDivider(facts, proposed);
    }
    // Dividers are counted over the open sides only: with both open the trailing divider is 1,
    // with the leading side closed it is 0.
    if (trailing.open && index == (leading.open ? 1 : 0)) {
        facts.maximum = trailing.maximumExtent;
        facts.preferred = trailing.preferredExtent;
        facts.middleStart = split.startOf(split.middle);
        return IDEUberViewConstrainTrailingDivider(facts, proposed);
    }
    // No open side owns this divider, so there is no limit to apply.
    return proposed;
}

// The old size is not used further down: the layout comes from stored and current extents, not
// from scaling the previous one.
void IDEUberView::splitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize oldSize) {
    if (&splitView == m_verticalSplitView)
        vSplitViewResizeSubviewsWithOldSize(splitView, oldSize);
    else if (&splitView == m_horizontalSplitView)
        hSplitViewResizeSubviewsWithOldSize(splitView, oldSize);
}

void IDEUberView::vSplitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize) {
    resizeOuterSplit(splitView);
}

void IDEUberView::hSplitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize) {
    resizeOuterSplit(splitView);
}

// Measures the panes, lets IDEUberViewResizeSplit compute the new extents, then sets the frames of
// both sides and the middle, whether the sides are open or closed.
void IDEUberView::resizeOuterSplit(IDEUberViewSplitView& splitView) {
    const OuterSplit split = outerSplit(splitView);
    if (!split.leading)
        return;
    IDEUberViewRegion& leading = *split.leading;
    IDEUberViewRegion& trailing = *split.trailing;
    IDEUberViewResizeFacts facts;
    facts.extent = split.extentOf(&splitView);
    facts.thickness = splitView.dividerThickness();
    facts.leadingOpen = leading.open;
    facts.trailingOpen = trailing.open;
    // All current extents are read before the first pane is moved below; reading one later would
    // mix old and new geometry in the same calculation.
    facts.leadingCurrent = split.extentOf(leading.pane);
    facts.middleCurrent = split.extentOf(split.middle);
    facts.trailingCurrent = split.extentOf(trailing.pane);
    facts.trailingStartCurrent = split.startOf(trailing.pane);
    // The stored extent goes in beside the current one, so a side squeezed by a small window can
    // get its size back when there is room.
    facts.leadingStored = storedRegionExtent(leading);
    // With a share of 0.25 and a stored width of 300, an extent of 1000 caps the width at 250,
    // while at 1600 the cap is 400 and 300 applies again. Only this local value is reduced; the
    // setting keeps 300.
    if (leading.maximumShareOfExtent > 0)
        facts.leadingStored =
            std::min(facts.leadingStored, std::floor(facts.extent * leading.maximumShareOfExtent));
    facts.trailingStored = storedRegionExtent(trailing);
    const IDEUberViewResizeLayout layout = IDEUberViewResizeSplit(facts, *split.dragStart);

    // Each pane spans the split across; what fills it follows.
    const double across = split.sideBySide ? splitView.height() : splitView.width();
    // The leading pane keeps its start and changes only its extent; the middle and trailing panes
    // take new starts from the layout.
    leading.pane->setGeometry(split.frame(split.startOf(leading.pane), layout.leadingExtent,
                                          split.crossStartOf(leading.pane), across));
    // Content is only resized and keeps its position inside the pane; a region without content has
    // just its pane laid out.
    if (QWidget* content = leading.content())
        content->resize(split.frame(0, layout.leadingExtent, 0, across).size());
    split.middle->setGeometry(
        split.frame(layout.middleStart, layout.middleExtent, split.crossStartOf(split.middle), across));
    // Absent for the side-by-side split, and for the stacked one as long as no middle view is set.
    if (split.middleContent)
        split.middleContent->setGeometry(split.frame(0, layout.middleExtent, 0, across));
    trailing.pane->setGeometry(
        split.frame(layout.trailingStart, layout.trailingExtent, split.crossStartOf(trailing.pane), across));
    if (QWidget* content = trailing.content())
        content->resize(split.frame(0, layout.trailingExtent, 0, across).size());
}

void IDEUberView::splitViewDidResizeSubviews(IDEUberViewSplitView& splitView) {
    scheduleStore(m_timer, splitView);
    // The middle column's layout also repaints the enclosing split while a side column is open.
    // update() only schedules painting, so it does not start another layout.
    if (&splitView == m_horizontalSplitView && (m_left.open || m_right.open))
        m_verticalSplitView->update();
}

IDEUberViewSplitViewDelegateInternal::IDEUberViewSplitViewDelegateInternal(IDEUberView* uberView)
    : m_uberView(uberView) {
    // Single shot, so a burst of layouts that keeps restarting the timer ends in one store.
    m_timer.setSingleShot(true);
    // With the container as context object, Qt drops the connection when the container is
    // destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, uberView, [this] {
        if (m_uberView)
            m_uberView->timerFired();
    });
}

IDEUberViewSplitViewDelegateInternal::~IDEUberViewSplitViewDelegateInternal() {
    // A store still pending on this timer is dropped here.
    m_timer.stop();
    m_uberView = nullptr;
}

// A column's split has one divider, index 0, between its top and bottom sub-panes. The limits are
// for the bottom height while the position counts from the top, so the height and thickness are
// needed too: in a split 600 high with a divider of 1, a bottom of 200 puts the divider at 399.
double IDEUberViewSplitViewDelegateInternal::splitViewConstrainSplitPositionOfSubviewAt(
    IDEUberViewSplitView& splitView, double proposed, int index) {
    IDEUberView* uber = m_uberView;
    if (!uber || index != 0)
        return proposed;
    const IDEUberViewRegion* column = uber->columnWithSplitView(splitView);
    // With the top sub-pane closed, the position passes through unchanged.
    if (!column || !column->top.open)
        return proposed;
    IDEUberViewSubpaneDividerFacts facts;
    facts.height = splitView.height();
    facts.thickness = splitView.dividerThickness();
    facts.tolerance = uber->snapTolerance();
    facts.preferredBottom = column->preferredBottomExtent;
    facts.maximumBottom = column->maximumBottomExtent;
    facts.bottomOpen = column->bottom.open;
    return IDEUberViewConstrainSubpaneDivider(facts, proposed);
}

void IDEUberViewSplitViewDelegateInternal::splitViewDidResizeSubviews(IDEUberViewSplitView& splitView) {
    IDEUberView* uber = m_uberView;
    if (!uber)
        return;
    // Passes this delegate's own timer, so layouts inside a column do not restart the container's
    // timer; both handlers still go through the same container's scheduleStore.
    uber->scheduleStore(m_timer, splitView);
    const bool redrawn = (uber->isLeftTopViewOpen() && uber->isLeftBottomViewOpen()) ||
                         uber->isRightTopViewOpen() || uber->isRightBottomViewOpen();
    if (uber->columnWithSplitView(splitView) && redrawn)
        uber->verticalSplitView()->update();
}
