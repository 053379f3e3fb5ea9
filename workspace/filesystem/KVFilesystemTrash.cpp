// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemTrash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

platform::Result<void> KVMoveItemToTrash(const QString& path) {
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (QFile::moveToTrash(path, &inTrash) && QDir::isAbsolutePath(inTrash))
        return {};
    // Qt does not say why; the usual reasons are looked for.
    QString reason;
    const QByteArray item = QFile::encodeName(QDir::cleanPath(path));
    const QByteArray folder = QFile::encodeName(QFileInfo(QDir::cleanPath(path)).absolutePath());
    struct stat info;
    struct statvfs disk;
    if (::lstat(item.constData(), &info) != 0 || ::access(folder.constData(), W_OK) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0)
        reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    else
        reason = QCoreApplication::translate("KVFilesystemTrash",
                                             "there is no Trash on its disk that it could be moved to");
    return platform::Error{
        QCoreApplication::applicationName(),
        0,
        QCoreApplication::translate("KVFilesystemTrash", "“%1” couldn’t be moved to the Trash: %2")
            .arg(path, reason),
        {},
        {}};
}
