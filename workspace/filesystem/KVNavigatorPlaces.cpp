// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVNavigatorPlaces.h"

#include "toolkit/utils/KVUtilities.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>

// Gathers the folders for the navigator's folder pop-up from what the system reports at the time
// of the call. The computer comes first, then the mounted disks that isUserVolume accepts, the
// home folder, and the desktop and documents folders that userFolder finds. Nothing is kept
// between calls, so a newly mounted disk appears the next time the list is built.
QList<KVNavigatorPlaces::Place> KVNavigatorPlaces::places() {
    QList<Place> found;
    found.append({Computer, QObject::tr("Computer"), computerIcon(), QStringLiteral("/")});
    const QIcon disk = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && isUserVolume(volume.rootPath(), volume.device()))
            found.append({Volume, volume.displayName(), disk, volume.rootPath()});
    }
    // The home folder's own name serves only when USER is not set: /home/user then gives "user".
    found.append({Home, qEnvironmentVariable("USER", QFileInfo(QDir::homePath()).fileName()),
                  smallIconForPath(QStringLiteral("~")), QStringLiteral("~")});
    for (const Tag tag : {Desktop, Documents}) {
        const QString folder = userFolder(tag);
        if (!folder.isEmpty())
            found.append({tag, QFileInfo(folder).fileName(), smallIconForPath(folder), folder});
    }
    return found;
}

QString KVNavigatorPlaces::userFolder(Tag tag) {
    const QStandardPaths::StandardLocation location =
        tag == Desktop ? QStandardPaths::DesktopLocation : QStandardPaths::DocumentsLocation;
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
    // Both paths are cleaned before they are compared, so a trailing slash does not hide that the
    // folder is the home folder.
    if (folder.isEmpty() || folder == QDir::cleanPath(QDir::homePath()) || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

bool KVNavigatorPlaces::isUserVolume(const QString& rootPath, const QByteArray& device) {
    if (!device.startsWith("/dev/"))
        return false;
    const QString root = QDir::cleanPath(rootPath);
    // The closing slashes keep out the mount directories themselves and similar names: /mnt/data
    // passes, /mnt and /mntold do not.
    for (const char* mounts : {"/media/", "/run/media/", "/mnt/"}) {
        if (root.startsWith(QLatin1String(mounts)))
            return true;
    }
    return false;
}

QIcon KVNavigatorPlaces::smallIconForPath(const QString& path) {
    QString expanded = path;
    // "~/Music" becomes the home path plus "/Music", while "~other" stays as it is.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return KVIconForFilePath(expanded);
}

QIcon KVNavigatorPlaces::computerIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}
