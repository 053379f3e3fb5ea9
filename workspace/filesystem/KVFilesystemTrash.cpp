// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemTrash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

platform::Result<void> KVMoveItemToTrash(const QString& path) {
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (QFile::moveToTrash(path, &inTrash) && QDir::isAbsolutePath(inTrash))
        return {};
    return platform::Error{QCoreApplication::applicationName(),
                           0,
                           QStringLiteral("“%1” couldn’t be moved to the Trash.").arg(path),
                           {},
                           {}};
}
