// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/ZRUtilities.h"

#include "platform/StringEncodings.h"

#include <QLocale>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Brings the wanted byte down to the lowest place and scales it to 0...1: 0x336699 with a shift of
// 16 gives 0x33, or 51 / 255 = 0.2.
double component(std::uint32_t packed, int shift) {
    return static_cast<double>((packed >> shift) & 0xFF) / 255.0;
}

// Reads a leading decimal number as single precision, as the settings' colour texts are:
// leading blanks skipped, the longest numeric prefix taken, no number giving 0.
double leadingFloat(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    // Moves i past a run of ASCII digits and tells whether there was one.
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            ++i;
        return i > from;
    };
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool any = digits();
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        // digits() has to stand first: with the operands swapped, a number like "1.5" would skip
        // the call and leave i before the fraction. Both "5." and ".5" count as numbers, a lone
        // "." does not.
        any = digits() || any;
    }
    if (!any)
        return 0.0;
    // The exponent joins the number only when digits follow it, so "1e+" reads as 1 and "2e1x" as
    // 20.
    qsizetype end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        if (digits())
            end = i;
    }
    bool ok = false;
    // The C locale keeps the dot as decimal separator whatever the user's settings. A number too
    // large for a double fails the conversion and gives 0.
    const double value = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &ok);
    return ok ? static_cast<double>(static_cast<float>(value)) : 0.0;
}

} // namespace

// The top eight bits are ignored and the colour is opaque: 0x336699 gives 0.2, 0.4 and 0.6.
QColor ZRColorFromRGBValue(std::uint32_t rgb) {
    return QColor::fromRgbF(component(rgb, 16), component(rgb, 8), component(rgb, 0), 1.0);
}

// Red is in the highest byte and alpha in the lowest, so 0x336699 passed here would mean red 0 and
// alpha 0x99.
QColor ZRColorFromRGBAValue(std::uint32_t rgba) {
    return QColor::fromRgbF(component(rgba, 24), component(rgba, 16), component(rgba, 8), component(rgba, 0));
}

QColor ZRCGColorFromRGBValue(std::uint32_t rgb) {
    return ZRColorFromRGBValue(rgb);
}

QColor ZRCGColorFromRGBAValue(std::uint32_t rgba) {
    return ZRColorFromRGBAValue(rgba);
}

ZRGradient ZRGradientFromRGBValues(std::uint32_t startRGB, std::uint32_t endRGB) {
    return ZRGradient(ZRColorFromRGBValue(startRGB), ZRColorFromRGBValue(endRGB));
}

QString ZRHexStringFromColor(const QColor& color) {
    if (!color.isValid())
        return QString();
    const QColor rgb = color.toRgb();
    // The cast cuts the fraction off instead of rounding: 0.5 gives 127.5 and is written as 7F.
    const auto byte = [](double value) { return static_cast<int>(value * 255.0); };
    return QString::asprintf("%02X%02X%02X%02X", byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()),
                             byte(rgb.alphaF()));
}

QString ZRStringFromColor(const QColor& color) {
    if (!color.isValid())
        return QStringLiteral("");
    // An extended-range colour is kept in its own form, because converting it to plain RGB would
    // lose components outside 0...1.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return QString::asprintf("%lf:%lf:%lf:%lf", static_cast<double>(rgb.redF()),
                             static_cast<double>(rgb.greenF()), static_cast<double>(rgb.blueF()),
                             static_cast<double>(rgb.alphaF()));
}

QColor ZRColorFromString(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    // Just the number of parts makes a text invalid. A part that is no number counts as 0, so
    // "1:x:0:1" is opaque red.
    if (parts.size() != 4)
        return QColor();
    const double red = leadingFloat(parts.at(0));
    const double green = leadingFloat(parts.at(1));
    const double blue = leadingFloat(parts.at(2));
    const double alpha = leadingFloat(parts.at(3));
    // Values outside 0...1 are kept as they are (an extended-range colour), not clamped.
    return QColor::fromRgbF(red, green, blue, alpha);
}

ZRBezierPath ZRRoundedRectPath(const QRectF& rect, double radius, double lineWidth) {
    ZRBezierPath result;
    // Qt limits the radius to half of each side, so a rectangle 20 high asked for 15 gets corners
    // 10 tall.
    result.path.addRoundedRect(rect, radius, radius);
    result.lineWidth = lineWidth;
    return result;
}

ZRBezierPath ZRFillAndStrokeRoundedRect(QPainter& painter, const ZRGradient& gradient,
                                        const QColor& strokeColor, const QRectF& rect, double radius,
                                        double lineWidth) {
    ZRBezierPath result = ZRRoundedRectPath(rect, radius, lineWidth);
    // Angle 90 puts the starting colour at the bottom. The stroke comes after the fill, which
    // would otherwise cover its inner half.
    gradient.fillPath(painter, result.path, 90);
    result.stroke(painter, strokeColor);
    return result;
}

// Rounds the corner with an arc that touches both lines, and leaves the path at the second
// touching point, not at toward. From (0, 10) with corner (0, 0), toward (10, 0) and radius 4, it
// draws a line to (0, 4) and an arc around (4, 4) to (4, 0).
void ZRPathAddArcToPoint(QPainterPath& path, const QPointF& corner, const QPointF& toward, double radius) {
    const QPointF from = path.currentPosition();
    const QPointF a = from - corner;
    const QPointF b = toward - corner;
    const double la = std::hypot(a.x(), a.y());
    const double lb = std::hypot(b.x(), b.y());
    // Without two directions or a positive radius there is no arc to fit, so the corner stays
    // sharp.
    if (la == 0 || lb == 0 || radius <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF ua = a / la;
    const QPointF ub = b / lb;
    // Rounding can push the product just past 1 or -1, where acos would return NaN.
    const double cosTheta = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    // Lines that fold back would put the touching points infinitely far away, and lines that run
    // straight on leave a bisector of length zero to divide by.
    if (theta < 1e-9 || std::abs(theta - std::numbers::pi) < 1e-9) {
        path.lineTo(corner);
        return;
    }
    // Nothing limits this distance to the length of the two lines, so the caller must pass a
    // radius that fits them.
    const double tangentDistance = radius / std::tan(theta / 2.0);
    const QPointF start = corner + ua * tangentDistance;
    const QPointF end = corner + ub * tangentDistance;
    QPointF bisector = ua + ub;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2.0));
    path.lineTo(start);
    // QPainterPath counts angles counter-clockwise with y pointing up on screen.
    const auto angleOf = [&](const QPointF& p) {
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double startAngle = angleOf(start);
    // The raw difference can go the long way round: from -180 to 90 it is 270, which the loops
    // turn into -90, the short arc.
    double sweep = angleOf(end) - startAngle;
    while (sweep > 180.0)
        sweep -= 360.0;
    while (sweep < -180.0)
        sweep += 360.0;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

void ZRContextAddRoundedRect(QPainterPath& path, const QRectF& rect, double radius) {
    // Whatever the path held before is dropped.
    path = QPainterPath();
    const double minX = rect.left(), midX = rect.center().x(), maxX = rect.right();
    const double minY = rect.top(), midY = rect.center().y(), maxY = rect.bottom();
    // Starting in the middle of the left edge gives each corner a straight piece to begin from,
    // and closing the path draws the rest of that edge. Keep the radius within half the shorter
    // side.
    path.moveTo(minX, midY);
    ZRPathAddArcToPoint(path, QPointF(minX, minY), QPointF(midX, minY), radius);
    ZRPathAddArcToPoint(path, QPointF(maxX, minY), QPointF(maxX, midY), radius);
    ZRPathAddArcToPoint(path, QPointF(maxX, maxY), QPointF(midX, maxY), radius);
    ZRPathAddArcToPoint(path, QPointF(minX, maxY), QPointF(minX, midY), radius);
    path.closeSubpath();
}

// Floors in device pixels and maps back: at a scale of 2, (3.3, 3.8) is (6.6, 7.6) on the device,
// floors to (6, 7) and returns as (3, 3.5).
QPointF ZRAlignPointToPixel(const QPainter& painter, const QPointF& point) {
    const QTransform toDevice = painter.deviceTransform();
    const QPointF device = toDevice.map(point);
    const QPointF floored(std::floor(device.x()), std::floor(device.y()));
    return toDevice.inverted().map(floored);
}

QPointF ZRAlignPointToPixelCenter(const QPainter& painter, const QPointF& point) {
    return ZRAlignPointToPixel(painter, point) + QPointF(0.5, 0.5);
}

// The size grows by twice the distance because both sides move: (10, 10, 20, 20) by 2 and 3 gives
// (8, 7, 24, 26).
QRectF ZRRectOutset(const QRectF& rect, double dx, double dy) {
    return QRectF(rect.x() - dx, rect.y() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy);
}

QString ZRIANANameFromStringEncoding(std::uint64_t encoding) {
    const QString name = platform::ianaNameFromStringEncoding(encoding);
    // An empty name becomes a null string, so callers can test for isNull.
    return name.isEmpty() ? QString() : name;
}

std::uint64_t ZRStringEncodingFromIANAName(const QString& name) {
    return platform::stringEncodingFromIANAName(name);
}

void ZRGetSystemVersion(unsigned* major, unsigned* minor, unsigned* patch) {
    // The version is fixed at 10.10.0, and a null pointer skips a part the caller does not want.
    if (major)
        *major = 10;
    if (minor)
        *minor = 10;
    if (patch)
        *patch = 0;
}

namespace {

// Each test asks once and keeps its answer for the life of the process.
bool minorVersionAbove(unsigned threshold) {
    unsigned minor = 0;
    ZRGetSystemVersion(nullptr, &minor, nullptr);
    // Only the minor number is compared, which is enough while ZRGetSystemVersion reports a fixed
    // major one.
    return minor > threshold;
}

} // namespace

bool ZRSystemIsAtLeast106() {
    static const bool result = minorVersionAbove(5);
    return result;
}

bool ZRSystemIsAtLeast107() {
    static const bool result = minorVersionAbove(6);
    return result;
}

bool ZRSystemIsAtLeast108() {
    static const bool result = minorVersionAbove(7);
    return result;
}

bool ZRSystemIsAtLeast109() {
    static const bool result = minorVersionAbove(8);
    return result;
}

// "At least 10" is asked as "above 9", which the reported minor version of 10 just meets; a test
// for a higher one would be false.
bool ZRSystemIsAtLeast1010() {
    static const bool result = minorVersionAbove(9);
    return result;
}
