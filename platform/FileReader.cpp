// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/FileReader.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Error readError(int code, const QString& path, const QString& reason = {}) {
    const QString domain = QCoreApplication::applicationName().isEmpty()
                               ? QStringLiteral("Korvane")
                               : QCoreApplication::applicationName();
    return Error{domain,
                 code,
                 reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : reason,
                 {},
                 {{QStringLiteral("errno"), code}, {QStringLiteral("path"), path}}};
}

Error notRegularError(mode_t type, const QString& path) {
    return readError(S_ISDIR(type) ? EISDIR : EINVAL, path, notARegularFileReason(type));
}

} // namespace

QString specialFileKind(mode_t type) {
    if (S_ISFIFO(type))
        return QCoreApplication::translate("FileReader", "a named pipe");
    if (S_ISSOCK(type))
        return QCoreApplication::translate("FileReader", "a socket");
    if (S_ISCHR(type) || S_ISBLK(type))
        return QCoreApplication::translate("FileReader", "a device");
    if (S_ISDIR(type))
        return QCoreApplication::translate("FileReader", "a folder");
    return {};
}

QString notARegularFileReason(mode_t type) {
    const QString kind = specialFileKind(type);
    return kind.isEmpty()
               ? QCoreApplication::translate("FileReader", "it is not a regular file")
               : QCoreApplication::translate("FileReader", "it is %1, not a regular file").arg(kind);
}

Result<QByteArray> readRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Opening never waits: a named pipe opened for reading would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        // A socket cannot be opened at all: say what it is rather than "No such device or address".
        struct stat info;
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return notRegularError(info.st_mode, path);
        return readError(code, path);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info;
    if (::fstat(fd, &info) != 0)
        return readError(errno, path);
    if (!S_ISREG(info.st_mode))
        return notRegularError(info.st_mode, path);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // Room for the size the file had and a byte more, which shows that it ended there; a file
    // that grows while it is read is read to its new end.
    QByteArray data;
    qsizetype used = 0;
    data.resize(qsizetype(info.st_size) + 1);
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t got = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return readError(errno, path);
        if (got == 0)
            break;
        used += got;
    }
    data.truncate(used);
    return data;
}

} // namespace platform
