// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/SettingsStore.h"
#include "platform/PropertyList.h"
#include "tests/harness/SmallDisk.h"
#include "tests/platform/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

// Exercises the settings store against real files in temporary folders: values must survive a
// restart, writes are gathered and replace the file whole, and a damaged file is set aside and not
// lost. A store reads its file when constructed and writes on flush() or destruction, or a little
// later from the event loop. The tests therefore open a second store on the same path to see what
// really reached the disk. Stored values lie over registered defaults, and several tests depend on
// telling the two layers apart.
QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that can't be opened reads as empty, so a test that must tell the two apart checks
    // that separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Shared by the tests that catch log output, so it has to be cleared before counting lines.
QStringList messages;
// A plain function, because qInstallMessageHandler() takes a function pointer and a capturing
// lambda would not fit.
void collectMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    messages.append(message);
}

} // namespace

TEST(SettingsStore, SettingsSurviveARestartOfTheStore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvane.plist"));
    {
        SettingsStore store(path);
        store.setValue(QStringLiteral("LXTabWidth"), 8);
        store.setValue(QStringLiteral("KVPythonExePath"), QStringLiteral("/usr/bin/python3"));
        // A list holding a dictionary shows that nested values are written and read back too, not
        // just single ones.
        store.setValue(QStringLiteral("KVEnvironmentVariables"),
                       QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("A")},
                                                {QStringLiteral("value"), QStringLiteral("1")}}});
        store.setValue(QStringLiteral("LXSelectedFontSize"), 13.5);
        store.setValue(QStringLiteral("IDEHasRun"), true);
    } // destruction flushes
    SettingsStore again(path);
    EXPECT_EQ(again.integerValue(QStringLiteral("LXTabWidth")), 8);
    EXPECT_EQ(again.stringValue(QStringLiteral("KVPythonExePath")), QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(again.value(QStringLiteral("KVEnvironmentVariables")).toList().size(), 1);
    EXPECT_DOUBLE_EQ(again.doubleValue(QStringLiteral("LXSelectedFontSize")), 13.5);
    EXPECT_TRUE(again.boolValue(QStringLiteral("IDEHasRun")));
    EXPECT_TRUE(propertyListFromXml(readFile(path)).ok());
}

TEST(SettingsStore, WritesAreCoalescedAndAtomic) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvane.plist"));
    SettingsStore store(path);
    for (int i = 0; i < 20; ++i)
        store.setValue(QStringLiteral("counter"), i);
    // The write waits for the event loop, which has not run yet, so the twenty changes are pending
    // together and no file exists.
    EXPECT_TRUE(store.hasPendingWrite());
    EXPECT_FALSE(QFile::exists(path)); // nothing written inside the burst
    QTRY_VERIFY_WITH_TIMEOUT(!store.hasPendingWrite(), 10000);
    const Result<QVariant> written = propertyListFromXml(readFile(path));
    ASSERT_TRUE(written.ok());
    // The loop ends at 19, so the one write must hold the last value.
    EXPECT_EQ(written.value().toMap().value(QStringLiteral("counter")).toInt(), 19);
    // Hidden files are listed as well, so a temporary file left over from the write would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Korvane.plist")});
}

TEST(SettingsStore, ContainsLooksAtTheStoredLayerOnly) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Korvane.plist")));
    store.registerDefaults({{QStringLiteral("IDEHasRun"), true}, {QStringLiteral("LXTabWidth"), 4}});
    EXPECT_FALSE(store.contains(QStringLiteral("IDEHasRun")));
    EXPECT_TRUE(store.boolValue(QStringLiteral("IDEHasRun")));
    EXPECT_EQ(store.integerValue(QStringLiteral("LXTabWidth")), 4);

    // A stored false must win over a default of true; the stored layer is asked by presence, not
    // by truth.
    store.setValue(QStringLiteral("IDEHasRun"), false);
    EXPECT_TRUE(store.contains(QStringLiteral("IDEHasRun")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("IDEHasRun")));
    // The user's values leave out keys that have only a default, such as this one.
    EXPECT_FALSE(store.userValues().contains(QStringLiteral("LXTabWidth")));

    store.remove(QStringLiteral("IDEHasRun"));
    EXPECT_FALSE(store.contains(QStringLiteral("IDEHasRun")));
    EXPECT_TRUE(store.boolValue(QStringLiteral("IDEHasRun"))); // the default shows again

    // Absent everywhere: false, 0 and empty.
    EXPECT_FALSE(store.boolValue(QStringLiteral("nothing")));
    EXPECT_EQ(store.integerValue(QStringLiteral("nothing")), 0);
    EXPECT_EQ(store.doubleValue(QStringLiteral("nothing")), 0.0);
    EXPECT_TRUE(store.stringValue(QStringLiteral("nothing")).isEmpty());
    EXPECT_FALSE(store.value(QStringLiteral("nothing")).isValid());
}

TEST(SettingsStore, ACorruptFileIsSetAsideWithALogLine) {
    struct Case {
        const char* what;
        QByteArray content;
    };
    // 30,000 nested arrays overflowed the stack at every start.
    const QByteArray deep = "<plist version=\"1.0\">" + QByteArray("<array>").repeated(30000) +
                            QByteArray("</array>").repeated(30000) + "</plist>";
    const Case cases[] = {
        {"broken XML", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
        {"not a dictionary", "<plist version=\"1.0\"><array/></plist>"},
        {"nested 30,000 deep", deep},
        {"a FIFO, which would block the start", QByteArray()},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Korvane.plist"));
        // The FIFO row is known by its text, so that wording and this check belong together. It
        // has no content to write and is made with mkfifo() below.
        const bool fifo = QByteArray(c.what).startsWith("a FIFO");
        if (!fifo)
            writeFile(path, c.content);
        ASSERT_TRUE(!fifo || ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        messages.clear();
        // The handler is in place only while the store is constructed, which is when the file is
        // read, so the single message counted below comes from the reading.
        const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
        SettingsStore store(path);
        qInstallMessageHandler(previous);

        EXPECT_TRUE(store.userValues().isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(path)) << c.what;
        // QDir::System is needed for the FIFO row, because Qt lists FIFOs only when system entries
        // are asked for.
        const QStringList aside =
            QDir(dir.path())
                .entryList({QStringLiteral("Korvane.plist.corrupt-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1) << c.what;
        // The FIFO is left out because opening one for reading blocks until somebody writes to it.
        // For the others the bytes must be unchanged, so a user can still recover them.
        if (!fifo) {
            EXPECT_EQ(readFile(dir.filePath(aside.first())), c.content) << c.what;
        }
        ASSERT_EQ(messages.size(), 1) << c.what;
        EXPECT_TRUE(messages.first().contains(QStringLiteral("set aside"))) << qPrintable(messages.first());
        const std::optional<SettingsStore::ReadFailure> failure = store.readFailure();
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(failure->path, path);
        EXPECT_EQ(failure->asidePath, dir.filePath(aside.first()));
        EXPECT_FALSE(failure->reason.isEmpty());

        // With the damaged file moved away the path is free again, and a new value must be written
        // there as a valid file.
        store.setValue(QStringLiteral("fresh"), 1);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(propertyListFromXml(readFile(path)).ok()) << c.what;
    }
}

TEST(SettingsStore, SignalsEveryChangeOfAValue) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Korvane.plist")));
    QSignalSpy keys(&store, &SettingsStore::valueChanged);
    QSignalSpy changes(&store, &SettingsStore::changed);

    // One call that changes two keys gives two valueChanged signals but a single changed signal.
    // That is why the test ends with six of the first and five of the second.
    store.registerDefaults({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    store.registerDefaults({{QStringLiteral("a"), 1}}); // no change
    store.setValue(QStringLiteral("a"), 5);
    store.setValue(QStringLiteral("a"), 5);          // no change
    store.setValue(QStringLiteral("b"), QVariant()); // absent already
    // Going back from the stored 5 to the default 1 changes the visible value, so it counts as a
    // change.
    store.remove(QStringLiteral("a"));
    store.setValue(QStringLiteral("c"), QStringLiteral("x"));
    // An invalid QVariant removes the key, and is announced only if there was something to remove:
    // it is here, but not for "b" above.
    store.setValue(QStringLiteral("c"), QVariant());

    QStringList seen;
    for (const auto& args : keys)
        seen.append(args.at(0).toString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                 QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("c")}));
    EXPECT_EQ(changes.size(), 5);
}

TEST(SettingsStore, CanBeRepointedAndReplaced) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.plist"));
    const QString second = dir.filePath(QStringLiteral("second.plist"));
    {
        // Writes the second file through a store of its own, whose destruction at the end of the
        // block puts it on disk.
        SettingsStore other(second);
        other.setValue(QStringLiteral("where"), QStringLiteral("second"));
    }
    SettingsStore store(first);
    store.registerDefaults({{QStringLiteral("kept"), true}});
    store.setValue(QStringLiteral("where"), QStringLiteral("first"));
    QSignalSpy keys(&store, &SettingsStore::valueChanged);
    // Moving to another file saves the pending "first" to the old one, loads the new one and keeps
    // the registered defaults. Only "where" differs between the two, so one signal is expected.
    store.setFilePath(second);
    EXPECT_EQ(store.stringValue(QStringLiteral("where")), QStringLiteral("second"));
    EXPECT_TRUE(store.boolValue(QStringLiteral("kept")));
    EXPECT_EQ(keys.size(), 1);
    {
        SettingsStore check(first);
        EXPECT_EQ(check.stringValue(QStringLiteral("where")),
                  QStringLiteral("first")); // flushed before moving
    }

    auto replacement = std::make_unique<SettingsStore>(first);
    SettingsStore* raw = replacement.get();
    // The exchange takes over the new store and returns the old one, which must be kept to put it
    // back.
    std::unique_ptr<SettingsStore> previous = SettingsStore::exchangeInstance(std::move(replacement));
    EXPECT_EQ(&SettingsStore::instance(), raw);
    EXPECT_EQ(SettingsStore::instance().stringValue(QStringLiteral("where")), QStringLiteral("first"));
    // The returned replacement is dropped here and destroyed, so the raw pointer may not be used
    // past this line.
    SettingsStore::exchangeInstance(std::move(previous));
    EXPECT_EQ(SettingsStore::instance().filePath(), SettingsStore::defaultFilePath());
}

TEST(SettingsStore, TheSharedStoreLivesInTheConfigFolder) {
    const QString path = SettingsStore::defaultFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Korvane/Korvane.plist")));
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << qPrintable(path);
}

TEST(SettingsStore, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    QTemporaryDir dir;
    // A folder inside the temporary one is locked, so the temporary folder itself stays writable.
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Korvane.plist");
    const QByteArray damaged = "<plist><dict><key>a</key>";
    writeFile(path, damaged);
    // Declared before the store, so it is destroyed after it: the store's own destructor still
    // meets a locked folder.
    platform::testing::ReadOnlyFolder lock(folder);
    // Some accounts can write in spite of the permissions, and the test would then prove nothing,
    // so it is skipped.
    if (!lock.isEffective())
        GTEST_SKIP() << "cannot make a folder read-only here";
    const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    SettingsStore store(path);
    store.setValue(QStringLiteral("b"), 1);
    // Must fail although there is a value to save, because the damaged bytes could be neither
    // moved nor replaced without loss.
    const bool flushed = store.flush();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(flushed);
    ASSERT_TRUE(store.readFailure());
    // An empty aside path tells the caller that the file was found unreadable but is still in its
    // old place.
    EXPECT_TRUE(store.readFailure()->asidePath.isEmpty());
    // The setting still works for this run, even though it can't be saved.
    EXPECT_EQ(store.integerValue(QStringLiteral("b")), 1);
    EXPECT_EQ(readFile(path), damaged);
}

TEST(SettingsStore, AFailedWriteKeepsTheValuesAndTheOldFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Korvane.plist");
    {
        SettingsStore store(path);
        store.setValue(QStringLiteral("a"), 1);
    }
    const QByteArray before = readFile(path);
    SettingsStore store(path);
    {
        platform::testing::ReadOnlyFolder lock(folder);
        if (!lock.isEffective())
            GTEST_SKIP() << "cannot make a folder read-only here";
        store.setValue(QStringLiteral("a"), 2);
        EXPECT_FALSE(store.flush());
        // A failed flush leaves the write pending, so a later one can try again; dropping it here
        // would lose the 2 without notice.
        EXPECT_TRUE(store.hasPendingWrite());
        EXPECT_EQ(store.integerValue(QStringLiteral("a")), 2);
        EXPECT_EQ(readFile(path), before);
    }
    // The lock ended with the block above, so the same pending value now goes through without
    // being set again.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(path).integerValue(QStringLiteral("a")), 2);
}

// A full disk: the settings file keeps its old bytes (never emptied), the flush says it
// failed, and the values stay to be written once there is room.
TEST(SettingsStore, AFullDiskKeepsTheOldFileAndTheValuesToWrite) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    korvane::testing::SmallDisk disk(folder, 256 * 1024);
    // The disk can't be set up on every machine; the test is then skipped with the reason given.
    if (!disk.isMounted())
        GTEST_SKIP() << disk.refusal().toStdString();
    const QString path = folder + QStringLiteral("/Korvane.plist");
    {
        SettingsStore store(path);
        store.setValue(QStringLiteral("a"), 1);
    }
    const QByteArray before = readFile(path);
    // Without this, an emptied file would later compare equal to an unreadable one and the test
    // would pass for nothing.
    ASSERT_FALSE(before.isEmpty());
    SettingsStore store(path);
    // Filled after the store is open and before the change, so the flush is what runs out of room.
    ASSERT_TRUE(disk.fill());
    store.setValue(QStringLiteral("a"), 2);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.hasPendingWrite());
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(SettingsStore(path).integerValue(QStringLiteral("a")), 1)
        << "the next start reads the old file";
    // With room again, the same store must save the 2 it has kept since the failed flush.
    disk.free();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(path).integerValue(QStringLiteral("a")), 2);
}
