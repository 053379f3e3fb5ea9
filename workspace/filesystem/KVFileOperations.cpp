// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFileOperations.h"

#include "model/support/KVPaths.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(fileOperationsLog, "korvane.workspace.filesystem")

platform::Error operationError(KVFileOperations::ErrorCode code, const QString& reason) {
    return platform::Error{QStringLiteral("KVFileOperations"), code, reason, {}, {}};
}

QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The target of a link exactly as stored in it (a relative target stays relative).
QString storedLinkTarget(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(local.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return QString();
    target.truncate(length);
    return QFile::decodeName(target);
}

// Copies one item and, for a folder, all it holds; the reason of the first failure, naming the
// item it happened to when that is not `from` itself. A named pipe, socket or device is never
// opened (a pipe would wait for a writer): a pipe is made anew, the others are refused.
std::optional<QString> copyRecursively(const QString& from, const QString& to, bool top) {
    const auto failure = [&](const QString& reason) {
        return top ? reason : QStringLiteral("“%1”: %2").arg(from, reason);
    };
    struct stat info;
    if (::lstat(QFile::encodeName(from).constData(), &info) != 0)
        return failure(systemReason(errno));
    const QByteArray target = QFile::encodeName(to);
    const mode_t mode = info.st_mode & 07777;
    if (S_ISLNK(info.st_mode)) {
        const QString stored = storedLinkTarget(from);
        if (stored.isEmpty())
            return failure(systemReason(errno ? errno : EINVAL));
        if (::symlink(QFile::encodeName(stored).constData(), target.constData()) != 0)
            return failure(systemReason(errno));
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) {
        const platform::Result<QByteArray> bytes = platform::readRegularFile(from);
        if (!bytes)
            return failure(bytes.error().failureReason);
        // Whole or not at all: a full disk leaves no part of the copy behind.
        if (const platform::Result<void> written = platform::writeFileAtomically(to, bytes.value()); !written)
            return failure(written.error().failureReason);
        ::chmod(target.constData(), mode);
        return std::nullopt;
    }
    if (S_ISFIFO(info.st_mode)) {
        if (::mkfifo(target.constData(), mode) != 0)
            return failure(systemReason(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode))
        return failure(platform::notARegularFileReason(info.st_mode));
    // Writable for the copy while it is filled; its own mode once it is whole.
    if (::mkdir(target.constData(), 0700) != 0)
        return failure(systemReason(errno));
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (std::optional<QString> failed =
                copyRecursively(KVJoinedPath(from, name), KVJoinedPath(to, name), false))
            return failed;
    }
    ::chmod(target.constData(), mode);
    return std::nullopt;
}

// Renames without ever replacing an item that appeared at `to` meanwhile, where the file
// system can promise that.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

platform::Result<void> KVFileOperations::checkCopyOrMove(const QString& from, const QString& to) {
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    if (source == destination)
        return operationError(SamePlace, QStringLiteral("“%1” is already there.").arg(source));
    if (KVPathIsInsideFolder(destination, source))
        return operationError(IntoItself, QStringLiteral("“%1” can’t go inside itself.").arg(source));
    const QFileInfo existing(destination);
    if (existing.exists() || existing.isSymLink())
        return operationError(existing.isDir() ? FolderExists : FileExists,
                              QStringLiteral("An item named “%1” already exists in “%2”.")
                                  .arg(existing.fileName(), existing.path()));
    return {};
}

platform::Result<void> KVFileOperations::copyItem(const QString& from, const QString& to) {
    if (const platform::Result<void> allowed = checkCopyOrMove(from, to); !allowed)
        return allowed;
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    if (const std::optional<QString> failed = copyRecursively(source, destination, true)) {
        // Nothing was at the destination before (checked above): what the copy made goes.
        const QFileInfo made(destination);
        if (made.isDir() && !made.isSymLink())
            QDir(destination).removeRecursively();
        else if (made.exists() || made.isSymLink())
            QFile::remove(destination);
        return operationError(
            Failed, QStringLiteral("“%1” couldn’t be copied to “%2”: %3").arg(source, destination, *failed));
    }
    return {};
}

platform::Result<void> KVFileOperations::moveItem(const QString& from, const QString& to) {
    if (const platform::Result<void> allowed = checkCopyOrMove(from, to); !allowed)
        return allowed;
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    if (const int code = renameWithoutReplacing(QFile::encodeName(source), QFile::encodeName(destination))) {
        const QString reason =
            code == EXDEV ? QStringLiteral("it would go to another disk, and items are moved only within one")
                          : systemReason(code);
        return operationError(
            Failed, QStringLiteral("“%1” couldn’t be moved to “%2”: %3").arg(source, destination, reason));
    }
    return {};
}

bool KVFileOperations::isValidFilename(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString KVFileOperations::untitledFolderPath(const QString& folder) {
    // The navigator's words: they are translated where it shows them.
    const char* context = "KVFilesystemViewController";
    QString name = QCoreApplication::translate(context, "Untitled Folder");
    for (unsigned long n = 1;
         QFileInfo::exists(KVJoinedPath(folder, name)) || QFileInfo(KVJoinedPath(folder, name)).isSymLink();
         ++n)
        name = QCoreApplication::translate(context, "Untitled Folder %lu")
                   .replace(QStringLiteral("%lu"), QString::number(n));
    return KVJoinedPath(folder, name);
}

platform::Result<void> KVFileOperations::newFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        return operationError(
            Failed, QStringLiteral("The folder “%1” couldn’t be made: %2").arg(path, systemReason(errno)));
    const QString init = KVJoinedPath(path, QStringLiteral("__init__.py"));
    if (const platform::Result<void> written = platform::writeFileAtomically(init, QByteArray()); !written)
        qCWarning(fileOperationsLog, "%s", qPrintable(written.error().description()));
    return {};
}
