// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Image additions: loading by name, scaled copies and stretched drawing that keeps corners
// at their size.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

// Distances from the four edges; top and bottom are meant as on screen.
struct ZREdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// The application image `name`, or a null image (with a log line) when there is none.
// `className` names the asking class in the log line.
QImage imageNamedInBundleForClass(const QString& name, const char* className);

// A new image of `size` with the receiver stretched over it (the aspect ratio is not kept),
// drawn at `alpha`, with smooth scaling when `hiRez`, clipped to `clip` when given.
QImage scaledImageOfSizeAlphaHiRezClip(const QImage& image, const QSize& size, double alpha, bool hiRez,
                                       const std::optional<QPainterPath>& clip);
QImage scaledImageOfSize(const QImage& image, const QSize& size);
QImage scaledImageOfSizeAlpha(const QImage& image, const QSize& size, double alpha);
QImage scaledImageOfSizeAlphaHiRez(const QImage& image, const QSize& size, double alpha, bool hiRez);
// Clipped to a rounded rectangle over the whole new image.
QImage scaledImageOfSizeAlphaHiRezCornerRadius(const QImage& image, const QSize& size, double alpha,
                                               bool hiRez, double cornerRadius);

// Draws the image in nine pieces: corners at their inset size, edges stretched one way, the
// centre both ways. The destination's rows are sized as if seen with y growing upward: the
// top row on screen is `insets.bottom` high and takes the image's top slice, the bottom row
// is `insets.top` high and takes the image's bottom slice (so corners keep their size only
// when top and bottom insets are equal).
void drawStretchableInRectEdgeInsetsOperationFraction(QPainter& painter, const QImage& image,
                                                      const QRectF& rect, const ZREdgeInsets& insets,
                                                      QPainter::CompositionMode operation, double fraction);
// Twenty-five pieces: a centre piece of `centerRect`'s size (its origin is not used) that
// keeps its size and stays centred, with bands on all sides that take up the change.
void drawStretchableInRectEdgeInsetsCenterRectOperationFraction(
    QPainter& painter, const QImage& image, const QRectF& rect, const ZREdgeInsets& insets,
    const QRectF& centerRect, QPainter::CompositionMode operation, double fraction);
