// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/KVUtilities.h"

#include "platform/ExtendedAttributes.h"
#include "platform/Images.h"
#include "platform/PropertyList.h"
#include "toolkit/utils/ZRToolkitLog.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <cmath>
#include <limits>

// --- Property lists ---

QByteArray KVPlistDataFromObject(const QVariant& object, platform::Error* error) {
    platform::Result<QByteArray> data = platform::propertyListToXml(object);
    if (!data) {
        platform::setError(error, data.error());
        return QByteArray();
    }
    return std::move(data).value();
}

QVariant KVPlistObjectFromData(const QByteArray& data, platform::Error* error) {
    platform::Result<QVariant> object = platform::propertyListFromData(data);
    if (!object) {
        platform::setError(error, object.error());
        return QVariant();
    }
    return std::move(object).value();
}

// --- Clipboard ---

QMimeData* KVNewURLWithTitleMimeData(const QString& URLString, const QString& title, bool webFormOnly) {
    // The caller owns the new object until it passes it on; QClipboard::setMimeData takes
    // ownership, which is why neither writer below deletes it.
    auto* mime = new QMimeData;
    // Two parallel lists: the title at index 0 belongs to the URL at index 0, so both lists must
    // keep the same length and order.
    const QVariantList urlsWithTitles{QVariantList{URLString}, QVariantList{title}};
    const platform::Result<QByteArray> form = platform::propertyListToXml(urlsWithTitles);
    // A list that cannot be written is left out without an error; with webFormOnly set, the
    // returned object then holds no format at all.
    if (form)
        mime->setData(KVWebURLsWithTitlesPboardType, form.value());
    if (!webFormOnly) {
        mime->setUrls({QUrl(URLString)});
        mime->setText(URLString);
    }
    return mime;
}

void KVWriteURLWithTitleToPasteboard(const QString& URLString, const QString& title, QClipboard* pasteboard) {
    QClipboard* clipboard = pasteboard ? pasteboard : QGuiApplication::clipboard();
    clipboard->setMimeData(KVNewURLWithTitleMimeData(URLString, title, false));
}

void KVWriteWebURLWithTitleToPasteboard(const QString& URLString, const QString& title,
                                        QClipboard* pasteboard) {
    QClipboard* clipboard = pasteboard ? pasteboard : QGuiApplication::clipboard();
    clipboard->setMimeData(KVNewURLWithTitleMimeData(URLString, title, true));
}

// --- Drawing ---

void KVDrawBreakpointArrow(QPainter& painter, const ZRGradient& gradient, const QColor& strokeColor,
                           const std::optional<KVShadow>& shadow, double dx, double dy, const QRectF& rect,
                           double top, double left, double bottom, double right) {
    // The corner goes to a pixel centre so that, at a scale of 1, the outline one unit wide covers
    // one row of pixels instead of half of two. The insets and dx, dy are added afterwards, so
    // fractional values would move the edges off the centre again.
    const QPointF p = ZRAlignPointToPixelCenter(painter, rect.topLeft());
    // Whole sizes keep the far edges on pixel centres too: a width of 30.4 with insets of 2 and 3
    // gives 25.4, drawn as 25.
    const double w = std::round(rect.width() - (left + right));
    const double h = std::round(rect.height() - (top + bottom));
    const double x0 = p.x() + left + dx;
    const double y0 = p.y() + top + dy;

    QPainterPath arrow;
    // Runs from the top left corner down, along the bottom, out to the tip and back. With w 20 and
    // h 10 the head starts at x0 + 16 and its tip is at (x0 + 20, y0 + 5). A width of at least 4
    // keeps the head to the right of the flat left edge.
    arrow.moveTo(x0, y0);
    arrow.lineTo(x0, y0 + h);
    arrow.lineTo(x0 + w - 4, y0 + h);
    arrow.lineTo(x0 + w, y0 + h * 0.5);
    arrow.lineTo(x0 + w - 4, y0);
    arrow.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow is painted first so that the arrow covers all of it but the part its offset
    // pushes out.
    if (shadow && shadow->color.isValid())
        painter.fillPath(arrow.translated(shadow->offset), shadow->color);
    QLinearGradient fill(QPointF(x0, y0 + h), QPointF(x0, y0));
    fill.setColorAt(0, gradient.startingColor());
    fill.setColorAt(1, gradient.endingColor());
    painter.fillPath(arrow, QBrush(fill));
    // The outline follows the fill, which would otherwise hide the inner half of the stroke.
    QPen pen(strokeColor, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(arrow, pen);
    painter.restore();
}

void KVDrawColorSwatch(QPainter& painter, const QColor& color, const QColor& borderColor,
                       const QRectF& rect) {
    const double alpha = color.alphaF();
    // An alpha within 0.00001 of 1 counts as opaque, so a tiny rounding difference does not add a
    // wedge.
    if (alpha < 0.99999) {
        const double minX = std::floor(rect.left()) + 0.5, maxX = std::floor(rect.right()) + 0.5;
        const double minY = std::floor(rect.top()) + 0.5, maxY = std::floor(rect.bottom()) + 0.5;
        QPainterPath wedge;
        // The triangle takes the lower right half of the swatch, cut along the diagonal from
        // bottom left to top right.
        wedge.moveTo(minX, maxY);
        wedge.lineTo(maxX, maxY);
        wedge.lineTo(maxX, minY);
        wedge.closeSubpath();
        QColor wedgeColor = borderColor;
        // The wedge grows stronger as the colour grows fainter: an alpha of 0.25 gives the wedge
        // 0.75. This replaces any alpha the border colour had.
        wedgeColor.setAlphaF(static_cast<float>(1.0 - alpha));
        painter.save();
        painter.fillPath(wedge, wedgeColor);
        painter.restore();
    }
    // The colour goes over the wedge and tints it, which is what makes its transparency visible;
    // the border comes last so that the fill cannot cover it.
    painter.fillRect(rect, color);
    painter.save();
    painter.setPen(QPen(borderColor, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.restore();
}

// --- File icons ---

QIcon KVIconForFilePath(const QString& path) {
    // The suffix is the text after the last dot and is compared with case, so "a.PY" gets the
    // provider's icon. A path that does not exist is not a directory, so a missing "a.py" still
    // gets "PyDoc".
    const QFileInfo info(path);
    // A folder named like a Python file is drawn as the folder it is.
    if (info.suffix() == QLatin1String("py") && !info.isDir())
        return QIcon(platform::imageNamed(QStringLiteral("PyDoc")));
    static QFileIconProvider provider;
    return provider.icon(info);
}

// The first path seen with an extension supplies the icon for later ones, and paths without an
// extension share one entry. The cache has no lock and pixmaps belong to the GUI thread, so call
// this from there.
QIcon KVDarkenedIconForFilePath(const QString& path) {
    static QHash<QString, QIcon> cache;
    const QString extension = QFileInfo(path).suffix();
    const auto found = cache.constFind(extension);
    if (found != cache.constEnd())
        return found.value();

    const QIcon icon = KVIconForFilePath(path);
    // Some icon engines list no sizes although they can draw at any; two common sizes stand in, or
    // the loop would produce an empty icon.
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(32, 32)};
    QIcon darkened;
    for (const QSize& size : std::as_const(sizes)) {
        QPixmap pixmap = icon.pixmap(size);
        if (pixmap.isNull())
            continue;
        QPainter painter(&pixmap);
        // SourceAtop keeps the pixmap's own alpha, so the black darkens the drawn parts and leaves
        // the transparent surroundings clear. A channel of 200 in an opaque pixel becomes about
        // 134, which is 200 times 0.67.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), QColor::fromRgbF(0, 0, 0, 0.33f));
        // Painting has to end before the pixmap is copied into the icon, as a pixmap should not be
        // copied while a painter is active on it.
        painter.end();
        darkened.addPixmap(pixmap);
    }
    cache.insert(extension, darkened);
    return darkened;
}

// --- Extended attributes ---

QString KVGetExtendedAttributeString(const QString& path, const QString& name, platform::Error* error) {
    const platform::Result<QByteArray> value = platform::readExtendedAttribute(path, name, 128);
    if (!value) {
        // Other read failures return null and leave the error slot untouched, so a caller has to
        // test the string and not the error alone.
        if (error && platform::isMissingAttributeError(value.error())) {
            const QString message =
                QCoreApplication::translate("KVUtilities", "Couldn't get extended attribute of %1: %2")
                    .arg(path, value.error().failureReason);
            qCWarning(korvaneToolkitLog, "%s", qUtf8Printable(message));
            platform::setError(error, platform::Error{value.error().domain, 0, message, {}, {}});
        }
        return QString();
    }
    return platform::extendedAttributeText(value.value());
}

bool KVSetExtendedAttributeString(const QString& path, const QString& name, const QString& value,
                                  platform::Error* error) {
    // A null or empty value is written as zero bytes, which KVGetExtendedAttributeString gives
    // back as null. Keep the text within 128 UTF-8 bytes if that function is to read it.
    const platform::Result<void> written = platform::writeExtendedAttribute(path, name, value.toUtf8());
    if (!written) {
        platform::setError(error, written.error());
        return false;
    }
    return true;
}

// --- Rectangles and points ---

namespace {

// Narrowing before flooring absorbs tiny errors in the double: 2.99999999 becomes 3 in single
// precision and stays 3, where flooring the double would give 2.
double floorInFloat(double v) {
    return static_cast<double>(std::floor(static_cast<float>(v)));
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundInFloat(double v) {
    return static_cast<double>(std::round(static_cast<float>(v)));
}

// NaN fails every comparison, so it needs its own test. Infinity also falls back to the minimum,
// even when positive.
double atLeast(double v, double minimum) {
    return (v < minimum || std::isinf(v) || std::isnan(v)) ? minimum : v;
}

} // namespace

// The comparison is exact, so it matches the largest finite float widened to double, not the
// largest double or infinity.
bool KVSizeIsMaxFloat(double width, double height) {
    constexpr double maxFloat = std::numeric_limits<float>::max();
    return width == maxFloat && height == maxFloat;
}

// The origin counts as well: an empty rectangle at (5, 5) is not zero.
bool KVRectIsZero(const QRectF& rect) {
    return rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0;
}

bool KVSizeIsAtLeastSize(double widthA, double heightA, double widthB, double heightB) {
    return widthA >= widthB && heightA >= heightB;
}

QRectF KVRectOutset(const QRectF& rect, double dx, double dy) {
    return ZRRectOutset(rect, dx, dy);
}

// A zero rectangle would pull the union to the origin, so it is dropped first; an empty one
// elsewhere still counts. (0, 0, 10, 10) with (20, 5, 10, 10) gives (0, 0, 30, 15).
QRectF KVRectUnionIgnoringZero(const QRectF& r1, const QRectF& r2) {
    if (KVRectIsZero(r1))
        return KVRectIsZero(r2) ? QRectF() : r2;
    if (KVRectIsZero(r2))
        return r1;
    const double left = std::min(r1.left(), r2.left());
    const double top = std::min(r1.top(), r2.top());
    const double right = std::max(r1.right(), r2.right());
    const double bottom = std::max(r1.bottom(), r2.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

// Sizes are raised to the minimum before flooring, and in double precision: (2.7, -1.2, 0.4, 5.9)
// becomes (2, -2, 1, 5).
QRectF KVRectFloorMinOne(const QRectF& rect) {
    return QRectF(floorInFloat(rect.x()), floorInFloat(rect.y()), std::floor(atLeast(rect.width(), 1)),
                  std::floor(atLeast(rect.height(), 1)));
}

// Negative, infinite and NaN sizes become 0, and so does a fraction such as 0.9.
QRectF KVRectFloorMinZero(const QRectF& rect) {
    return QRectF(floorInFloat(rect.x()), floorInFloat(rect.y()), std::floor(atLeast(rect.width(), 0)),
                  std::floor(atLeast(rect.height(), 0)));
}

// The size is kept, so the right and bottom edges shift along with the origin.
QRectF KVRectFloorOrigin(const QRectF& rect) {
    return QRectF(floorInFloat(rect.x()), floorInFloat(rect.y()), rect.width(), rect.height());
}

QRectF KVRectFloorOriginToPixelCenter(const QRectF& rect) {
    return QRectF(floorInFloat(rect.x()) + 0.5, floorInFloat(rect.y()) + 0.5, rect.width(), rect.height());
}

QRectF KVRectRoundOrigin(const QRectF& rect) {
    return QRectF(roundInFloat(rect.x()), roundInFloat(rect.y()), rect.width(), rect.height());
}

// An x of 3.7 becomes 4.5 here, where KVRectFloorOriginToPixelCenter gives 3.5.
QRectF KVRectRoundOriginToPixelCenter(const QRectF& rect) {
    return QRectF(roundInFloat(rect.x()) + 0.5, roundInFloat(rect.y()) + 0.5, rect.width(), rect.height());
}

QPointF KVRectCenter(const QRectF& r) {
    return QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

// In Qt's downward coordinates MinY is the top edge. For (10, 20, 40, 30) this gives (10, 20) and
// KVRectMaxXMaxY gives (50, 50).
QPointF KVRectMinXMinY(const QRectF& r) {
    return QPointF(r.x(), r.y());
}
QPointF KVRectMidXMinY(const QRectF& r) {
    return QPointF(r.x() + r.width() * 0.5, r.y());
}
QPointF KVRectMaxXMinY(const QRectF& r) {
    return QPointF(r.x() + r.width(), r.y());
}
QPointF KVRectMinXMidY(const QRectF& r) {
    return QPointF(r.x(), r.y() + r.height() * 0.5);
}
QPointF KVRectMaxXMidY(const QRectF& r) {
    return QPointF(r.x() + r.width(), r.y() + r.height() * 0.5);
}
QPointF KVRectMinXMaxY(const QRectF& r) {
    return QPointF(r.x(), r.y() + r.height());
}
QPointF KVRectMidXMaxY(const QRectF& r) {
    return QPointF(r.x() + r.width() * 0.5, r.y() + r.height());
}
// The rectangle is not normalised, so with a negative width MaxX lies to the left of MinX.
QPointF KVRectMaxXMaxY(const QRectF& r) {
    return QPointF(r.x() + r.width(), r.y() + r.height());
}
