// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/FileWriter.h"

#include "platform/Assert.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<const std::function<int(FileWriteStep)>*> g_fault{nullptr};

// The errno a test wants `step` to fail with; 0 for none.
int injectedFault(FileWriteStep step) {
    const std::function<int(FileWriteStep)>* fault = g_fault.load();
    return fault && *fault ? (*fault)(step) : 0;
}

Error writeError(int code, const QString& path, const QString& reason = {}) {
    const QString domain = QCoreApplication::applicationName().isEmpty()
                               ? QStringLiteral("Korvane")
                               : QCoreApplication::applicationName();
    return Error{domain,
                 code,
                 reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : reason,
                 {},
                 {{QStringLiteral("errno"), code}, {QStringLiteral("path"), path}}};
}

// The file a path names, its symbolic links followed (a relative link from the link's folder),
// so that the link itself stays a link. A path with no file yet names itself.
Result<QString> linkTarget(const QString& path) {
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0)
            return errno == ENOENT ? Result<QString>(current) : Result<QString>(writeError(errno, path));
        if (!S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), buffer, sizeof buffer);
        if (length < 0)
            return writeError(errno, path);
        const QString target = QFile::decodeName(QByteArray(buffer, length));
        current = target.startsWith(QLatin1Char('/'))
                      ? target
                      : QFileInfo(current).absolutePath() + QLatin1Char('/') + target;
    }
    return writeError(ELOOP, path);
}

// Whether `name` is one of the temporary files a write of `fileName` makes:
// ".NAME.XXXXXXXX.tmp", eight hexadecimal digits.
bool isTemporaryNameOf(const QByteArray& name, const QByteArray& fileName) {
    constexpr qsizetype digits = 8;
    const qsizetype prefix = 1 + fileName.size() + 1;
    if (name.size() != prefix + digits + 4 || !name.startsWith('.') ||
        name.mid(1, fileName.size()) != fileName || name.at(prefix - 1) != '.' || !name.endsWith(".tmp"))
        return false;
    for (qsizetype i = prefix; i < prefix + digits; ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Removes the temporary files that writes of `target` left behind when they were killed
// midway (they can be as large as the file). A write holds a lock on its temporary file for
// as long as it runs, and the system drops the lock when the writer ends however it ends: a
// file whose lock can be taken belongs to no live write.
void removeLeftoverTemporaries(const QString& target) {
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray fileName = QFile::encodeName(info.fileName());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryNameOf(QByteArray(entry->d_name), fileName))
            leftovers.append(folder + '/' + entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& path : std::as_const(leftovers)) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Still the same regular file under that name, and no write holds it.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.constData(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev) {
            if (::unlink(path.constData()) == 0)
                qCInfo(korvanePlatformLog, "Removed %s, left by a write that did not finish",
                       path.constData());
        }
        ::close(fd);
    }
}

// Opens a new file with a name of its own beside `target`, with `mode` less the process's umask,
// locked for as long as the write runs (see removeLeftoverTemporaries).
int createTemporaryBeside(const QString& target, mode_t mode, QByteArray* temporaryPath) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(info.absolutePath(), info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        *temporaryPath = QFile::encodeName(name);
        const int fd = ::open(temporaryPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fd;
        // Another write's clean-up may have taken the new file for a leftover between its
        // creation and the lock: it is then gone, and a new one is made. A file system without
        // locks writes without (and its leftovers are never taken for dead ones).
        struct stat created {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &created) != 0 || created.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The user attributes of the old file go to the new one; a file system without them is no
// failure of the write.
void copyUserAttributes(const QByteArray& from, int to) {
    const ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t listed = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (listed <= 0)
        return;
    names.truncate(listed);
    for (const QByteArray& name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t valueSize = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (valueSize < 0)
            continue;
        QByteArray value(valueSize, '\0');
        const ssize_t read =
            ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0) != 0)
            qCWarning(korvanePlatformLog, "The attribute %s could not be kept on %s: %s", name.constData(),
                      from.constData(), std::strerror(errno));
    }
}

// A write past the process's file size limit (ulimit -f) raises SIGXFSZ, which by default ends
// the process, unsaved text and all. With a handler of its own the write fails with EFBIG
// instead, and the save says so. A handler, unlike an ignored signal, is not handed on to the
// programs the process starts. A disposition someone else chose is left as it is.
void failWritesPastTheSizeLimit() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

// Fails like the system call would, with the errno a test injected.
bool failsInjected(FileWriteStep step) {
    if (const int fault = injectedFault(step)) {
        errno = fault;
        return true;
    }
    return false;
}

} // namespace

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                 const FileWriteOptions& options) {
    failWritesPastTheSizeLimit();
    const Result<QString> resolved = linkTarget(path);
    if (!resolved)
        return resolved.error();
    const QString target = resolved.value();
    const QByteArray targetName = QFile::encodeName(target);

    struct stat old;
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return writeError(errno, path);
    if (exists && S_ISDIR(old.st_mode))
        return writeError(EISDIR, path);
    if (exists && !S_ISREG(old.st_mode))
        return writeError(EINVAL, path, notARegularFileReason(old.st_mode));
    // A file the user may not write stays as it is, though its folder would let a new file in.
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return writeError(errno, path);

    removeLeftoverTemporaries(target);

    // A file that exists gets its own mode later; until then no one else may read the new one
    // (the old one may be private).
    QByteArray temporary;
    const int fd = failsInjected(FileWriteStep::CreateTemporary)
                       ? -1
                       : createTemporaryBeside(target, exists ? 0600 : 0666, &temporary);
    if (fd < 0)
        return writeError(errno, path);
    // The lock of the temporary file lasts until it has taken the file's place: a second
    // descriptor of it outlives the checked close.
    const int lockHolder = ::dup(fd);
    const auto fail = [&](int code, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        if (lockHolder >= 0)
            ::close(lockHolder);
        return Result<void>(writeError(code, path));
    };

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const size_t chunk = size_t(std::min<qsizetype>(left, qsizetype(1) << 20));
        const ssize_t written = failsInjected(FileWriteStep::Write) ? -1 : ::write(fd, data, chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(errno, true);
        if (written == 0)
            return fail(EIO, true);
        data += written;
        left -= written;
    }

    if (exists) {
        // The owner first: changing it clears the set-user and set-group bits, which the mode
        // then puts back. Only a privileged process may give a file to another user.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0)
            qCDebug(korvanePlatformLog, "The owner of %s could not be kept: %s", targetName.constData(),
                    std::strerror(errno));
        // A file system without modes of its own (FAT) refuses; the file is then as it makes it.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            qCWarning(korvanePlatformLog, "The mode of %s could not be kept: %s", targetName.constData(),
                      std::strerror(errno));
        copyUserAttributes(targetName, fd);
    }
    for (auto it = options.attributes.cbegin(); it != options.attributes.cend(); ++it) {
        const QByteArray name = linuxAttributeName(it.key());
        if (::fsetxattr(fd, name.constData(), it.value().constData(), size_t(it.value().size()), 0) != 0)
            qCWarning(korvanePlatformLog, "The attribute %s could not be set on %s: %s", name.constData(),
                      targetName.constData(), std::strerror(errno));
    }

    // A file system that cannot sync (EINVAL) has nothing more to put on the disk.
    if ((failsInjected(FileWriteStep::Sync) || ::fsync(fd) != 0) && errno != EINVAL)
        return fail(errno, true);
    // The descriptor is gone after close() whatever it answers; only a real error counts.
    const int closeFault = injectedFault(FileWriteStep::Close);
    if ((::close(fd) != 0 && errno != EINTR) || closeFault)
        return fail(closeFault ? closeFault : errno, false);
    if (failsInjected(FileWriteStep::Rename) || ::rename(temporary.constData(), targetName.constData()) != 0)
        return fail(errno, false);
    if (lockHolder >= 0)
        ::close(lockHolder);

    // The rename itself reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

ScopedFileWriteFault::ScopedFileWriteFault(std::function<int(FileWriteStep)> fault)
    : m_fault(std::move(fault)) {
    g_fault.store(&m_fault);
}

ScopedFileWriteFault::~ScopedFileWriteFault() {
    g_fault.store(nullptr);
}

} // namespace platform
