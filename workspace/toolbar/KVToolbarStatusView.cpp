// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarStatusView.h"

#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/toolbar/KVToolbarHost.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Draws the controller's status text in a rounded box whose colours depend on whether the window
// is the main one. Entering a window binds the view to the controller found through it, and each
// new text is stored and triggers a repaint. Painting derives the box from the widget's size, the
// text area from the box, and the shortened text from that area. Leaving the window or being
// destroyed cuts the binding.
struct StatusResources {
    ZRGradient mainFill = ZRGradientFromRGBValues(0xEBEFF6, 0xE6E9EF);
    ZRGradient otherFill = ZRGradientFromRGBValues(0xEEEEEE, 0xEFEFEF);
    QColor mainStroke = ZRColorFromRGBValue(0x999999);
    QColor otherStroke = ZRColorFromRGBValue(0xCCCCCC);
    QColor shadow = QColor::fromRgbF(0, 0, 0, 0.3f);
    // The platform's dark grey and grey: white at a third and at a half.
    QColor mainText = QColor::fromRgbF(1 / 3.0f, 1 / 3.0f, 1 / 3.0f);
    QColor otherText = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
};

const StatusResources& resources() {
    static const StatusResources shared;
    return shared;
}

// Used both to measure and to draw the text; if the two differed, the ellipsis would fall in the
// wrong place.
QFont statusFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    return font;
}

QPainterPath roundedRect(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, 5, 5);
    return path;
}

} // namespace

KVToolbarStatusView::KVToolbarStatusView(const QRect& frame, QWidget* parent) : ZRFlippedColorView(parent) {
    setGeometry(frame);
}

KVToolbarStatusView::~KVToolbarStatusView() {
    unbindStatusText();
}

void KVToolbarStatusView::setStatusText(const QString& text) {
    // QString compares null and empty as equal, so isNull is checked too. A change from null to ""
    // is therefore still stored, and statusText() returns exactly what was set.
    if (text == m_statusText && text.isNull() == m_statusText.isNull())
        return;
    m_statusText = text;
    update();
}

QRectF KVToolbarStatusView::statusRectForBounds(const QRectF& bounds) const {
    // Bounds of 500 x 30 give a box at (2, 1) of 413 x 28: 496 remains after the side insets, less
    // 83 kept free on the right.
    QRectF r = bounds.adjusted(2, 1, -2, -1);
    r.setWidth(std::round(r.width()) - 83);
    return r;
}

QRectF KVToolbarStatusView::statusTextRectForStatusRect(const QRectF& r) const {
    // For that 413 x 28 box the text area is 393 x 14 at (12, 8).
    return QRectF(r.x() + 10, r.y() + 7, r.width() - 20, r.height() - 14);
}

QString KVToolbarStatusView::displayedStatusText() const {
    const QRectF textRect = statusTextRectForStatusRect(statusRectForBounds(QRectF(0, 0, width(), height())));
    return QFontMetricsF(statusFont()).elidedText(m_statusText, Qt::ElideRight, textRect.width());
}

void KVToolbarStatusView::paintEvent(QPaintEvent* event) {
    ZRFlippedColorView::paintEvent(event);
    const StatusResources& res = resources();
    const bool main = platform::isMainWindow(this);
    const QRectF r = statusRectForBounds(QRectF(0, 0, width(), height()));
    const QPainterPath box = roundedRect(r);

    // Created after the base class has painted, because a widget can have only one active painter
    // at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    if (main) {
        // A soft shadow around the box, with no offset: a few widening rings fading out.
        for (int ring = 2; ring >= 1; --ring) {
            // Ring 2 is 4 wide at opacity 0.3 / 3 = 0.1 and ring 1 is 2 wide at 0.3 / 2 = 0.15, so
            // the shadow is strongest next to the box. The inner half of each ring is covered by
            // the fill.
            QColor c = res.shadow;
            c.setAlphaF(float(res.shadow.alphaF() / (ring + 1)));
            painter.setPen(QPen(c, 2.0 * ring));
            painter.drawPath(box);
        }
    }
    // Clipped to the box, so only the inner half of the 2-point stroke shows.
    painter.setClipPath(box);
    painter.fillPath(box, QBrush((main ? res.mainFill : res.otherFill).linearGradient(r, 90)));
    painter.setPen(QPen(main ? res.mainStroke : res.otherStroke, 2));
    painter.drawPath(box);
    // Removes the clip before the text is drawn. Antialiasing was set before the save, so it stays
    // on.
    painter.restore();

    if (m_statusText.isEmpty())
        return;
    const QRectF textRect = statusTextRectForStatusRect(r);
    painter.setFont(statusFont());
    painter.setPen(main ? res.mainText : res.otherText);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, displayedStatusText());
}

void KVToolbarStatusView::viewWillMoveToSuperview(QWidget* newSuperview) {
    ZRFlippedColorView::viewWillMoveToSuperview(newSuperview);
    if (!newSuperview)
        unbindStatusText();
}

void KVToolbarStatusView::viewDidMoveToWindow() {
    ZRFlippedColorView::viewDidMoveToWindow();
    m_windowObservers.clear();
    // Unbinding comes before the window check, so a view without a window follows no controller.
    // Its last text stays in place.
    unbindStatusText();
    QWidget* window = hostWindow();
    if (!window)
        return;
    const auto redisplay = [this](const platform::Notification&) { windowDidBecomeMain(); };
    platform::observeMainState(m_windowObservers, window, this, redisplay);
    bindStatusText();
}

void KVToolbarStatusView::bindStatusText() {
    KVToolbarHost* host = KVToolbarHostForView(this);
    if (!host)
        return;
    // Only changes are reported, so the text already set is fetched once here.
    m_statusBinding = host->observeStatusText(this, [this](const QString& text) { setStatusText(text); });
    setStatusText(host->statusText());
}

void KVToolbarStatusView::unbindStatusText() {
    if (m_statusBinding)
        disconnect(m_statusBinding);
    m_statusBinding = {};
}

void KVToolbarStatusView::windowDidBecomeMain() {
    if (hostWindow())
        update();
}
