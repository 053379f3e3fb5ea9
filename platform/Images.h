// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The application's images by resource name ("PyDoc", "close_button", "default_favicon", …),
// from our own artwork in resources/images/ (PNG or SVG, compiled into the program; a drawing
// is rendered at its own size in the screen's pixels).
//
//   QPixmap icon = platform::imageNamed(QStringLiteral("PyDoc"));
//   if (icon.isNull()) ... // no such image
//
// imageNamed() needs a QGuiApplication (without one it answers a null pixmap). Results are
// cached; QPixmap copies share their pixels.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace platform {

// Makes the compiled-in images available; registerBuiltIns() calls it, and the lookups
// below do so themselves on first use.
void registerImages();

// The image named `name` (with or without its ".png" or ".svg" extension); a null pixmap when
// none.
QPixmap imageNamed(const QString& name);
// The same as a QImage, usable off the main thread.
QImage imageDataNamed(const QString& name);
// The resource path (":/images/name.png", ":/images/name.svg"), or empty when there is no such
// image.
QString imageResourcePath(const QString& name);
// Every image name, without extension.
QStringList imageNames();

} // namespace platform
