// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/FileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

// A regular file is read whole; anything else is refused at once, saying what it is: a named
// pipe without a writer would block the reader for ever, and a device like /dev/zero would be
// read without end.
TEST(FileReader, ReadsRegularFilesOnlyAndNeverWaits) {
    QTemporaryDir dir;
    const auto pathOf = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    // 3145735 bytes. The odd 7 keeps the size from being a multiple of a usual buffer size, so the
    // end of the file arrives as a short piece.
    const QByteArray big(3 * 1024 * 1024 + 7, 'x');
    for (const auto& [name, bytes] : {std::pair{"plain.py", QByteArray("print(1)\n")},
                                      std::pair{"empty.py", QByteArray()}, std::pair{"big.py", big}}) {
        // Made anew in each pass: its destructor closes the file and flushes the buffered bytes
        // before anything is read back.
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Nobody opens this pipe for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf("pipe.py")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(pathOf("folder.py")));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(pathOf("socket.py"));
    // Strictly less, so that at least one zero byte of the cleared address remains after the path
    // as its terminator.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding is what creates the socket file in the folder; no listener is needed.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A link to a device, so the kind must be judged by what the link leads to. The link to
    // plain.py below must be read for the same reason.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), pathOf("zero.py")));
    ASSERT_TRUE(QFile::link(pathOf("plain.py"), pathOf("link.py")));

    struct Case {
        QString path;
        QByteArray bytes; // when read
        QString reason;   // when refused
        int code = 0;
    };
    const Case cases[] = {
        {pathOf("plain.py"), "print(1)\n", {}},
        {pathOf("empty.py"), "", {}},
        {pathOf("big.py"), big, {}},
        {pathOf("link.py"), "print(1)\n", {}},
        {pathOf("pipe.py"), {}, QStringLiteral("it is a named pipe, not a regular file"), EINVAL},
        {pathOf("socket.py"), {}, QStringLiteral("it is a socket, not a regular file"), EINVAL},
        {pathOf("zero.py"), {}, QStringLiteral("it is a device, not a regular file"), EINVAL},
        {pathOf("folder.py"), {}, QStringLiteral("it is a folder, not a regular file"), EISDIR},
        {pathOf("missing.py"), {}, QString::fromLocal8Bit(std::strerror(ENOENT)), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Result<QByteArray> read = readRegularFile(c.path);
        // The reason decides which outcome is expected. The bytes could not, because empty.py is
        // read successfully with none.
        if (c.reason.isEmpty()) {
            ASSERT_TRUE(read.ok()) << read.error().failureReason.toStdString();
            EXPECT_EQ(read.value(), c.bytes);
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().failureReason, c.reason);
        EXPECT_EQ(read.error().code, c.code);
        // The error names the path that was asked for: for zero.py that is the link, not
        // /dev/zero.
        EXPECT_EQ(read.error().userInfo.value(QStringLiteral("path")).toString(), c.path);
    }
    ::close(socketFd);
}
