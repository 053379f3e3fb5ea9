// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The toolkit's shared free functions: colours from packed integers and to and from text,
// gradients and rounded paths, pixel alignment, small rectangle helpers, modifier tests and
// the operating-system version tests.

#include "toolkit/utils/ZRBezierPath.h"
#include "toolkit/utils/ZRGradient.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;

// --- Colours. Packed 0xRRGGBB (top byte ignored, alpha 1) or 0xRRGGBBAA. ---

QColor ZRColorFromRGBValue(std::uint32_t rgb);
QColor ZRColorFromRGBAValue(std::uint32_t rgba);
// The drawing library's colour of the same values (one colour type serves both here).
QColor ZRCGColorFromRGBValue(std::uint32_t rgb);
QColor ZRCGColorFromRGBAValue(std::uint32_t rgba);
// A gradient between two opaque packed colours.
ZRGradient ZRGradientFromRGBValues(std::uint32_t startRGB, std::uint32_t endRGB);

// "RRGGBBAA" in upper-case hexadecimal, each component times 255 truncated (0.5 gives 7F);
// a null string for an invalid colour.
QString ZRHexStringFromColor(const QColor& color);
// "r:g:b:a" with six decimals each; "" for an invalid colour (none).
QString ZRStringFromColor(const QColor& color);
// The colour of a "r:g:b:a" text; invalid unless the text has exactly four parts. A part
// that is no number counts as 0; values are not clamped.
QColor ZRColorFromString(const QString& text);

// --- Paths and geometry. ---

// A rounded rectangle with `radius` on both axes, stroked at `lineWidth`.
ZRBezierPath ZRRoundedRectPath(const QRectF& rect, double radius, double lineWidth);
// Fills the rounded rectangle with the gradient at 90 degrees, strokes it in `strokeColor`
// and returns its path.
ZRBezierPath ZRFillAndStrokeRoundedRect(QPainter& painter, const ZRGradient& gradient,
                                        const QColor& strokeColor, const QRectF& rect, double radius,
                                        double lineWidth);
// Starts `path` afresh with a closed rectangle whose corners are arcs of `radius`, drawn as
// arcs from corner point to corner point; neither fills nor strokes.
void ZRContextAddRoundedRect(QPainterPath& path, const QRectF& rect, double radius);
// Appends to `path` an arc of `radius` tangent to the lines from the current point to
// `corner` and from `corner` to `toward`, with a line to where the arc starts.
void ZRPathAddArcToPoint(QPainterPath& path, const QPointF& corner, const QPointF& toward, double radius);

// The point moved onto the device pixel grid of the painter (floored in device space).
QPointF ZRAlignPointToPixel(const QPainter& painter, const QPointF& point);
// The same, then moved to the centre of that pixel (+0.5 on both axes).
QPointF ZRAlignPointToPixelCenter(const QPainter& painter, const QPointF& point);

inline QRectF ZRRectMake(double x, double y, double width, double height) {
    return QRectF(x, y, width, height);
}
// Origin moved back by (dx, dy), size grown by twice as much.
QRectF ZRRectOutset(const QRectF& rect, double dx, double dy);

// --- Modifier flags: the platform's event modifier mask. ---

using ZRModifierFlags = std::uint32_t;
inline constexpr ZRModifierFlags ZRShiftKeyMask = 1u << 17;
inline constexpr ZRModifierFlags ZRControlKeyMask = 1u << 18;
inline constexpr ZRModifierFlags ZROptionKeyMask = 1u << 19;
inline constexpr ZRModifierFlags ZRCommandKeyMask = 1u << 20;

inline bool ZRModifiersHaveShift(ZRModifierFlags flags) {
    return flags & ZRShiftKeyMask;
}
inline bool ZRModifiersHaveControl(ZRModifierFlags flags) {
    return flags & ZRControlKeyMask;
}
inline bool ZRModifiersHaveOption(ZRModifierFlags flags) {
    return flags & ZROptionKeyMask;
}
inline bool ZRModifiersHaveCommand(ZRModifierFlags flags) {
    return flags & ZRCommandKeyMask;
}

// --- String encodings (the platform's encoding numbers). ---

// The IANA character-set name of an encoding ("utf-8" for 4); null when it has none.
QString ZRIANANameFromStringEncoding(std::uint64_t encoding);
// The encoding of an IANA name (case-insensitive, ICU aliases count); 0 when none.
std::uint64_t ZRStringEncodingFromIANAName(const QString& name);

// --- Operating-system version. ---

// The version the looks are chosen by. This system has no such version of its own, so it is
// always 10.10.0 and every test below is true (the newer looks are drawn). Any out-argument
// may be null.
void ZRGetSystemVersion(unsigned* major, unsigned* minor, unsigned* patch);
bool ZRSystemIsAtLeast106();
bool ZRSystemIsAtLeast107();
bool ZRSystemIsAtLeast108();
bool ZRSystemIsAtLeast109();
bool ZRSystemIsAtLeast1010();
