// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Images.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <mutex>

// Outside the namespace: Q_INIT_RESOURCE declares a global function.
static void initImageResources() {
    Q_INIT_RESOURCE(korvane_images);
}

namespace {

const QStringList& imageExtensions() {
    static const QStringList extensions = {QStringLiteral(".png"), QStringLiteral(".svg")};
    return extensions;
}

// A drawing at its own size, `scale` pixels to the point.
QImage renderedSvg(const QString& path, qreal scale) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

QImage loadedImage(const QString& path, qreal scale) {
    if (path.isEmpty())
        return QImage();
    return path.endsWith(QLatin1String(".svg")) ? renderedSvg(path, scale) : QImage(path);
}

} // namespace

namespace platform {

void registerImages() {
    static std::once_flag once;
    std::call_once(once, initImageResources);
}

QString imageResourcePath(const QString& name) {
    registerImages();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    const QString base = QStringLiteral(":/images/") + name;
    for (const QString& extension : imageExtensions()) {
        if (name.endsWith(extension) && QFile::exists(base))
            return base;
    }
    for (const QString& extension : imageExtensions()) {
        if (QFile::exists(base + extension))
            return base + extension;
    }
    return QString();
}

QImage imageDataNamed(const QString& name) {
    return loadedImage(imageResourcePath(name), 1);
}

QPixmap imageNamed(const QString& name) {
    // A command-line program has no screen (its application object is no QGuiApplication).
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return QPixmap();
    static QHash<QString, QPixmap> cache; // main thread only, like every QPixmap
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // A drawing in the screen's pixels, so that it stays sharp on a dense screen.
    QPixmap pixmap = QPixmap::fromImage(loadedImage(imageResourcePath(name), gui->devicePixelRatio()));
    if (!pixmap.isNull())
        cache.insert(name, pixmap);
    return pixmap;
}

QStringList imageNames() {
    registerImages();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/images")).entryList(QDir::Files, QDir::Name)) {
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        const bool known = dot > 0 && imageExtensions().contains(file.mid(dot));
        names.append(known ? file.left(dot) : file);
    }
    return names;
}

} // namespace platform
