// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/InstanceChannel.h"
#include "platform/SettingsStore.h"
#include "tests/platform/documents/TestDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

TEST(InstanceChannel, ASecondProcessesArgumentsReachTheFirst) {
    QTemporaryDir dir;
    auto previous = SettingsStore::exchangeInstance(
        std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("s.plist"))));
    const QString socket = dir.filePath(QStringLiteral("korvane.socket"));
    const QString project = dir.filePath(QStringLiteral("Demo.korvane"));
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("demo");
    }
    {
        platform::testing::TextDocumentController controller;
        ASSERT_TRUE(controller.startListeningForOtherInstances(socket));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the user's alone";

        QSignalSpy received(&controller, &DocumentController::argumentsReceived);
        QProcess second;
        second.start(QStringLiteral(KORVANE_INSTANCE_SENDER), {socket, project, QStringLiteral("--flag")});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        EXPECT_EQ(second.exitCode(), 0);
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received.first().first().toStringList(), (QStringList{project, QStringLiteral("--flag")}));
        ASSERT_EQ(controller.documents().size(), 1);
        EXPECT_EQ(controller.documents().first()->filePath(), QFileInfo(project).canonicalFilePath());

        // A second listener on the same socket is refused while the first lives.
        InstanceChannel other(socket);
        EXPECT_FALSE(other.listen());
    }
    // Nobody listens any more: the sender says so.
    QProcess late;
    late.start(QStringLiteral(KORVANE_INSTANCE_SENDER), {socket, project});
    QTRY_VERIFY_WITH_TIMEOUT(late.state() == QProcess::NotRunning, 10000);
    EXPECT_EQ(late.exitCode(), 1);
    SettingsStore::exchangeInstance(std::move(previous));
}

TEST(InstanceChannel, MalformedAndOversizedMessagesAreIgnored) {
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("k.socket"));
    InstanceChannel channel(socket);
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &InstanceChannel::argumentsReceived);
    const QByteArray messages[] = {
        QByteArray("\x00\x00\x00\x05hello", 9), // a count of 1.7 billion texts in five bytes
        QByteArray("\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00\x09", 12), // a text longer than the message
        QByteArray("\x00\x00\x00\x06\x00\x00\x00\x00zz", 10),               // bytes after the last text
        QByteArray("\x7f\xff\xff\xff", 4),                                  // far too large
    };
    for (const QByteArray& message : messages) {
        QLocalSocket client;
        client.connectToServer(socket);
        ASSERT_TRUE(client.waitForConnected(10000));
        client.write(message);
        client.waitForBytesWritten(10000);
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == QLocalSocket::UnconnectedState, 10000);
    }
    EXPECT_EQ(received.size(), 0);
    // The channel still works afterwards.
    bool delivered = false;
    QProcess sender;
    sender.start(QStringLiteral(KORVANE_INSTANCE_SENDER), {socket, QStringLiteral("a")});
    QTRY_VERIFY_WITH_TIMEOUT(sender.state() == QProcess::NotRunning, 10000);
    delivered = sender.exitCode() == 0;
    EXPECT_TRUE(delivered);
    EXPECT_EQ(received.size(), 1);
}

// A message may come in pieces, each read as it arrives; a sender that connects and says
// nothing holds no other sender up.
TEST(InstanceChannel, AMessageInPiecesIsReadWholeAndASilentSenderHoldsNoOneUp) {
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("k.socket"));
    InstanceChannel channel(socket);
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &InstanceChannel::argumentsReceived);
    QLocalSocket silent;
    silent.connectToServer(socket);
    ASSERT_TRUE(silent.waitForConnected(10000));

    // One text, "/a/Demo.korvane", written a few bytes at a time.
    const QByteArray text("/a/Demo.korvane");
    QByteArray message("\x00\x00\x00\x17\x00\x00\x00\x01\x00\x00\x00\x0f", 12);
    message += text;
    QLocalSocket pieces;
    pieces.connectToServer(socket);
    ASSERT_TRUE(pieces.waitForConnected(10000));
    for (qsizetype at = 0; at < message.size(); at += 5) {
        pieces.write(message.mid(at, 5));
        pieces.waitForBytesWritten(10000);
        QCoreApplication::processEvents(); // the channel reads this piece before the next is written
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    EXPECT_EQ(received.first().first().toStringList(), QStringList{QString::fromLatin1(text)});
    QTRY_COMPARE_WITH_TIMEOUT(pieces.bytesAvailable(), qint64(2), 10000);
    EXPECT_EQ(pieces.readAll(), QByteArray("ok"));
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
}

namespace {

// Sets an environment variable for the scope and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// Without a runtime folder the socket goes to a folder of the user's own, never to the shared
// temporary folder; a folder that others could write to, or replace, gives no channel at all.
TEST(InstanceChannel, TheSocketIsPlacedOnlyInAFolderThatIsTheUsersAlone) {
    QTemporaryDir dir;
    const QString tmp = dir.path();
    const QByteArray user = ::getpwuid(::getuid())->pw_name;
    // Both the runtime folder and the one Qt falls back to are files: no runtime folder.
    touch(tmp + QStringLiteral("/not-a-folder"));
    touch(tmp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user));
    ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(tmp));
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(tmp + QStringLiteral("/not-a-folder")));
    const QString own = tmp + QStringLiteral("/korvane-%1").arg(::getuid());
    const QByteArray ownName = QFile::encodeName(own);

    EXPECT_EQ(InstanceChannel::defaultSocketPath(),
              own + QStringLiteral("/korvane-%1.socket").arg(::getuid()));
    struct stat info {};
    ASSERT_EQ(::lstat(ownName.constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_EQ(::chmod(ownName.constData(), 0777), 0);
    EXPECT_EQ(InstanceChannel::defaultSocketPath(), QString()) << "a folder others can write to";
    ASSERT_EQ(::rmdir(ownName.constData()), 0);

    QDir(tmp).mkdir(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(tmp + QStringLiteral("/elsewhere")).constData(), 0700);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(tmp + QStringLiteral("/elsewhere")).constData(), ownName.constData()), 0);
    EXPECT_EQ(InstanceChannel::defaultSocketPath(), QString())
        << "a link, which another user may have placed";
    ASSERT_EQ(::unlink(ownName.constData()), 0);

    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(ownName.constData(), 0700), 0);
        ASSERT_EQ(::chown(ownName.constData(), 65534, 65534), 0);
        EXPECT_EQ(InstanceChannel::defaultSocketPath(), QString()) << "a folder of another user";
    }

    // Without a path there is no channel: no listening, no sending.
    InstanceChannel channel(QString{});
    EXPECT_FALSE(channel.listen());
    EXPECT_FALSE(InstanceChannel::sendArguments({QStringLiteral("/a/Demo.korvane")}, QString()));
}

// A process of another user listening at the socket gets no path and is not believed.
TEST(InstanceChannel, NothingIsSentToAListenerOfAnotherUser) {
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/setpriv")))
        GTEST_SKIP() << "becoming another user needs root and setpriv";
    QTemporaryDir dir(QStringLiteral("/tmp/korvane-peer-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString socket = dir.filePath(QStringLiteral("k.socket"));
    QProcess listener;
    listener.start(QStringLiteral("/usr/bin/setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                    QStringLiteral("-c"),
                    QStringLiteral("import os, socket, sys\n"
                                   "s = socket.socket(socket.AF_UNIX)\n"
                                   "s.bind(sys.argv[1]); os.chmod(sys.argv[1], 0o777); s.listen(1)\n"
                                   "print('ready', flush=True)\n"
                                   "c, _ = s.accept(); c.settimeout(20); data = b''\n"
                                   "try:\n"
                                   "    while True:\n"
                                   "        b = c.recv(4096)\n"
                                   "        if not b: break\n"
                                   "        data += b; c.sendall(b'ok')\n"
                                   "except OSError: pass\n"
                                   "print(len(data), flush=True)\n"),
                    socket});
    QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine() || listener.state() == QProcess::NotRunning, 20000);
    ASSERT_EQ(listener.readLine().trimmed(), QByteArray("ready"))
        << listener.readAllStandardError().constData();

    EXPECT_FALSE(InstanceChannel::sendArguments({QStringLiteral("/home/me/Secret.korvane")}, socket));
    ASSERT_TRUE(listener.waitForFinished(30000));
    EXPECT_EQ(listener.readAllStandardOutput().trimmed(), QByteArray("0")) << "the other user received bytes";
}
