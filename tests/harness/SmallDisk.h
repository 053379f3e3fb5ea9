// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A small file system of its own (a tmpfs) mounted on a folder for the length of a test, to
// see what the program does when the disk is full or read-only. Mounting needs root (as the test machines
// and CI have); where it is refused the test skips, saying why:
//
//   korvane::testing::SmallDisk disk(folder, 1 << 20);
//   if (!disk.isMounted())
//       GTEST_SKIP() << disk.refusal().toStdString();
//   ... write the files the test needs ...
//   ASSERT_TRUE(disk.fill());   // from now on nothing more fits
//   ASSERT_TRUE(disk.setReadOnly(true));   // or nothing may be written at all
//
// The folder's own files are hidden while the disk is mounted on it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace korvane::testing {

class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(QDir::cleanPath(folder)) {
        QDir().mkpath(m_folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_refusal = QStringLiteral("a small disk could not be mounted here (%1): %2")
                            .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
    }

    ~SmallDisk() {
        // Detached, so that a file a test left open cannot keep it mounted.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString refusal() const { return m_refusal; }

    // Writes a file of zeros until the disk takes no more; true when it ended full.
    bool fill() {
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.fill"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const QByteArray zeros(64 * 1024, '\0');
        int lastError = 0;
        // Big pieces first, then ever smaller ones, down to the last byte.
        for (qsizetype piece = zeros.size(); piece >= 1; piece /= 4) {
            while (::write(fd, zeros.constData(), size_t(piece)) == piece) {
            }
            lastError = errno;
        }
        ::close(fd);
        return lastError == ENOSPC;
    }

    // Takes the filling away again.
    void free() { QFile::remove(m_folder + QStringLiteral("/.fill")); }

    // Mounts the disk again read-only, or writable again; true when it took.
    bool setReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return m_mounted &&
               ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", flags, nullptr) == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_refusal;
};

} // namespace korvane::testing
