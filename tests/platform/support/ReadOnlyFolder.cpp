// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/platform/support/ReadOnlyFolder.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::testing {

namespace {
// Makes a folder refuse new files on construction and undoes this on destruction, deciding by a
// real attempt to create a file, not by return codes, whether it worked.
bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are read first and written back changed, so the folder's other flags survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool canCreateIn(const QString& path) {
    const QByteArray probe = QFile::encodeName(path + QStringLiteral("/.probe"));
    // O_EXCL ensures that the file unlinked below is one created here.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : m_path(path) {
    ::chmod(QFile::encodeName(path).constData(), 0555);
    if (::geteuid() == 0)
        m_immutable = setImmutable(path, true);
    m_effective = !canCreateIn(path);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The flag must go first: an immutable folder refuses chmod and would stay at 0555.
    if (m_immutable)
        setImmutable(m_path, false);
    ::chmod(QFile::encodeName(m_path).constData(), 0755);
}

} // namespace platform::testing
