// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVConsoleControlButton.h"

#include "model/settings/KVUserDefaults.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

KVConsoleControlButton::KVConsoleControlButton(int tag, QWidget* parent) : QToolButton(parent), m_tag(tag)
{
    setAutoRaise(true);
    setFixedSize(28, 21);
}

double KVConsoleControlButton::imageAlpha() const
{
    if (isDown())
        return 1.0;
    if (!isEnabled())
        return 0.5;
    return window() && window()->isActiveWindow() ? 0.85 : 0.6;
}

QRectF KVConsoleControlButton::borderRectForBounds(const QRectF& r)
{
    const QRectF inset = r.adjusted(0, 1, 0, -1);
    return {std::floor(inset.x()) + 1.5, std::floor(inset.y()) + 0.5, std::round(inset.width()),
            std::round(inset.height())};
}

QRectF KVConsoleControlButton::arrowRectForBorderRect(const QRectF& box)
{
    const QRectF inset = box.adjusted(4, 2, -4, -2);
    return {std::floor(inset.x()) + 0.5, std::floor(inset.y()) + 0.5, std::round(inset.width()),
            std::round(inset.height())};
}

void KVConsoleControlButton::paintEvent(QPaintEvent* event)
{
    if (m_tag != variablesToggleTag) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool main = window() && window()->isActiveWindow();
    const bool pressed = isDown();
    if (pressed) {
        QLinearGradient background(0, 0, 0, height());
        background.setColorAt(0, ZRColorFromRGBValue(0xDDDDDD));
        background.setColorAt(1, ZRColorFromRGBValue(0xBBBBBB));
        painter.fillRect(rect(), background);
    }
    const QRectF box = borderRectForBounds(QRectF(rect()).adjusted(6, 3, -6, -3));
    const QRectF t = arrowRect();
    const QColor stroke = !main ? ZRColorFromRGBValue(0x999999) : ZRColorFromRGBValue(pressed ? 0x222222 : 0x444444);
    const std::uint32_t from = !main ? 0x666666 : pressed ? 0x000000 : 0x333333;
    const std::uint32_t to = !main ? 0x999999 : pressed ? 0x333333 : 0x666666;
    painter.setPen(QPen(stroke, 1));
    painter.drawRect(box);

    const bool pointsLeft = KVUserDefaults::instance().debugLocalVariablesVisible();
    const double top = std::floor(t.top()) + 0.5;
    const double bottom = std::floor(t.bottom()) + 0.5;
    const double mid = std::floor(t.center().y()) + 0.5;
    const double baseX = pointsLeft ? std::floor(t.right()) + 0.5 : std::floor(t.left()) + 0.5;
    const double apexX = pointsLeft ? std::floor(t.left()) + 0.5 : std::floor(t.right()) + 0.5;
    QPainterPath triangle;
    triangle.moveTo(baseX, top);
    triangle.lineTo(baseX, bottom);
    triangle.lineTo(apexX, mid);
    triangle.closeSubpath();
    QLinearGradient fill(baseX, top, baseX, bottom);
    fill.setColorAt(0, ZRColorFromRGBValue(from));
    fill.setColorAt(1, ZRColorFromRGBValue(to));
    painter.setPen(Qt::NoPen);
    painter.fillPath(triangle, fill);
}
