// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRBar.h"

#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QPainter>
#include <QPen>

namespace {

// Paints a bar's background gradient and its edge lines in one of two looks, picked at each paint
// by whether the host window is main. `awakeFromNib` fills in the stored gradients and colours,
// and `paintEvent` reads them. `viewDidMoveToWindow` registers for main-state changes of the host
// window, which lead through `windowDidBecomeMain` to a repaint.
QColor white(double level, double alpha = 1.0) {
    return QColor::fromRgbF(level, level, level, alpha);
}

} // namespace

ZRBar::ZRBar(QWidget* parent) : ZRView(parent) {}

ZRBar::~ZRBar() {
    // The redisplay callbacks capture `this`, so their tokens go before the other members and the
    // base class are destroyed.
    m_observers.clear();
}

void ZRBar::awakeFromNib() {
    m_mainBgGradient = ZRGradientFromRGBValues(0xE1DFDF, 0xC2C1C2);
    m_nonMainBgGradient = ZRGradientFromRGBValues(0xF4F4F4, 0xF4F4F4);
    m_hiBgGradient = ZRGradient(white(0.75), white(0.55));
    m_mainTopBorderColor = ZRColorFromRGBValue(0x9E9E9E);
    m_nonMainTopBorderColor = ZRColorFromRGBValue(0xBBBBBB);
    // An invalid colour switches its line off in `paintEvent`, so this also drops bevels set
    // before the call.
    m_mainTopBevelColor = QColor();
    m_nonMainTopBevelColor = QColor();
    m_mainBottomBevelColor = QColor();
    m_nonMainBottomBevelColor = QColor();
}

bool ZRBar::isInMainWindow() const {
    const QWidget* window = hostWindow();
    return window && platform::isMainWindow(window);
}

void ZRBar::windowDidBecomeMain() {
    if (hostWindow())
        update();
}

void ZRBar::viewDidMoveToWindow() {
    ZRView::viewDidMoveToWindow();
    QWidget* window = hostWindow();
    if (!window)
        return;
    // A window seen before still has its registration, so coming back to it adds no second one.
    // The QPointer turns null when its window dies, so a new window at the same address is not
    // mistaken for it.
    for (const QPointer<QWidget>& observed : std::as_const(m_observedWindows)) {
        if (observed == window)
            return;
    }
    // Registrations for an earlier window stay: a redisplay too many does no harm.
    m_observedWindows.append(window);
    const auto redisplay = [this](const platform::Notification&) { windowDidBecomeMain(); };
    platform::observeMainState(m_observers, window, this, redisplay);
}

void ZRBar::paintEvent(QPaintEvent*) {
    const bool main = isInMainWindow();
    // The highlight counts only in the main window; elsewhere `isHighlighted` is not even asked.
    const std::optional<ZRGradient>& gradient =
        main ? (isHighlighted() ? m_hiBgGradient : m_mainBgGradient) : m_nonMainBgGradient;
    const QColor& topBorder = main ? m_mainTopBorderColor : m_nonMainTopBorderColor;
    const QColor& topBevel = main ? m_mainTopBevelColor : m_nonMainTopBevelColor;
    const QColor& bottomBevel = main ? m_mainBottomBevelColor : m_nonMainBottomBevelColor;

    QPainter painter(this);
    const double w = width();
    const double h = height();
    if (gradient)
        gradient->fillRect(painter, QRectF(0, 0, w, h), 270);

    // Rows counted from the top: the border is row 0, the top bevel row 1, the bottom bevel
    // the last row.
    const auto line = [&](const QColor& color, double y) {
        // A pen one unit wide reaches half a unit to each side, so y = 0.5 covers exactly row 0
        // and h - 0.5 the last row.
        painter.setPen(QPen(color, 1.0));
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    };
    // Later lines cover earlier ones where rows meet: at height 2 the bottom bevel, also at 1.5,
    // hides the top bevel.
    if (topBevel.isValid())
        line(topBevel, 1.5);
    if (shouldDrawTopBorder() && topBorder.isValid())
        line(topBorder, 0.5);
    if (bottomBevel.isValid())
        line(bottomBevel, h - 0.5);
}
