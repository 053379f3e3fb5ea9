// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Images.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <mutex>

// Outside the namespace: Q_INIT_RESOURCE declares a global function.
static void initImageResources() {
    Q_INIT_RESOURCE(korvane_images);
}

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
    if (name.endsWith(QLatin1String(".png")) && QFile::exists(base))
        return base;
    const QString png = base + QStringLiteral(".png");
    return QFile::exists(png) ? png : QString();
}

QImage imageDataNamed(const QString& name) {
    const QString path = imageResourcePath(name);
    return path.isEmpty() ? QImage() : QImage(path);
}

QPixmap imageNamed(const QString& name) {
    static QHash<QString, QPixmap> cache; // main thread only, like every QPixmap
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString path = imageResourcePath(name);
    QPixmap pixmap = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (!pixmap.isNull())
        cache.insert(name, pixmap);
    return pixmap;
}

QStringList imageNames() {
    registerImages();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/images")).entryList(QDir::Files, QDir::Name))
        names.append(file.endsWith(QLatin1String(".png")) ? file.chopped(4) : file);
    return names;
}

} // namespace platform
