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

#include <sys/stat.h>

using namespace platform;

TEST(InstanceChannel, ASecondProcessesArgumentsReachTheFirst)
{
    QTemporaryDir dir;
    auto previous = SettingsStore::exchangeInstance(std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("s.plist"))));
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

TEST(InstanceChannel, MalformedAndOversizedMessagesAreIgnored)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("k.socket"));
    InstanceChannel channel(socket);
    ASSERT_TRUE(channel.listen());
    QSignalSpy received(&channel, &InstanceChannel::argumentsReceived);
    const QByteArray messages[] = {
        QByteArray("\x00\x00\x00\x05hello", 9),  // a count of 1.7 billion texts in five bytes
        QByteArray("\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00\x09", 12), // a text longer than the message
        QByteArray("\x00\x00\x00\x06\x00\x00\x00\x00zz", 10), // bytes after the last text
        QByteArray("\x7f\xff\xff\xff", 4),       // far too large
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
