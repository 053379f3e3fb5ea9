// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/FileWriter.h"
#include "platform/ExtendedAttributes.h"
#include "tests/harness/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlain(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

// Whichever step fails, the old file keeps its bytes, no temporary file stays, and the error
// is the system's: its errno, its text, and the file's path.
TEST(FileWriter, AFailureAtAnyStepLeavesTheOldFileWholeAndNothingBehind) {
    const QByteArray big(3 * 1024 * 1024 + 600 * 1024, 'x'); // written in several pieces
    struct Case {
        const char* name;
        FileWriteStep step;
        int failingCall; // the how-manieth call of that step fails
        QByteArray bytes;
        int error;
    };
    const Case cases[] = {
        {"no temporary file", FileWriteStep::CreateTemporary, 1, "new\n", EACCES},
        {"the first write", FileWriteStep::Write, 1, "new\n", ENOSPC},
        {"a later write of a large file", FileWriteStep::Write, 3, big, ENOSPC},
        {"the sync", FileWriteStep::Sync, 1, "new\n", EIO},
        {"the close", FileWriteStep::Close, 1, "new\n", EDQUOT},
        {"the rename", FileWriteStep::Rename, 1, "new\n", EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("small.py"));
        ASSERT_TRUE(writePlain(path, "old\n"));
        int calls = 0;
        ScopedFileWriteFault fault(
            [&](FileWriteStep step) { return step == c.step && ++calls == c.failingCall ? c.error : 0; });
        const Result<void> written = writeFileAtomically(path, c.bytes);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, c.error);
        EXPECT_EQ(written.error().failureReason, QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_EQ(written.error().userInfo.value(QStringLiteral("path")).toString(), path);
        EXPECT_EQ(readFile(path), QByteArray("old\n"));
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("small.py")});
    }
}

// A full disk for real: a file of 3.6 MB on a disk of 1 MB.
TEST(FileWriter, AFullDiskSaysSoAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    korvane::testing::SmallDisk disk(folder, 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.refusal().toStdString();
    const QString path = folder + QStringLiteral("/big.py");
    ASSERT_TRUE(writePlain(path, "old\n"));
    for (const qsizetype size : {qsizetype(3600 * 1024), qsizetype(10)}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(disk.fill());
        const Result<void> written = writeFileAtomically(path, QByteArray(size, 'y'));
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().failureReason, QStringLiteral("No space left on device"));
        EXPECT_EQ(readFile(path), QByteArray("old\n"));
        disk.free();
        EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("big.py")});
    }
    EXPECT_TRUE(writeFileAtomically(path, "new\n").ok());
    EXPECT_EQ(readFile(path), QByteArray("new\n"));
}

// A file larger than the process may write (ulimit -f): the signal that would end the process,
// unsaved text and all, is caught; the write fails with the system's reason and the old file
// stays whole.
TEST(FileWriter, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProcess) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.py"));
    ASSERT_TRUE(writePlain(path, "old\n"));
    const auto previousHandler = std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Result<void> written = writeFileAtomically(path, QByteArray(256 * 1024, 'y'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().failureReason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(readFile(path), QByteArray("old\n"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("big.py")});
}

// The new file is the old one with other bytes: its mode, its attributes, and a link to it
// stays a link.
TEST(FileWriter, TheNewFileKeepsWhatTheOldOneHadBesidesItsBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool.py"));
    ASSERT_TRUE(writePlain(path, "old\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0751), 0);
    const bool attributes = writeExtendedAttribute(path, TextEncodingAttributeName, "windows-1252;1280").ok();
    ASSERT_TRUE(writeFileAtomically(path, "new\n").ok());
    EXPECT_EQ(readFile(path), QByteArray("new\n"));
    EXPECT_EQ(modeOf(path), mode_t(0751));
    if (attributes)
        EXPECT_EQ(readExtendedAttribute(path, TextEncodingAttributeName).value(),
                  QByteArray("windows-1252;1280"));

    // Attributes given with the write go on the new file.
    if (attributes) {
        FileWriteOptions options;
        options.attributes.insert(TextEncodingAttributeName, "utf-8;134217984");
        ASSERT_TRUE(writeFileAtomically(path, "newer\n", options).ok());
        EXPECT_EQ(readExtendedAttribute(path, TextEncodingAttributeName).value(),
                  QByteArray("utf-8;134217984"));
    }

    // Links, absolute and relative, lead the write to their file and stay links.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("lib"))));
    ASSERT_EQ(::symlink("../tool.py",
                        QFile::encodeName(dir.filePath(QStringLiteral("lib/relative.py"))).constData()),
              0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("lib/relative.py")),
                            dir.filePath(QStringLiteral("absolute.py"))));
    ASSERT_TRUE(writeFileAtomically(dir.filePath(QStringLiteral("absolute.py")), "through links\n").ok());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("absolute.py"))).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("lib/relative.py"))).isSymLink());
    EXPECT_EQ(readFile(path), QByteArray("through links\n"));
    EXPECT_EQ(namesIn(dir.filePath(QStringLiteral("lib"))), QStringList{QStringLiteral("relative.py")});

    // A new file gets the mode the process's umask leaves.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeFileAtomically(dir.filePath(QStringLiteral("fresh.py")), "fresh\n").ok());
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("fresh.py"))), mode_t(0644));
}

// A read-only file keeps its mode when the process may write it anyway (as root), and is left
// alone with the system's reason when it may not; a folder or a pipe is never replaced.
TEST(FileWriter, FilesThatMayNotBeWrittenAreLeftAlone) {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("locked.py"));
    ASSERT_TRUE(writePlain(readOnly, "old\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const Result<void> written = writeFileAtomically(readOnly, "new\n");
    if (::geteuid() == 0) {
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(readFile(readOnly), QByteArray("new\n"));
    } else {
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().failureReason, QString::fromLocal8Bit(std::strerror(EACCES)));
        EXPECT_EQ(readFile(readOnly), QByteArray("old\n"));
    }
    EXPECT_EQ(modeOf(readOnly), mode_t(0444));

    const QString folder = dir.filePath(QStringLiteral("folder.py"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(writeFileAtomically(folder, "x").ok());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const QString pipe = dir.filePath(QStringLiteral("pipe.py"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const Result<void> toPipe = writeFileAtomically(pipe, "x");
    ASSERT_FALSE(toPipe.ok());
    EXPECT_EQ(toPipe.error().failureReason, QStringLiteral("it is a named pipe, not a regular file"));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A write killed midway (here the writing process is killed with SIGKILL once all 20 MB are in
// its temporary file) leaves that file; the next write of the same file removes it, and leaves
// alone the temporary file of a write still running and every other name.
TEST(FileWriter, TheTemporaryFileOfAKilledWriteGoesWithTheNextWriteOfThatFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.py"));
    ASSERT_TRUE(writePlain(path, "old\n"));
    const QByteArray big(20 * 1024 * 1024, 'y');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ScopedFileWriteFault killed([](FileWriteStep step) {
            if (step == FileWriteStep::Sync)
                ::kill(::getpid(), SIGKILL);
            return 0;
        });
        (void)writeFileAtomically(path, big);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(readFile(path), QByteArray("old\n"));
    QStringList leftovers = namesIn(dir.path()).filter(QStringLiteral(".tmp"));
    ASSERT_EQ(leftovers.size(), 1) << leftovers.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath(leftovers.first())).size(), big.size());

    // Names that are not a temporary file of this file's writes stay.
    const QStringList others = {QStringLiteral(".big.py.tmp"),
                                QStringLiteral(".big.py.0123abcd.tmp.keep"),
                                QStringLiteral(".other.py.0123abcd.tmp"),
                                QStringLiteral(".big.py.0123ABCD.tmp"),
                                QStringLiteral("big.py.0123abcd.tmp"),
                                QStringLiteral(".big.py.012345678.tmp")};
    for (const QString& name : others)
        ASSERT_TRUE(writePlain(dir.filePath(name), "other\n"));
    // A write that is still running holds its temporary file locked.
    const QString running = dir.filePath(QStringLiteral(".big.py.feedbeef.tmp"));
    ASSERT_TRUE(writePlain(running, "running\n"));
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(writeFileAtomically(path, "new\n"));
    EXPECT_EQ(readFile(path), QByteArray("new\n"));
    QStringList expected = others;
    expected << QStringLiteral("big.py") << QStringLiteral(".big.py.feedbeef.tmp");
    expected.sort();
    const auto sortedNames = [&] {
        QStringList names = namesIn(dir.path());
        names.sort();
        return names;
    };
    EXPECT_EQ(sortedNames(), expected);
    ::close(held);

    // Once that write has ended, its file goes too.
    ASSERT_TRUE(writeFileAtomically(path, "newer\n"));
    expected.removeAll(QStringLiteral(".big.py.feedbeef.tmp"));
    EXPECT_EQ(sortedNames(), expected);
}
