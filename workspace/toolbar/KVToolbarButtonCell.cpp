// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarButtonCell.h"

#include "platform/MainWindowState.h"
#include "toolkit/utils/KVUtilities.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/toolbar/KVToolbarButton.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Paints a toolbar button's icon according to the button's tag: three tags get vector drawings in
// shared gradients and strokes, the others show the button's own QIcon. drawImageWithFrameInView
// reads the button's state and passes plain values to drawIcon, which therefore needs no widget.
// The colours are built on first use and kept from then on. They are filled in by position, so
// their order must follow the fields of Resources.
const KVToolbarButtonCell::Resources& KVToolbarButtonCell::resources() {
    static const Resources shared{
        ZRGradientFromRGBValues(0x666666, 0x888888),
        ZRGradientFromRGBValues(0xEFEFEF, 0xFFFFFF),
        ZRGradientFromRGBValues(0x999999, 0xBBBBBB),
        ZRGradientFromRGBValues(0xAAAAAA, 0x777777),
        ZRGradientFromRGBValues(0xDDDDDD, 0xAAAAAA),
        ZRColorFromRGBValue(0x555555),
        ZRColorFromRGBValue(0xFFFFFF),
        ZRColorFromRGBValue(0x9F9F9F),
    };
    return shared;
}

void KVToolbarButtonCell::drawImageWithFrameInView(QPainter& painter, const QRectF& frame,
                                                   const KVToolbarButton& view) {
    // A checked toggle stays on after the mouse is released, while a button that is not checkable
    // counts as on only while held down.
    const bool on = view.isDown() || view.isChecked();
    drawIcon(painter, frame, view.tag(), view.icon(), on, platform::isMainWindow(&view));
}

void KVToolbarButtonCell::drawIcon(QPainter& painter, const QRectF& frame, int tag, const QIcon& image,
                                   bool on, bool main) {
    const Resources& r = resources();
    switch (tag) {
    case BreakpointsTag:
        // `on` takes precedence over `main`, so a switched-on toggle has the same colours in every
        // window. The other tags ignore `on`.
        if (on) {
            KVDrawBreakpointArrow(painter, r.onIconGradient, r.onStrokeColor,
                                  KVShadow{QColor::fromRgbF(0, 0, 0, 0.6f), QPointF(0, 1), 2}, 0, 0, frame, 3,
                                  0, 3, 0);
        } else {
            KVDrawBreakpointArrow(painter, main ? r.mainIconGradient : r.otherIconGradient,
                                  main ? r.mainStrokeColor : r.otherStrokeColor, std::nullopt, 0, 0, frame, 3,
                                  0, 3, 0);
        }
        return;
    case BookTag:
        KVDrawOpenBook(painter, frame, main ? r.mainBookGradient : r.otherBookGradient,
                       main ? r.mainStrokeColor : r.otherStrokeColor);
        return;
    case ChevronsTag:
        KVDrawThreeChevrons(painter, frame, main ? r.mainIconGradient : r.otherIconGradient,
                            main ? r.mainStrokeColor : r.otherStrokeColor);
        return;
    default:
        break;
    }
    if (image.isNull())
        return;
    const QRectF target = frame.translated(tag == ShiftedImageTag ? 1 : 0, 1);
    // actualSize may return less than was asked but not more, so a small image keeps its size and
    // is centred: an 8 x 8 one in a 16 x 16 target gets a margin of 4 on each side.
    const QSize size = image.actualSize(target.size().toSize());
    const QRectF imageRect(target.center().x() - size.width() / 2.0,
                           target.center().y() - size.height() / 2.0, size.width(), size.height());
    image.paint(&painter, imageRect.toRect());
}

namespace {

QPen roundPen(const QColor& color) {
    QPen pen(color, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The colour changes only along y, so `x` has no effect on the result. A fromY greater than toY
// puts the starting colour at the bottom, as the chevrons do.
QLinearGradient verticalGradient(const ZRGradient& gradient, double fromY, double toY, double x) {
    QLinearGradient fill(QPointF(x, fromY), QPointF(x, toY));
    fill.setColorAt(0, gradient.startingColor());
    fill.setColorAt(1, gradient.endingColor());
    return fill;
}

} // namespace

void KVDrawOpenBook(QPainter& painter, const QRectF& frame, const ZRGradient& gradient,
                    const QColor& stroke) {
    // The negative side insets widen the book beyond the frame. A 16 x 16 frame at (10, 10) gives
    // x0 = 7.5, y0 = 13, w = 20 and h = 12, which puts the spine at c = 17.5, on a pixel centre.
    const double top = 2, bottom = 2, left = -2, right = -2, dx = -1, dy = 0.5;
    const double x0 = std::round(frame.x()) + 0.5 + left + dx;
    const double y0 = std::round(frame.y()) + 0.5 + top + dy;
    const double w = std::round(frame.width() - left - right);
    const double h = std::round(frame.height() - top - bottom);
    const double c = x0 + w / 2;
    const double d = h / 4;
    const double k = w / 6;

    QPainterPath book;
    book.moveTo(c, y0);
    // Both control points lie d above the ends, so the edge rises by three quarters of d, 2.25 for
    // h = 12. The bottom edges curve upwards in the same way, which keeps the pages equally tall
    // throughout.
    book.cubicTo(c - k, y0 - d, x0 + k, y0 - d, x0, y0);
    book.lineTo(x0, y0 + h);
    book.cubicTo(x0 + k, y0 + h - d, c - k, y0 + h - d, c, y0 + h);
    book.cubicTo(c + k, y0 + h - d, x0 + w - k, y0 + h - d, x0 + w, y0 + h);
    book.lineTo(x0 + w, y0);
    book.cubicTo(x0 + w - k, y0 - d, c + k, y0 - d, c, y0);
    book.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(book, QBrush(verticalGradient(gradient, y0 - d, y0 + h, x0)));
    const QPen pen = roundPen(stroke);
    painter.strokePath(book, pen);
    painter.setPen(pen);
    painter.drawLine(QPointF(c, y0), QPointF(c, y0 + h));
    painter.restore();
}

void KVDrawThreeChevrons(QPainter& painter, const QRectF& frame, const ZRGradient& gradient,
                         const QColor& stroke) {
    const double left = -4;
    const QPointF origin = ZRAlignPointToPixelCenter(painter, frame.topLeft());
    const double h = std::round(frame.height());
    double x = origin.x() + left;
    const double y = origin.y();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen = roundPen(stroke);
    // Each outline is 5 wide and the step is 6, which leaves 1 between neighbours. The three span
    // 17, starting 4 left of the aligned origin.
    for (int i = 0; i < 3; ++i, x += 6) {
        QPainterPath chevron;
        chevron.moveTo(x, y);
        chevron.lineTo(x, y + 2);
        chevron.lineTo(x + 3, y + h / 2);
        chevron.lineTo(x, y + h - 2);
        chevron.lineTo(x, y + h);
        chevron.lineTo(x + 5, y + h / 2);
        chevron.closeSubpath();
        painter.fillPath(chevron, QBrush(verticalGradient(gradient, y + h, y, x)));
        painter.strokePath(chevron, pen);
    }
    painter.restore();
}
