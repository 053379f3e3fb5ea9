// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberViewSplitView.h"

#include "toolkit/split/IDEUberView.h"
#include "toolkit/split/IDEUberViewSplitViewDelegate.h"
#include "toolkit/utils/ZRUtilities.h"

#include "platform/MainWindowState.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The divider thicknesses of the two looks before the thick look's reduction.
constexpr double thinDividerThickness = 1;
constexpr double thickDividerThickness = 9;

const QColor& thinDividerMainColor() {
    static const QColor color = ZRColorFromRGBValue(0x9E9E9E);
    return color;
}

const QColor& thinDividerOtherColor() {
    static const QColor color = ZRColorFromRGBValue(0xBBBBBB);
    return color;
}

// The divot's three grey stops, laid at `angle` (counted on an upward y axis) over `rect`.
QLinearGradient divotGradient(const QRectF& rect, double angle) {
    // The black and white only serve to get a gradient with the right geometry; the stops set next
    // replace them.
    QLinearGradient gradient = ZRGradient(Qt::black, Qt::white).linearGradient(rect, angle);
    gradient.setStops({{0.0, QColor::fromRgbF(0.3f, 0.3f, 0.3f)},
                       {0.5, QColor::fromRgbF(0.85f, 0.85f, 0.85f)},
                       {1.0, QColor::fromRgbF(1, 1, 1)}});
    return gradient;
}

double heightOf(const QWidget* view) {
    return view ? view->height() : 0;
}

// A one-pixel line at x is drawn on the pixel right of x (at y, on the pixel below): a divider's
// right and bottom edges are drawn one pixel in, so that they show inside the divider as its
// left and top edges do, rather than under the pane beside it.
constexpr double farEdgeInset = 1;

} // namespace

IDEUberViewSplitView::IDEUberViewSplitView(const QRect& frame, IDEUberView* uberView, bool sideBySide,
                                           int dividerStyle, QWidget* parent)
    : QWidget(parent), m_uberView(uberView), m_sideBySide(sideBySide), m_dividerStyle(dividerStyle),
      m_lastSize(frame.size()) {
    setGeometry(frame);
    // Without tracking, Qt sends move events only while a button is down, and mouseMoveEvent could
    // not change the cursor over a divider.
    setMouseTracking(true);
}

IDEUberViewSplitView::~IDEUberViewSplitView() {
    // The subviews go after this view's members: they must not report to it then.
    for (QWidget* view : std::as_const(m_subviews))
        disconnect(view, &QObject::destroyed, this, nullptr);
    m_subviews.clear();
    m_delegate = nullptr;
    m_uberView = nullptr;
    m_gradient.reset();
}

const ZRGradient& IDEUberViewSplitView::gradient() {
    if (!m_gradient)
        m_gradient = ZRGradient(QColor::fromRgbF(0.92f, 0.92f, 0.92f), QColor::fromRgbF(0.83f, 0.83f, 0.83f));
    return *m_gradient;
}

double IDEUberViewSplitView::dividerThickness() const {
    double thickness = m_dividerStyle == Thin ? thinDividerThickness : thickDividerThickness;
    // The container's look decides the reduction, this view's own style the starting value: a
    // thick divider goes from 9 to 7, while the test against 2 keeps a thin one at 1.
    if (m_uberView && m_uberView->splitViewDividerStyle() == Thick && thickness > 2)
        thickness -= 2;
    return thickness;
}

// The order of the list is the order along the axis, and divider i lies between subviews i and i +
// 1. A null or an already listed view is ignored, so each view is connected only once.
void IDEUberViewSplitView::addSubview(QWidget* view) {
    if (!view || m_subviews.contains(view))
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    m_subviews.append(view);
    connect(view, &QObject::destroyed, this, [this, view] { m_subviews.removeAll(view); });
    // Setting a new parent hides a widget, so it has to be shown again.
    view->show();
    setNeedsLayout();
}

// The view is hidden but stays a child widget, so Qt still deletes it with this one unless it gets
// another parent.
void IDEUberViewSplitView::removeSubview(QWidget* view) {
    if (!m_subviews.removeAll(view))
        return;
    // Adding the view again makes a new connection, so the old one has to go.
    disconnect(view, &QObject::destroyed, this, nullptr);
    view->hide();
    setNeedsLayout();
}

void IDEUberViewSplitView::sortSubviews(const Comparator& compare) {
    // An insertion sort: it never compares a subview with itself, which the container's
    // comparisons (they never answer "equal") could not answer.
    for (qsizetype i = 1; i < m_subviews.size(); ++i) {
        for (qsizetype j = i; j > 0 && compare(m_subviews[j - 1], m_subviews[j], m_uberView) > 0; --j)
            std::swap(m_subviews[j - 1], m_subviews[j]);
    }
    setNeedsLayout();
}

double IDEUberViewSplitView::startOf(const QWidget* view) const {
    return m_sideBySide ? view->x() : view->y();
}

double IDEUberViewSplitView::extentOf(const QWidget* view) const {
    return m_sideBySide ? view->width() : view->height();
}

void IDEUberViewSplitView::place(QWidget* view, double start, double extent) {
    const int s = static_cast<int>(std::lround(start));
    // The end is rounded, not the extent, so that neighbours meet. A start of 10.4 and an extent
    // of 10.4 give 10 and 11, ending at 21, where a neighbour starting at 20.8 is placed; rounding
    // the extent alone would leave a gap.
    const int e = std::max(0, static_cast<int>(std::lround(start + extent)) - s);
    view->setGeometry(m_sideBySide ? QRect(s, 0, e, height()) : QRect(0, s, width(), e));
}

QRectF IDEUberViewSplitView::dividerRect(int index) const {
    if (index < 0 || index + 1 >= m_subviews.size())
        return {};
    const QWidget* before = m_subviews[index];
    const double start = startOf(before) + extentOf(before);
    const double t = dividerThickness();
    return m_sideBySide ? QRectF(start, 0, t, height()) : QRectF(0, start, width(), t);
}

// Moves the border between two neighbours and leaves the other subviews where they are. The
// delegate is not asked to constrain the position, as it is in moveDivider, but it is told of the
// new layout.
void IDEUberViewSplitView::setPositionOfDividerAtIndex(double position, int index) {
    if (index < 0 || index + 1 >= m_subviews.size())
        return;
    QWidget* before = m_subviews[index];
    QWidget* after = m_subviews[index + 1];
    const double t = dividerThickness();
    const double first = startOf(before);
    const double last = startOf(after) + extentOf(after);
    // Too large a position closes the second subview: with a span from 0 to 800 and a thickness of
    // 7, 10000 becomes 793 and the second subview gets 0. The inner max keeps the bounds in order
    // when the span is narrower than the divider.
    const double at = std::clamp(position, first, std::max(first, last - t));
    place(before, first, at - first);
    place(after, at + t, std::max(0.0, last - at - t));
    update();
    reportLayout();
}

// Scales the subviews in proportion to their present extents. With a width of 601, a thickness of
// 1 and extents of 100 and 200, 600 are available and the subviews get 200 and 400.
void IDEUberViewSplitView::adjustSubviews() {
    if (m_subviews.isEmpty())
        return;
    const double t = dividerThickness();
    const double available = std::max(0.0, (m_sideBySide ? width() : height()) - t * (m_subviews.size() - 1));
    double total = 0;
    // Summed before anything is placed, since placing a view changes the extent read from it.
    for (const QWidget* view : m_subviews)
        total += std::max(0.0, extentOf(view));
    double position = 0;
    for (qsizetype i = 0; i < m_subviews.size(); ++i) {
        QWidget* view = m_subviews[i];
        const bool lastOne = i + 1 == m_subviews.size();
        // With all extents at 0 there is no proportion to keep, so the subviews share the space
        // evenly.
        double extent = total > 0 ? std::max(0.0, extentOf(view)) * available / total
                                  : available / static_cast<double>(m_subviews.size());
        // The last subview takes what is left up to the far edge, which absorbs the rounding of
        // the ones before it.
        extent = lastOne ? std::max(0.0, available + t * i - position) : std::round(extent);
        place(view, position, extent);
        position += extent + t;
    }
}

// Puts the layout off to the next turn of the event loop, so that several changes in a row cost
// one pass.
void IDEUberViewSplitView::setNeedsLayout() {
    update();
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        // A resize may have run layoutNow in the meantime and cleared the flag; the work is done
        // then.
        if (m_layoutPending)
            layoutNow();
    });
}

void IDEUberViewSplitView::layoutNow() {
    // Cleared before the work, so that a request made by the delegate during the layout schedules
    // another pass.
    m_layoutPending = false;
    const QSize old = m_lastSize;
    // The size is recorded before the delegate runs, and the previous one is kept aside because
    // the delegate is given it.
    m_lastSize = size();
    if (m_delegate && m_delegate->answersResizeSubviews())
        m_delegate->splitViewResizeSubviewsWithOldSize(*this, old);
    else
        adjustSubviews();
    update();
    reportLayout();
}

void IDEUberViewSplitView::reportLayout() {
    if (m_delegate)
        m_delegate->splitViewDidResizeSubviews(*this);
}

void IDEUberViewSplitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutNow();
}

// Answers the first divider under the point, or -1. With 2 added on each side, a divider of
// thickness 1 at 200 is hit from 198 to 203.
int IDEUberViewSplitView::dividerAt(QPointF point) const {
    for (int i = 0; i < dividerCount(); ++i) {
        QRectF hit = dividerRect(i);
        // A thin divider is easier to take with a little room on both sides.
        hit = m_sideBySide ? hit.adjusted(-2, 0, 2, 0) : hit.adjusted(0, -2, 0, 2);
        if (hit.contains(point))
            return i;
    }
    return -1;
}

// The index must be a valid one, as dividerAt answers it. What the delegate answers to the two
// questions is not used here: the limits of the drag are applied in moveDivider.
void IDEUberViewSplitView::beginDividerDrag(int index) {
    if (!m_delegate)
        return;
    const double position = startOf(m_subviews[index]) + extentOf(m_subviews[index]);
    m_delegate->splitViewConstrainMinCoordinateOfSubviewAt(*this, 0, index);
    m_delegate->splitViewConstrainMaxCoordinateOfSubviewAt(*this, position, index);
}

void IDEUberViewSplitView::moveDivider(int index, double proposed) {
    // Checked on every move, as a subview may have been removed since the drag began.
    if (index < 0 || index + 1 >= m_subviews.size())
        return;
    const double t = dividerThickness();
    const double first = startOf(m_subviews[index]);
    const double last = startOf(m_subviews[index + 1]) + extentOf(m_subviews[index + 1]);
    // The delegate sees a position already within the two subviews. Its own answer may lie outside
    // them, and setPositionOfDividerAtIndex clamps it again.
    double position = std::clamp(proposed, first, std::max(first, last - t));
    if (m_delegate)
        position = m_delegate->splitViewConstrainSplitPositionOfSubviewAt(*this, position, index);
    // Set before the divider moves, because the move ends in a report to the delegate, which must
    // find the flag already set. IDEUberView::scheduleStore takes it to list this split view among
    // those whose sizes get stored.
    m_userMovedDivider = true;
    setPositionOfDividerAtIndex(position, index);
}

void IDEUberViewSplitView::mousePressEvent(QMouseEvent* event) {
    const int divider = event->button() == Qt::LeftButton ? dividerAt(event->position()) : -1;
    if (divider < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_draggedDivider = divider;
    const QRectF rect = dividerRect(divider);
    // Remembers where inside the divider it was taken, so that it does not jump on the first move:
    // taken at 203 with the divider at 200, a move to 253 proposes 250. It can be negative, as
    // dividerAt also accepts points just before the divider.
    m_grabOffset = m_sideBySide ? event->position().x() - rect.x() : event->position().y() - rect.y();
    beginDividerDrag(divider);
    event->accept();
}

void IDEUberViewSplitView::mouseMoveEvent(QMouseEvent* event) {
    if (m_draggedDivider < 0) {
        const int divider = dividerAt(event->position());
        if (divider >= 0)
            setCursor(m_sideBySide ? Qt::SplitHCursor : Qt::SplitVCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double along = m_sideBySide ? event->position().x() : event->position().y();
    moveDivider(m_draggedDivider, along - m_grabOffset);
    event->accept();
}

void IDEUberViewSplitView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_draggedDivider >= 0 && event->button() == Qt::LeftButton) {
        // The moves have already placed the divider, so the release only ends the drag.
        m_draggedDivider = -1;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void IDEUberViewSplitView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < dividerCount(); ++i)
        drawDividerInRect(painter, dividerRect(i));
}

// The container's look, not this view's own style, picks the drawing. A thick divider is drawn by
// the place it has: between columns, between rows, or, in any other split view, between sub-panes
// with no test of what is open.
void IDEUberViewSplitView::drawDividerInRect(QPainter& painter, const QRectF& r) {
    IDEUberView* uber = m_uberView;
    if (!uber)
        return;
    if (uber->splitViewDividerStyle() == Thin) {
        painter.fillRect(r, platform::isMainWindow(this) ? thinDividerMainColor() : thinDividerOtherColor());
        return;
    }
    if (this == uber->verticalSplitView()) {
        const QWidget* left = uber->leftView();
        const double leftEdge = left ? left->x() + left->width() : 0;
        // A divider no further right than the left view's edge belongs to the left column, if that
        // is open; otherwise it is taken as the right column's. With both columns closed nothing
        // is drawn.
        if (r.x() <= leftEdge && uber->isLeftViewOpen()) {
            gradient().fillRect(painter, r, 0);
            drawLeftDividerInRect(painter, r);
        } else if (uber->isRightViewOpen()) {
            gradient().fillRect(painter, r, 180);
            drawRightDividerInRect(painter, r);
        } else {
            return;
        }
        drawVertDivotInRect(painter, r);
        return;
    }
    if (this == uber->horizontalSplitView()) {
        const QWidget* mid = uber->midSuperview();
        // The middle's centre tells the two row dividers apart: for a middle at 100 with a height
        // of 400 it is 300, so a divider at 93 is the top row's and one at 500 the bottom row's.
        const double centre = mid ? mid->y() + mid->height() / 2.0 : 0;
        const bool rowOpen = r.y() <= centre ? uber->isTopViewOpen() : uber->isBottomViewOpen();
        if (!rowOpen)
            return;
    }
    gradient().fillRect(painter, r, 90);
    // paintEvent uses one painter for all dividers, so pen and brush are put back afterwards.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_borderColor, 1));
    // Widened by one on both sides, the outline has its short sides beyond the view's edges, and
    // only the lines along the divider show.
    painter.drawRect(r.adjusted(-1, 0, 1, -farEdgeInset));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRectF(r.x() - 1, r.y() - 0.5, r.width() + 2, r.height() + 1));
    painter.restore();
}

namespace {

// The divot: a disc 4.5 points across, smoothed, since a circle that small is all edge.
void fillDivot(QPainter& painter, const QRectF& circle) {
    QPainterPath path;
    // A radius of half the 4.5 side turns the rounded rectangle into a circle.
    path.addRoundedRect(circle, 2.25, 2.25);
    painter.save();
    // Smoothing is kept within this save and restore, so the edge lines drawn with the same
    // painter stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, divotGradient(circle, 70));
    painter.restore();
}

} // namespace

void IDEUberViewSplitView::drawVertDivotInRect(QPainter& painter, const QRectF& r) {
    // The height is halved without adding r.y(), which fits because dividerRect starts column
    // dividers at 0. A divider at 700, 7 wide and 600 high, gets its circle at 701.25, 297.75.
    fillDivot(painter, QRectF(r.x() + r.width() / 2 - 2.25, r.height() / 2 - 2.25, 4.5, 4.5));
}

void IDEUberViewSplitView::drawHorizDivotInRect(QPainter& painter, const QRectF& r) {
    fillDivot(painter, QRectF(r.width() / 2 - 2.25, r.y() + r.height() / 2 - 2.25, 4.5, 4.5));
}

namespace {

// One edge line of a column divider, from `top` down to `bottom`, with a gap of the divider
// thickness after each of `gapsAt`.
void strokeEdge(QPainterPath& path, double x, double top, double bottom, const std::vector<double>& gapsAt,
                double t) {
    // The gaps must be in ascending order, or the line would run back over itself. From -1 to 601
    // with a gap at 100 and a thickness of 7, it draws -1 to 100 and 107 to 601; with no gaps it
    // is one line.
    double y = top;
    for (double gap : gapsAt) {
        path.moveTo(x, y);
        path.lineTo(x, gap);
        y = gap + t;
    }
    path.moveTo(x, y);
    path.lineTo(x, bottom);
}

} // namespace

void IDEUberViewSplitView::drawLeftDividerInRect(QPainter& painter, const QRectF& rect) {
    if (IDEUberView* uber = m_uberView)
        drawColumnDividerInRect(painter, rect, uber->region(IDEUberViewRegion::Side::Left));
}

void IDEUberViewSplitView::drawRightDividerInRect(QPainter& painter, const QRectF& rect) {
    if (IDEUberView* uber = m_uberView)
        drawColumnDividerInRect(painter, rect, uber->region(IDEUberViewRegion::Side::Right));
}

void IDEUberViewSplitView::drawColumnDividerInRect(QPainter& painter, const QRectF& rect,
                                                   const IDEUberViewRegion& column) {
    // Used without a check below: both callers have made sure the container is still there.
    IDEUberView* uber = m_uberView;
    const double t = dividerThickness();
    // One more at each end carries the lines past the view's top and bottom edges, so that no line
    // end shows.
    const QRectF r = rect.adjusted(0, -1, 0, 1);
    // The edge towards the middle breaks where the rows meet; the column's own edge where its
    // sub-panes meet.
    const double farEdge = r.x() + r.width() - farEdgeInset;
    // The left column has the middle on the divider's right, the right column on its left, so the
    // two edges swap roles.
    const double middleEdge = column.isLeading() ? farEdge : r.x();
    const double columnEdge = column.isLeading() ? r.x() : farEdge;
    QPainterPath path;
    std::vector<double> rowGaps;
    const double a = heightOf(uber->topView());
    if (uber->isTopViewOpen())
        rowGaps.push_back(a);
    if (uber->isBottomViewOpen()) {
        const QWidget* mid = uber->midView();
        const double midBottom = mid ? mid->y() + mid->height() : 0;
        // Pushed after the top row's gap, which keeps the ascending order strokeEdge needs. With a
        // top view 100 high, a thickness of 7 and a middle view ending at 300, the gaps start at
        // 100 and 407.
        rowGaps.push_back((uber->isTopViewOpen() ? a : 0) + midBottom + (uber->isTopViewOpen() ? t : 0));
    }
    strokeEdge(path, middleEdge, r.y(), r.y() + r.height(), rowGaps, t);
    std::vector<double> subpaneGaps;
    if (column.top.open)
        subpaneGaps.push_back(heightOf(column.top.view));
    strokeEdge(path, columnEdge, r.y(), r.y() + r.height(), subpaneGaps, t);
    painter.strokePath(path, QPen(m_borderColor, 1));
}
