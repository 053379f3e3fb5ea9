// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRImageAdditions.h"

#include "platform/Images.h"
#include "toolkit/utils/ZRToolkitLog.h"
#include "toolkit/utils/ZRUtilities.h"

#include <vector>

// Loads an image by name, makes scaled copies and draws stretched images. The scaled variants fill
// in defaults and end in scaledImageOfSizeAlphaHiRezClip, which paints on a bitmap of its own. The
// two stretching functions draw on the caller's painter: they cut image and target into spans
// along each axis, with fiveSpans or threeSpans, and drawPieces pairs the spans by index.
QImage imageNamedInBundleForClass(const QString& name, const char* className) {
    const QString path = platform::imageResourcePath(name);
    if (!path.isEmpty()) {
        QImage image(path);
        if (!image.isNull())
            return image;
    }
    // Reached both when no path was found and when the file at the path gives no image; the path
    // in the message, or "(null)", tells the two apart.
    qCWarning(korvaneToolkitLog, "%s couldnt load image named %s in bundle %s\npath %s",
              qPrintable(QStringLiteral("+[NSImage(ZRAdditions) imageNamed:inBundleForClass:] (%1)")
                             .arg(QString::fromLatin1(className ? className : "?"))),
              qPrintable(name), "resources/images", path.isEmpty() ? "(null)" : qPrintable(path));
    return QImage();
}

QImage scaledImageOfSizeAlphaHiRezClip(const QImage& image, const QSize& size, double alpha, bool hiRez,
                                       const std::optional<QPainterPath>& clip) {
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it or
    // left outside the clip.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without the smooth hint Qt picks the nearest source pixel, which keeps hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, hiRez);
    // The clip is in the new image's pixels, not the source's, and must be set before the image is
    // drawn.
    if (clip)
        painter.setClipPath(*clip, Qt::ReplaceClip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(alpha);
    // Each axis scales on its own: a 100x50 image drawn into 40x40 shrinks to 0.4 across and 0.8
    // down.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image,
                      QRectF(QPointF(0, 0), QSizeF(image.size())));
    // Ends painting while `result` is still in place, so the image handed back has no active
    // painter on it.
    painter.end();
    return result;
}

QImage scaledImageOfSize(const QImage& image, const QSize& size) {
    return scaledImageOfSizeAlphaHiRezClip(image, size, 1.0, true, std::nullopt);
}

QImage scaledImageOfSizeAlpha(const QImage& image, const QSize& size, double alpha) {
    return scaledImageOfSizeAlphaHiRezClip(image, size, alpha, true, std::nullopt);
}

QImage scaledImageOfSizeAlphaHiRez(const QImage& image, const QSize& size, double alpha, bool hiRez) {
    return scaledImageOfSizeAlphaHiRezClip(image, size, alpha, hiRez, std::nullopt);
}

QImage scaledImageOfSizeAlphaHiRezCornerRadius(const QImage& image, const QSize& size, double alpha,
                                               bool hiRez, double cornerRadius) {
    // The path is built over the target size, so the radius is not scaled along with the source
    // image.
    const ZRBezierPath clip = ZRRoundedRectPath(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, 1.0);
    return scaledImageOfSizeAlphaHiRezClip(image, size, alpha, hiRez, clip.path);
}

namespace {

// One piece along one axis. The length can be zero or negative when the insets leave no room;
// drawPieces skips such pieces.
struct Span {
    double start;
    double length;
};

// Draws every source piece into its destination piece; rows are paired reversed.
void drawPieces(QPainter& painter, const QImage& image, const std::vector<Span>& srcColumns,
                const std::vector<Span>& srcRowsUp, const std::vector<Span>& dstColumns,
                const std::vector<Span>& dstRowsUp, double imageHeight, QPainter::CompositionMode operation,
                double fraction) {
    // Mode, opacity and smoothing change on the caller's painter, so its state is put back at the
    // end.
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(fraction);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // One index serves source and target, so both row lists need the same count, as do both column
    // lists.
    const std::size_t rows = srcRowsUp.size();
    for (std::size_t r = 0; r < rows; ++r) {
        // Source rows are laid out upward from the image's bottom edge; the image's row r
        // counted from its top goes to the destination row r counted from the smallest y.
        const Span& srcUp = srcRowsUp[rows - 1 - r];
        // Turns a start measured from the bottom into QImage's top-down y. With height 30 and row
        // spans {0,10}, {10,15}, {25,5}, row 0 takes {25,5} and starts at 30 - 25 - 5 = 0, the
        // image's top.
        const double srcTop = imageHeight - srcUp.start - srcUp.length;
        const Span& dst = dstRowsUp[r];
        for (std::size_t c = 0; c < srcColumns.size(); ++c) {
            const QRectF source(srcColumns[c].start, srcTop, srcColumns[c].length, srcUp.length);
            const QRectF target(dstColumns[c].start, dst.start, dstColumns[c].length, dst.length);
            // A zero inset gives an empty piece, and a target of 15 with insets of 10 and 10 gives
            // a middle of -5; neither is drawn.
            if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
                continue;
            painter.drawImage(target, image, source);
        }
    }
    painter.restore();
}

// The ends keep their given lengths and the middle takes the rest: length 30 with ends 10 and 5
// gives {0,10}, {10,15}, {25,5}.
std::vector<Span> threeSpans(double start, double length, double first, double last) {
    return {{start, first}, {start + first, length - first - last}, {start + length - last, last}};
}

// The centre sits in the middle of the whole length, not of the space between the ends, so the
// bands beside it can differ. Length 100, ends 10 and 20, centre 30 gives {0,10}, {10,25},
// {35,30}, {65,15}, {80,20}.
std::vector<Span> fiveSpans(double start, double length, double first, double last, double centre) {
    const double mid = start + length / 2;
    return {{start, first},
            {start + first, length / 2 - centre / 2 - first},
            {mid - centre / 2, centre},
            {mid + centre / 2, length / 2 - centre / 2 - last},
            {start + length - last, last}};
}

} // namespace

void drawStretchableInRectEdgeInsetsOperationFraction(QPainter& painter, const QImage& image,
                                                      const QRectF& rect, const ZREdgeInsets& insets,
                                                      QPainter::CompositionMode operation, double fraction) {
    if (image.isNull())
        return;
    const double W = image.width(), H = image.height();
    // Left and right insets are the same in image and target, so only the middle column changes
    // width: a 30 wide image with insets 10 and 5, drawn 100 wide, stretches its middle from 15 to
    // 85.
    drawPieces(painter, image, threeSpans(0, W, insets.left, insets.right),
               threeSpans(0, H, insets.bottom, insets.top),
               threeSpans(rect.x(), rect.width(), insets.left, insets.right),
               threeSpans(rect.y(), rect.height(), insets.bottom, insets.top), H, operation, fraction);
}

void drawStretchableInRectEdgeInsetsCenterRectOperationFraction(
    QPainter& painter, const QImage& image, const QRectF& rect, const ZREdgeInsets& insets,
    const QRectF& centerRect, QPainter::CompositionMode operation, double fraction) {
    if (image.isNull())
        return;
    const double W = image.width(), H = image.height();
    const double cw = centerRect.width(), ch = centerRect.height();
    // The centre's size goes to both sides, so the bands take the change: width 40 drawn at 100
    // with insets of 10 and a centre of 10 grows each band from 5 to 35.
    drawPieces(painter, image, fiveSpans(0, W, insets.left, insets.right, cw),
               fiveSpans(0, H, insets.bottom, insets.top, ch),
               fiveSpans(rect.x(), rect.width(), insets.left, insets.right, cw),
               fiveSpans(rect.y(), rect.height(), insets.bottom, insets.top, ch), H, operation, fraction);
}
