// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/gutter/LXGutterView.h"

#include "editor/gutter/LXGutterViewDelegate.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "platform/FontCatalog.h"
#include "platform/PropertyList.h"

#include <QCursor>
#include <QDrag>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextBlock>

#include <cmath>
#include <cstdlib>

namespace {

// The line-number font: "Monaco" at `size` points, or what the machine has in its place.
QFont lineNumberFontOfSize(double size) {
    if (auto monaco = platform::FontCatalog::font(QStringLiteral("Monaco"), QString(), size))
        return *monaco;
    // The fallback is the system's fixed-width font, where setPixelSize takes whole pixels, so a
    // fractional size is rounded to the nearest one.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(int(std::round(size)));
    return fixed;
}

// Built on the first call and then shared by every gutter at the default size, so the font lookup
// runs once. The first call needs a running GUI application, as fonts do.
const QFont& lineNumberFont() {
    static const QFont font = lineNumberFontOfSize(LXGutterView::fontSize());
    return font;
}

// The cell of one digit: the advance of "0" stands for every digit, which holds for a fixed-width
// font. The extra 0.15 and 2 are slack added to the width and the height.
QSizeF columnSizeOfFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(QStringLiteral("0")) + 0.15, metrics.height() + 2);
}

const QColor kBodyTop(0x6E, 0x9B, 0xCA);
const QColor kBodyBottom(0x54, 0x89, 0xC1);
const QColor kBodyOutline(0x3D, 0x71, 0xAF);
// The green set is for the tip alone, which is drawn over the blue body on the highlighted line.
const QColor kTipTop(0xDD, 0xE7, 0xD0);
const QColor kTipBottom(0x7D, 0xA4, 0x4A);
const QColor kTipOutline(0x3B, 0x71, 0x2D);

// A right-pointing arrow in `rect`, its left corners rounded at radius 2.
QPainterPath arrowPath(const QRectF& rect) {
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    const double midY = rect.center().y();
    const double radius = 2;
    QPainterPath path;
    path.moveTo(minX, minY + radius);
    path.lineTo(minX, maxY - radius);
    path.quadTo(minX, maxY, minX + radius, maxY);
    // The straight edges stop 4 short of the right side and meet at mid-height: in a rectangle 20
    // wide and 12 high the shoulders are at x 16 and the point is at (20, 6). A rectangle needs at
    // least 6 of width, 2 for the corner and 4 for the head, or the edges cross.
    path.lineTo(maxX - 4, maxY);
    path.lineTo(maxX, midY);
    path.lineTo(maxX - 4, minY);
    path.lineTo(minX + radius, minY);
    path.quadTo(minX, minY, minX, minY + radius);
    path.closeSubpath();
    return path;
}

// Fills the arrow with a vertical gradient, then strokes its outline over the fill.
void fillArrow(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom,
               const QColor& outline) {
    const QPainterPath path = arrowPath(rect);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
    // A copy of the painter's pen in which only the colour changes, so the outline keeps the width
    // and style the caller has set.
    QPen pen = painter.pen();
    pen.setColor(outline);
    painter.strokePath(path, pen);
}

// One runner for the whole process, shared by all gutters. It starts empty, and
// startDragOfBreakpoint then runs the system drag.
LXGutterView::DragRunner& dragRunner() {
    static LXGutterView::DragRunner runner;
    return runner;
}

} // namespace

LXGutterView::LXGutterView(QWidget* parent)
    : QWidget(parent), m_numberFont(lineNumberFont()), m_numberColumnSize(columnSize()) {
    // One rectangle, a single row high, stands in until setLineNumberRects supplies the real
    // lines, so the gutter has a line to draw and to hit from the start.
    m_lineNumberRects = {QRectF(0, 0, 100, columnSize().height())};
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The gutter paints every pixel of itself, so an update of its line numbers repaints the
    // gutter alone, not the editor around it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LXGutterView::~LXGutterView() {
    m_delegate = nullptr;
    m_lineNumberRects.clear();
    m_draggingBreakpoint.reset();
}

// The digit cell at the default font size, measured once. A view whose numbers have grown keeps
// its own size in m_numberColumnSize.
QSizeF LXGutterView::columnSize() {
    static const QSizeF size = columnSizeOfFont(lineNumberFont());
    return size;
}

// Sizes the numbers at three quarters of the editor font, rounded, and never below fontSize(): a
// 20-pixel editor font asks for 15. pixelSize() is -1 for a font set in points, hence the point
// size as the alternative.
void LXGutterView::setEditorFont(const QFont& editorFont) {
    const double editorSize = editorFont.pixelSize() > 0 ? editorFont.pixelSize() : editorFont.pointSizeF();
    const double size = std::max(fontSize(), std::round(editorSize * 0.75));
    // Whole rounded sizes compare exactly, so an unchanged size skips the font lookup, the
    // measuring and a new layout.
    if (size == m_numberFontSize)
        return;
    m_numberFontSize = size;
    m_numberFont = size == fontSize() ? lineNumberFont() : lineNumberFontOfSize(size);
    m_numberColumnSize = size == fontSize() ? columnSize() : columnSizeOfFont(m_numberFont);
    // The size hint is worked out from the digit cell, so the layout must ask for it again.
    updateGeometry();
    update();
}

// Feeds the width worked out in requiredWidthForLineCount and not the drawing, so nothing is
// repainted here.
void LXGutterView::setMinimumNumberOfColumns(quint64 columns) {
    m_minimumNumberOfColumns = columns;
}

void LXGutterView::setHighlightedLineNumber(quint64 line) {
    m_highlightedLineNumber = line;
    update();
}

// While set, painting ends after the background, so the breakpoint markers disappear with the
// numbers. The mouse handling does not look at this flag.
void LXGutterView::setSuppressLineNumbers(bool suppress) {
    m_suppressLineNumbers = suppress;
    update();
}

void LXGutterView::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void LXGutterView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void LXGutterView::setNonMainBackgroundColor(const QColor& color) {
    m_nonMainBackgroundColor = color;
    update();
}

// Replaces whatever setBackgroundColor, setNonMainBackgroundColor and setBorderColor had set, so a
// colour of one's own must be set after this call.
void LXGutterView::setThemeColors(const QColor& textBackground, const QColor& textColor) {
    // The gutter is a shade of the text's own background and its numbers a shade of the text
    // colour; on black text on white these are the light grey strip and the grey numbers. The
    // numbers stand out from the strip about five to one, in light and dark themes alike.
    m_backgroundColor = LXMixedColor(textBackground, textColor, 0.10);
    m_nonMainBackgroundColor = LXMixedColor(textBackground, textColor, 0.05);
    m_borderColor = LXMixedColor(textBackground, textColor, 0.5);
    m_mainNumberColours = {LXMixedColor(textBackground, textColor, 0.7), textColor};
    m_otherNumberColours = {LXMixedColor(textBackground, textColor, 1.0 / 3),
                            LXMixedColor(textBackground, textColor, 0.5)};
    update();
}

// Rectangle i belongs to line m_startLineNumber + i, in the gutter's own coordinates. Change the
// rectangles and the start line together, or numbers, markers and clicks land on the wrong lines.
void LXGutterView::setLineNumberRects(const QList<QRectF>& rects) {
    m_lineNumberRects = rects;
    update();
}

void LXGutterView::setStartLineNumber(quint64 line) {
    m_startLineNumber = line;
    update();
}

// --- Breakpoint changes ---

void LXGutterView::captureBreakpointsForUndo() {
    // The gutter keeps no breakpoints of its own, so the delegate that holds them does the
    // capturing.
    if (m_delegate)
        m_delegate->captureBreakpointsForUndoInGutterView(*this);
}

// Asks the delegate afresh at each call. No value means there is no delegate, while an empty map
// means a delegate without breakpoints.
std::optional<QMap<quint64, LXBreakpoint>> LXGutterView::breakpoints() {
    if (!m_delegate)
        return std::nullopt;
    return m_delegate->breakpointsForGutterView(*this);
}

void LXGutterView::followLineChange(const LXLineChange& change) {
    if (!m_delegate || change.isIdentity())
        return;
    m_delegate->gutterViewDidChangeLines(*this, change);
    update();
}

// --- Geometry ---

QRectF LXGutterView::lineRectForLineRect(const QRectF& rect) const {
    // The half-pixel offset puts edges on pixel centres, where a one-pixel line is sharp. A
    // rectangle at y 30.4 and 15 high becomes y 30.5 and 14 high.
    return QRectF(marginLeft(), std::floor(rect.y()) + 0.5, width() - marginLeft() - marginRight(),
                  std::round(rect.height() - 1));
}

QRectF LXGutterView::textRectForLineRect(const QRectF& lineRect) const {
    // As tall as the number font and centred in the line, then raised by 1: for a line at y 30.5
    // and 14 high, size 9 gives 37.5 - 4.5 - 1 = 32.
    const double height = m_numberFontSize;
    return QRectF(lineRect.x(), std::round(lineRect.y() + lineRect.height() * 0.5 - height / 2) - 1,
                  lineRect.width(), height);
}

QRectF LXGutterView::brectForTextRect(const QRectF& lineRect) const {
    // 12 high beside the 9-point numbers, as much higher as the numbers are.
    const double height = std::round(12 * m_numberFontSize / fontSize());
    // Only the vertical centre comes from the line. The marker's width follows the gutter's, and
    // the half pixels keep its outline sharp.
    return QRectF(2.5, std::floor(lineRect.center().y() - height / 2) + 0.5, std::round(width() - 4.0),
                  height);
}

// mapFrom needs an ancestor widget, so when the gutter is itself the window the point is used as
// it is.
quint64 LXGutterView::lineNumberForLocationInWindow(const QPointF& windowPoint) const {
    const QWidget* top = window();
    const QPointF local = top == this ? windowPoint : QPointF(mapFrom(top, windowPoint.toPoint()));
    return lineNumberForLocation(local);
}

quint64 LXGutterView::lineNumberForLocation(const QPointF& point) const {
    for (qsizetype i = 0; i < m_lineNumberRects.size(); ++i) {
        const QRectF& r = m_lineNumberRects.at(i);
        // Half-open, so a point on the line between two rectangles belongs to the lower one.
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
            return m_startLineNumber + quint64(i);
    }
    return m_startLineNumber + quint64(m_lineNumberRects.size());
}

// The inverse of the lookup by point, with no value for a line outside the rectangles. The test
// against the start line comes first because the unsigned subtraction would wrap below it.
std::optional<QRectF> LXGutterView::rectForLineNumber(quint64 line) const {
    if (line < m_startLineNumber || line - m_startLineNumber >= quint64(m_lineNumberRects.size()))
        return std::nullopt;
    return m_lineNumberRects.at(qsizetype(line - m_startLineNumber));
}

QSizeF LXGutterView::currentColumnSize() const {
    return m_lineNumberRects.isEmpty() ? m_numberColumnSize : m_lineNumberRects.first().size();
}

// Counts decimal digits by repeated division: 1200 goes to 120, 12 and 1, which makes four, and 0
// still counts as one. The minimum column count can widen this, and the result is rounded up so
// that the last digit has its full cell.
double LXGutterView::requiredWidthForLineCount(quint64 lineCount) const {
    quint64 digits = 1;
    for (quint64 n = lineCount; n >= 10; n /= 10)
        ++digits;
    const quint64 columns = std::max(digits, m_minimumNumberOfColumns);
    return std::ceil(marginLeft() + double(columns) * m_numberColumnSize.width() + marginRight());
}

QSize LXGutterView::sizeHint() const {
    return QSize(int(requiredWidthForLineCount(1)), 100);
}

// --- Drawing ---

bool LXGutterView::isInMainWindow() const {
    return window() && window()->isActiveWindow();
}

// A disabled breakpoint is drawn fainter, and an image for dragging is a little fainter again. The
// saved painter state keeps the opacity from leaking into the numbers drawn next.
void LXGutterView::drawBreakpointInContextRectEnabledHighlighted(QPainter& painter, const QRectF& rect,
                                                                 bool enabled, bool highlighted) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_drawingDrag)
        painter.setOpacity(enabled ? 0.9 : 0.4);
    else
        painter.setOpacity(enabled ? 1.0 : 0.5);
    fillArrow(painter, rect, kBodyTop, kBodyBottom, kBodyOutline);
    // The tip needs both flags, so a disabled breakpoint on the highlighted line stays plain.
    if (highlighted && enabled) {
        const QRectF tip(rect.right() - 8, rect.top(), 8, rect.height());
        fillArrow(painter, tip, kTipTop, kTipBottom, kTipOutline);
    }
    painter.restore();
}

void LXGutterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool main = isInMainWindow();
    const QRectF bounds(rect());
    const QColor background = main ? m_backgroundColor : m_nonMainBackgroundColor;
    // With WA_OpaquePaintEvent set, Qt does not clear the widget first. A translucent background
    // therefore needs the palette's window colour beneath it, or earlier pixels would show
    // through.
    if (background.alpha() < 255)
        painter.fillRect(bounds, palette().color(QPalette::Window));
    painter.fillRect(bounds, background);
    painter.setPen(QPen(m_borderColor, 1));
    painter.drawLine(QPointF(bounds.right() + 0.5, bounds.top()),
                     QPointF(bounds.right() + 0.5, bounds.bottom() + 1));

    if (m_lineNumberRects.isEmpty() || m_suppressLineNumbers)
        return;

    // Fetched once per paint rather than once per line.
    const auto all = breakpoints();
    // The delegate's overall switch. A marker is drawn at full strength only if this and the
    // breakpoint's own flag are both on.
    const bool breakpointsEnabled = m_delegate && m_delegate->breakpointsEnabledForGutterView(*this);
    const LineNumberColours& colours = main ? m_mainNumberColours : m_otherNumberColours;
    painter.setFont(m_numberFont);
    for (qsizetype i = 0; i < m_lineNumberRects.size(); ++i) {
        const quint64 line = m_startLineNumber + quint64(i);
        const QRectF lineRect = lineRectForLineRect(m_lineNumberRects.at(i));
        QColor colour = line == m_highlightedLineNumber ? colours.current : colours.plain;
        if (all && all->contains(line)) {
            const LXBreakpoint& breakpoint = all->value(line);
            drawBreakpointInContextRectEnabledHighlighted(painter, brectForTextRect(lineRect),
                                                          breakpointsEnabled && breakpoint.enabled(),
                                                          line == m_highlightedLineNumber);
            colour = Qt::white; // drawn on the marker
        }
        // Set after the marker and drawn last, so the number lies on top of it.
        painter.setPen(colour);
        // The text rectangle is as tall as the digits; let them overflow it rather than clip.
        painter.drawText(textRectForLineRect(lineRect), Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                         QString::number(line));
    }
}

// Gaining or losing activation swaps the background and the number colours, so the whole gutter is
// repainted.
void LXGutterView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

// --- Mouse and dragging ---

void LXGutterView::mousePressEvent(QMouseEvent* event) {
    // Only the left button sets, toggles and drags breakpoints.
    if (event->button() != Qt::LeftButton)
        return;
    // Kept in window coordinates, as mouseMoveEvent and startDragOfBreakpoint expect. The press
    // changes no breakpoint: a later move or the release decides whether it was a drag or a click.
    m_lastMouseDownLocInWin = QPointF(mapTo(window(), event->position().toPoint()));
    m_mouseIsDown = true;
    m_didDragBreakpoint = false;
}

void LXGutterView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_mouseIsDown || m_didDragBreakpoint)
        return;
    const QPointF here(mapTo(window(), event->position().toPoint()));
    const int dx = int(here.x() - m_lastMouseDownLocInWin.x());
    const int dy = int(here.y() - m_lastMouseDownLocInWin.y());
    // A move of one pixel on each axis still counts as a click; two pixels on either axis begin a
    // drag.
    if (std::abs(dx) < 2 && std::abs(dy) < 2)
        return;
    // Set before the breakpoint is looked up, so dragging from a line without one also uses up the
    // gesture, and its release adds nothing. It also stops further moves from starting a second
    // drag.
    m_didDragBreakpoint = true;
    // The line under the original press, not the one the pointer has reached by now.
    const quint64 line = lineNumberForLocationInWindow(m_lastMouseDownLocInWin);
    const auto all = breakpoints();
    if (all && all->contains(line))
        startDragOfBreakpoint(all->value(line), line);
}

// Runs the whole drag before returning: it paints the image, has the breakpoint removed, carries
// it, then settles the drop. The member copy is what the begin and end steps work on.
void LXGutterView::startDragOfBreakpoint(const LXBreakpoint& breakpoint, quint64 line) {
    m_draggingBreakpoint = breakpoint;
    const QRectF lineRect =
        rectForLineNumber(line).value_or(QRectF(0, 0, width(), m_numberColumnSize.height()));

    // At least one pixel each way, since a null pixmap cannot be painted on.
    QPixmap image(qMax(1, int(std::ceil(lineRect.width()))), qMax(1, int(std::ceil(lineRect.height()))));
    // A new pixmap's contents are undefined, so it is cleared before the marker is painted.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&image);
        m_drawingDrag = true;
        const QRectF atOrigin(QPointF(0, 0), lineRect.size());
        drawBreakpointInContextRectEnabledHighlighted(
            painter, brectForTextRect(lineRectForLineRect(atOrigin)), breakpoint.enabled(), false);
        m_drawingDrag = false;
    }

    auto* mime = new QMimeData;
    // If the conversion fails, the drag goes on with empty data. A drop back in this gutter is
    // settled from m_draggingBreakpoint, not from these bytes.
    const auto plist = platform::propertyListToXml(breakpoint.asPlist());
    mime->setData(breakpointPasteboardType(), plist.ok() ? plist.value() : QByteArray());

    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setPixmap(image);
    // The image lies exactly over the line's rectangle.
    const QPointF downInGutter(mapFrom(window(), m_lastMouseDownLocInWin.toPoint()));
    drag.setHotSpot((downInGutter - lineRect.topLeft()).toPoint());

    QPointer<LXGutterView> guard(this);
    // Must come before the drag runs, so that the marker is gone from its old line while it is
    // being carried.
    draggingSessionWillBeginAtPoint(mapToGlobal(downInGutter.toPoint()));
    QPoint end;
    // An installed runner takes the place of the system drag and returns the drop point in screen
    // coordinates.
    if (dragRunner()) {
        end = dragRunner()(drag);
    } else {
        drag.exec(Qt::MoveAction);
        // exec reports an action, not a place, so the drop point is read from the cursor.
        end = QCursor::pos();
    }
    if (guard)
        draggingSessionEndedAtPointOperation(end, Qt::MoveAction);
}

// Applies to every gutter in the process. An empty runner brings back the system drag.
void LXGutterView::setDragRunner(DragRunner runner) {
    dragRunner() = std::move(runner);
}

void LXGutterView::draggingSessionWillBeginAtPoint(const QPoint&) {
    if (m_delegate && m_draggingBreakpoint)
        m_delegate->gutterViewDidRemoveBreakpoint(*this, *m_draggingBreakpoint);
    update();
}

// Where the drag ended decides the outcome, and the drop action is ignored. Inside the gutter the
// breakpoint is added again at the line under the pointer, which may be the one it left.
void LXGutterView::draggingSessionEndedAtPointOperation(const QPoint& screenPoint, Qt::DropAction) {
    if (m_draggingBreakpoint) {
        const QPoint local = mapFromGlobal(screenPoint);
        if (rect().contains(local)) {
            // The dragged breakpoint is the gutter's own copy, in no set: it may change.
            LXBreakpoint moved = *m_draggingBreakpoint;
            moved.setLineNumber(lineNumberForLocation(QPointF(local)));
            if (m_delegate)
                m_delegate->gutterViewDidAddBreakpoint(*this, moved);
        }
        // Dropped outside: the breakpoint stays removed.
    }
    // Cleared after either outcome, so no later drag can end with this breakpoint.
    m_draggingBreakpoint.reset();
    update();
}

// Completes a click: a line with a breakpoint has it toggled, any other line gets a new one.
void LXGutterView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The press is cleared before the early returns, so the gesture ends even when the release
    // changes nothing.
    const bool wasDown = m_mouseIsDown;
    m_mouseIsDown = false;
    if (!wasDown || m_didDragBreakpoint || !m_delegate)
        return;
    // The line under the release counts, which can differ from the pressed one when a one-pixel
    // move crosses a boundary.
    const quint64 line = lineNumberForLocationInWindow(QPointF(mapTo(window(), event->position().toPoint())));
    const auto all = breakpoints();
    if (all && all->contains(line)) {
        m_delegate->gutterViewDidToggleBreakpoint(*this, all->value(line));
    } else {
        m_delegate->gutterViewDidAddBreakpoint(
            *this, LXBreakpoint(0, m_delegate->filePathForGutterView(*this), QString(), line, true));
    }
    update();
}
