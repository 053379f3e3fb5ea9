// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/sheets/KVTrash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Moves one item to the Trash through Qt and turns a refusal into an Error naming the item.
platform::Result<void> KVMoveItemToTrash(const QString& path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        QDir().mkpath(data);
    QString inTrash;
    // Success also needs an absolute path for where the item went; an empty or relative one falls
    // through to the error.
    if (QFile::moveToTrash(path, &inTrash) && QDir::isAbsolutePath(inTrash))
        return {};
    platform::Error error;
    error.domain = QCoreApplication::applicationName();
    error.failureReason =
        QCoreApplication::translate("KVTrash", "“%1” could not be moved to the Trash.").arg(QDir(path).dirName());
    return platform::Result<void>(error);
}
