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
    if (QFile::moveToTrash(path, &inTrash) && QDir::isAbsolutePath(inTrash)) {
        // Qt does not check that the Trash's record of the item (where it came from, for
        // restoring it) was written: on a full disk it is left empty, and the item could never
        // be put back. Such an item goes back to its place, and the move counts as failed.
        const QFileInfo moved(inTrash);
        const QFileInfo record(QDir(moved.absolutePath() + QStringLiteral("/../info"))
                                   .absoluteFilePath(moved.fileName() + QStringLiteral(".trashinfo")));
        if (record.size() > 0)
            return {};
        struct statvfs disk;
        const bool full =
            ::statvfs(QFile::encodeName(moved.absolutePath()).constData(), &disk) == 0 && disk.f_bavail == 0;
        const QString why = full
                                ? QString::fromLocal8Bit(std::strerror(ENOSPC))
                                : QCoreApplication::translate("KVFilesystemTrash", "it could not be written");
        QString reason;
        if (QFile::rename(inTrash, path)) {
            QFile::remove(record.absoluteFilePath());
            reason = QCoreApplication::translate(
                         "KVFilesystemTrash", "“%1” couldn’t be moved to the Trash: its record there, which "
                                              "puts it back, could not be written (%2).")
                         .arg(path, why);
        } else {
            reason =
                QCoreApplication::translate("KVFilesystemTrash",
                                            "“%1” is in the Trash at “%2”, but its record there, which puts "
                                            "it back, could not be written (%3).")
                    .arg(path, inTrash, why);
        }
        return platform::Error{QCoreApplication::applicationName(), 0, reason, {}, {}};
    }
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
