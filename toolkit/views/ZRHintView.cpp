// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRHintView.h"

#include "toolkit/utils/ZRUtilities.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Lays out and paints a short hint text in white on a rounded pill, for a plain view and for a
// button. Both classes pass their own metrics to the shared functions: the text rectangle is
// measured first, the pill is derived from it, and `drawHint` paints the two. Sizes are computed
// afresh at each paint, so a resize or a new text needs no cached layout to be updated.
QFont hintFont(const ZRHintMetrics& metrics) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(metrics.fontPixelSize);
    return font;
}

// Measuring and drawing share these flags; if they differed, the text could wrap differently from
// the height reserved for it.
constexpr int hintTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// The geometry is worked out with y growing upward, as the looks were designed, and turned
// into widget coordinates at the end.
struct UpRect {
    double x, y, w, h;
};

// With a height of 100, a rectangle at y = 30 and 20 high gets its top at 100 - 30 - 20 = 50.
QRectF toWidget(const UpRect& r, double boundsHeight) {
    return QRectF(r.x, boundsHeight - r.y - r.h, r.w, r.h);
}

UpRect textRectUp(const ZRHintMetrics& metrics, const QString& text, const QSizeF& size, double offsetY) {
    // Never narrower than 100, even in a smaller view: a margin of 50 leaves 350 of a width of
    // 400, but 100 of a width of 120.
    const double textWidth = std::max(100.0, size.width() - metrics.textMargin);
    double textHeight = 0;
    if (!text.isEmpty()) {
        const QFontMetricsF fm(hintFont(metrics));
        // The huge height leaves room for any number of wrapped lines, so only the width limits
        // the text.
        textHeight = fm.boundingRect(QRectF(0, 0, textWidth, 1e6), hintTextFlags, text).height();
    }
    // Centres the text vertically; as y grows upward here, a positive `offsetY` raises it.
    return {metrics.textInsetX, size.height() / 2 - textHeight / 2 + offsetY, textWidth, textHeight};
}

UpRect pillRectUp(const ZRHintMetrics& metrics, const UpRect& text, const QSizeF& size) {
    UpRect pill{text.x - metrics.pillGrowX, text.y - metrics.pillGrowY, text.w + 2 * metrics.pillGrowX,
                text.h + 2 * metrics.pillGrowY};
    // The width is capped and floored before x is worked out, because the centring uses the final
    // width.
    pill.w = std::floor(std::min(metrics.pillMaxWidth, pill.w));
    // Replaces the x taken from the text: the pill is centred in the view but starts no further
    // left than `pillMinX`. In a width of 300, a pill of 200 starts at 50 if that minimum is
    // lower.
    pill.x = std::floor(std::max(metrics.pillMinX, size.width() / 2 - pill.w / 2));
    pill.y = std::floor(pill.y);
    pill.h = std::floor(pill.h);
    return pill;
}

void drawHint(QPainter& painter, const ZRHintMetrics& metrics, const QString& text, const QRectF& textRect,
              const QRectF& pill, const QColor& fill) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius 2 short of half the height leaves a straight piece 4 high at each end: a height of
    // 30 gives a radius of 13.
    ZRContextAddRoundedRect(path, pill, pill.height() / 2 - 2);
    painter.fillPath(path, fill);
    painter.setFont(hintFont(metrics));
    // A one-pixel drop shadow below the text.
    painter.setPen(QColor::fromRgbF(0, 0, 0, metrics.shadowAlpha));
    // The shadow goes first so that the white text lies over it.
    painter.drawText(textRect.translated(0, 1), hintTextFlags, text);
    painter.setPen(Qt::white);
    painter.drawText(textRect, hintTextFlags, text);
}

} // namespace

QRectF ZRHintTextRect(const ZRHintMetrics& metrics, const QString& text, const QSizeF& size, double offsetY) {
    return toWidget(textRectUp(metrics, text, size, offsetY), size.height());
}

QRectF ZRHintPillRect(const ZRHintMetrics& metrics, const QRectF& textRect, const QSizeF& size,
                      double offsetY) {
    // The offset is already part of `textRect`, so adding it again would shift the pill away from
    // its text.
    Q_UNUSED(offsetY);
    // Undoes `toWidget`, since `pillRectUp` expects y to grow upward.
    const UpRect textUp{textRect.x(), size.height() - textRect.y() - textRect.height(), textRect.width(),
                        textRect.height()};
    return toWidget(pillRectUp(metrics, textUp, size), size.height());
}

// --- ZRHintView ---

ZRHintView::ZRHintView(QWidget* parent) : ZRColorView(parent) {}

const ZRHintMetrics& ZRHintView::metrics() {
    static const ZRHintMetrics values{42, 84, 22, 4, 400, 20, 12, 0.2};
    return values;
}

QColor ZRHintView::pillColor() {
    static const QColor color = QColor::fromRgbF(0.75, 0.75, 0.75, 1.0);
    return color;
}

QRectF ZRHintView::hintTextRectForBounds(const QRectF& bounds) const {
    // Only the size of `bounds` counts; its origin is ignored.
    return ZRHintTextRect(metrics(), m_hintText, bounds.size(), m_hintTextOffsetY);
}

QString ZRHintView::description() const {
    // The class name comes from the meta-object, so a subclass with Q_OBJECT shows its own. The
    // text is put in last, which keeps a "%1" inside it from being replaced.
    return QStringLiteral("<%1 0x%2 '%3'>")
        .arg(QString::fromLatin1(metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(m_hintText);
}

void ZRHintView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background is filled before the text is checked, so a view without a hint still shows
    // its colour.
    if (color().isValid())
        painter.fillRect(rect(), color());
    if (m_hintText.isEmpty())
        return;
    const QRectF bounds = rect();
    const QRectF textRect = hintTextRectForBounds(bounds);
    const QRectF pill = ZRHintPillRect(metrics(), textRect, bounds.size(), m_hintTextOffsetY);
    drawHint(painter, metrics(), m_hintText, textRect, pill, pillColor());
}

// --- ZRHintButton ---

ZRHintButton::ZRHintButton(QWidget* parent) : QAbstractButton(parent) {
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

const ZRHintMetrics& ZRHintButton::metrics() {
    static const ZRHintMetrics values{22, 44, 22, 14, 300, 0, 14, 0.5};
    return values;
}

QColor ZRHintButton::pillColor() {
    return QColor::fromRgbF(0.68, 0.68, 0.68, 1.0);
}

QColor ZRHintButton::highlightedPillColor() {
    return QColor::fromRgbF(0.58, 0.58, 0.58, 1.0);
}

QRectF ZRHintButton::hintTextRectForBounds(const QRectF& bounds) const {
    return ZRHintTextRect(metrics(), m_hintText, bounds.size(), m_hintTextOffsetY);
}

QString ZRHintButton::description() const {
    return QStringLiteral("<%1 0x%2 '%3'>")
        .arg(QString::fromLatin1(metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(m_hintText);
}

void ZRHintButton::paintEvent(QPaintEvent*) {
    // Without a text nothing is painted, not even the pill.
    if (m_hintText.isEmpty())
        return;
    QPainter painter(this);
    const QRectF bounds = rect();
    const QRectF textRect = hintTextRectForBounds(bounds);
    const QRectF pill = ZRHintPillRect(metrics(), textRect, bounds.size(), m_hintTextOffsetY);
    // `isDown()` holds while the button is pressed, which selects the darker pill.
    drawHint(painter, metrics(), m_hintText, textRect, pill, isDown() ? highlightedPillColor() : pillColor());
}
