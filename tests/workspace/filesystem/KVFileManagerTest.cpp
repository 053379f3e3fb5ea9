// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFileManager.h"

#include "OpenedUrls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

// Revealing an item talks to a file manager on a bus of the test's own (a private
// dbus-daemon), never to the desktop's.
namespace {

constexpr int kWait = 60000;

// The file manager's side of the interface, answering as a desktop's does.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startupId;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startup) {
        shown += uris;
        startupId = startup;
    }
};

class KVFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is missing (scripts/install-deps installs it)";
        // A bus that starts no services of its own and lets its clients talk freely.
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir.path())
                .toUtf8());
        file.close();
        bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted(kWait));
        QByteArray line;
        QTRY_VERIFY_WITH_TIMEOUT((line += bus.readAllStandardOutput()).contains('\n'), kWait);
        address = QString::fromUtf8(line.trimmed());
        QDir().mkpath(dir.filePath(QStringLiteral("project")));
        QFile(item()).open(QIODevice::WriteOnly);
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        QDBusConnection::disconnectFromBus(QStringLiteral("korvane"));
        bus.terminate();
        bus.waitForFinished(kWait);
    }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address, name); }
    QString item() const { return dir.filePath(QStringLiteral("project/my file.py")); }

    QTemporaryDir dir;
    QProcess bus;
    QString address;
    OpenedUrls opened;
};

} // namespace

TEST_F(KVFileManagerTest, TheFileManagerSelectsTheItem) {
    FakeFileManager manager;
    QDBusConnection service = connect(QStringLiteral("file-manager"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    KVShowItemInFileManager(item(), connect(QStringLiteral("korvane")));
    QTRY_COMPARE_WITH_TIMEOUT(manager.shown.size(), 1, kWait);
    // The item itself, as an encoded file URI, so the file manager selects it in its folder.
    EXPECT_EQ(manager.shown.front(), QUrl::fromLocalFile(item()).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(manager.shown.front().endsWith(QStringLiteral("/project/my%20file.py")));
    EXPECT_TRUE(manager.startupId.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(KVFileManagerTest, WithoutAFileManagerTheFolderOpens) {
    const QUrl folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("project")));

    // Nobody owns the name on the bus: the call fails and the folder opens instead.
    KVShowItemInFileManager(item(), connect(QStringLiteral("korvane")));
    QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, kWait);
    EXPECT_EQ(opened.urls.front(), folder);

    // No bus at all.
    opened.urls.clear();
    KVShowItemInFileManager(item(), QDBusConnection::connectToBus(QStringLiteral("unix:path=") +
                                                                      dir.filePath(QStringLiteral("no-bus")),
                                                                  QStringLiteral("nowhere")));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.front(), folder);
}

#include "KVFileManagerTest.moc"
