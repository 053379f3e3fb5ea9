// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Free functions the application's own code shares: property-list data, a clipboard writer
// for a URL with its title, the breakpoint arrow and colour swatch drawings, file icons,
// extended attributes as text, and small rectangle and point helpers.

#include "platform/Error.h"
#include "toolkit/utils/ZRGradient.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <optional>

class QClipboard;
class QMimeData;
class QPainter;

// --- Property lists. ---

// The XML property-list form of `object`; null data (and the error) when it cannot be written.
QByteArray KVPlistDataFromObject(const QVariant& object, platform::Error* error);
// The object of a property list in the XML or the binary format; an invalid QVariant (and the
// error: line and column in XML, the byte offset in binary) when the data is not one. The
// containers come back as QVariantMap and QVariantList, which may be changed freely.
QVariant KVPlistObjectFromData(const QByteArray& data, platform::Error* error);

// --- Clipboard. ---

// The format under which the web view's list of URLs with titles travels: the XML property
// list [[url, ...], [title, ...]].
inline const QString KVWebURLsWithTitlesPboardType = QStringLiteral("WebURLsWithTitlesPboardType");

// Puts the URL with its title, the URL and the URL text on `pasteboard` (the system
// clipboard when none).
void KVWriteURLWithTitleToPasteboard(const QString& URLString, const QString& title,
                                     QClipboard* pasteboard = nullptr);
// The same with only the URLs-with-titles form.
void KVWriteWebURLWithTitleToPasteboard(const QString& URLString, const QString& title,
                                        QClipboard* pasteboard = nullptr);
// The data the two writers put on a clipboard, for drags and tests.
QMimeData* KVNewURLWithTitleMimeData(const QString& URLString, const QString& title, bool webFormOnly);

// --- Drawing. ---

// A drop shadow: its colour and offset (blur is not drawn).
struct KVShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
};

// The arrow-shaped breakpoint marker in `rect` less the insets, moved by (dx, dy): filled
// with the gradient from its bottom edge up to its top edge, then outlined in `strokeColor`.
void KVDrawBreakpointArrow(QPainter& painter, const ZRGradient& gradient, const QColor& strokeColor,
                           const std::optional<KVShadow>& shadow, double dx, double dy, const QRectF& rect,
                           double top, double left, double bottom, double right);
// A colour swatch: a see-through colour shows a wedge of the border colour under it.
void KVDrawColorSwatch(QPainter& painter, const QColor& color, const QColor& borderColor, const QRectF& rect);

// --- File icons. ---

// "PyDoc" for a path whose extension is exactly "py" (a folder so named excepted), else the
// desktop's icon for the file.
QIcon KVIconForFilePath(const QString& path);
// The icon darkened by a third; one shared icon per extension for the life of the process.
QIcon KVDarkenedIconForFilePath(const QString& path);

// --- Extended attributes. ---

// The attribute's value as UTF-8 text; null when it is missing, empty, longer than 128 bytes
// or not UTF-8. With an error slot, a missing attribute is also logged and reported.
QString KVGetExtendedAttributeString(const QString& path, const QString& name, platform::Error* error);
// Writes the text's UTF-8 bytes (no terminating zero) as the attribute; false with the error
// when the system refuses.
bool KVSetExtendedAttributeString(const QString& path, const QString& name, const QString& value,
                                  platform::Error* error);

// --- Rectangles and points. Origins are floored or rounded in single precision. ---

bool KVSizeIsMaxFloat(double width, double height);
bool KVRectIsZero(const QRectF& rect);
bool KVSizeIsAtLeastSize(double widthA, double heightA, double widthB, double heightB);
QRectF KVRectOutset(const QRectF& rect, double dx, double dy);
QRectF KVRectUnionIgnoringZero(const QRectF& r1, const QRectF& r2);
QRectF KVRectFloorMinOne(const QRectF& rect);
QRectF KVRectFloorMinZero(const QRectF& rect);
QRectF KVRectFloorOrigin(const QRectF& rect);
QRectF KVRectFloorOriginToPixelCenter(const QRectF& rect);
QRectF KVRectRoundOrigin(const QRectF& rect);
QRectF KVRectRoundOriginToPixelCenter(const QRectF& rect);
QPointF KVRectCenter(const QRectF& rect);
QPointF KVRectMinXMinY(const QRectF& rect);
QPointF KVRectMidXMinY(const QRectF& rect);
QPointF KVRectMaxXMinY(const QRectF& rect);
QPointF KVRectMinXMidY(const QRectF& rect);
QPointF KVRectMaxXMidY(const QRectF& rect);
QPointF KVRectMinXMaxY(const QRectF& rect);
QPointF KVRectMidXMaxY(const QRectF& rect);
QPointF KVRectMaxXMaxY(const QRectF& rect);
