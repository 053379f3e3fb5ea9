// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFileOperations.h"
#include "workspace/filesystem/KVFilesystemTrash.h"

#include "tests/harness/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the copy, move, new-folder and trash operations on real files in a temporary directory,
// then reads the disk back to check the destination and the source. Each test builds a small tree
// with the helpers below, calls an operation and checks its result; a refusal carries a code or a
// reason that the test compares. Tests that need a full or read-only file system mount a small
// disk inside that directory and skip if it is not mounted. A failed assertion in this helper ends
// only the helper, not the test that called it.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, just like an empty file, so the tests
// compare with contents that are not empty and check absence through QFileInfo::exists.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The link's target as stored (QFile::symLinkTarget makes it absolute).
QString storedTarget(const QString& path) {
    // readlink writes no terminating zero, so the returned length alone says where the target
    // ends.
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    // Anything that is not a link gives a null string, which fails the comparison with an expected
    // target.
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, int(length)));
}

// GoogleTest builds a new fixture for each test, so no test sees files that another one made.
class KVFileOperationsTest : public ::testing::Test {
protected:
    // Only joins the names: "pkg/../a.py" and "pkg/" reach the operation as written, which the
    // cases on moving an item onto itself depend on.
    QString at(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(KVFileOperationsTest, ACopyKeepsLinksAsLinksToTheSameTargetsAndTheOriginalUntouched) {
    write(at("pkg/a.py"), "a");
    // The first argument of QFile::link is the target. It is stored as given, and a relative one
    // is resolved from the folder that holds the link, here pkg.
    ASSERT_TRUE(QFile::link(QStringLiteral("a.py"), at("pkg/alias.py")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), at("pkg/self"))); // followed, it never ends
    ASSERT_TRUE(QFile::link(QStringLiteral("missing.py"), at("pkg/gone.py")));
    ASSERT_TRUE(QFile::link(QStringLiteral("pkg/a.py"), at("top.py")));

    ASSERT_TRUE(KVFileOperations::copyItem(at("pkg"), at("copy")));
    // The stored text has to survive even where it stops leading anywhere: "pkg/a.py" read from
    // inside pkg would mean pkg/pkg/a.py, which does not exist.
    ASSERT_TRUE(KVFileOperations::copyItem(at("top.py"), at("pkg/top.py")));
    EXPECT_EQ(read(at("copy/a.py")), QByteArray("a"));
    for (const auto& [link, target] :
         {std::pair{"copy/alias.py", "a.py"}, std::pair{"copy/self", "."},
          std::pair{"copy/gone.py", "missing.py"}, std::pair{"pkg/top.py", "pkg/a.py"}}) {
        EXPECT_TRUE(QFileInfo(at(QString::fromLatin1(link))).isSymLink()) << link;
        EXPECT_EQ(storedTarget(at(QString::fromLatin1(link))), QString::fromLatin1(target)) << link;
    }
    // The four are a.py, alias.py, self and gone.py; top.py went into pkg only after the copy was
    // made. QDir::System is needed because QDir leaves out links with a missing target otherwise.
    EXPECT_EQ(QDir(at("copy")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 4);
    EXPECT_EQ(read(at("pkg/a.py")), QByteArray("a"));
    EXPECT_TRUE(QFileInfo(at("pkg/self")).isSymLink());
}

TEST_F(KVFileOperationsTest, NothingTakesThePlaceOfAnItemOfTheSameName) {
    write(at("a.py"), "new");
    write(at("pkg/a.py"), "old");
    write(at("b/pkg/keep.py"), "kept");
    write(at("c/a.py"), "other");
    ASSERT_TRUE(QDir().mkpath(at("d")));
    // A plain existence check follows the link and reports nothing there, so this case holds only
    // if the operation looks at the link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), at("d/a.py")));
    struct Case {
        const char* name;
        bool copy;
        const char* from;
        const char* to;
        KVFileOperations::ErrorCode code;
    };
    // The expected code follows from what is at the destination, not from what is being moved: the
    // folder pkg onto the file c/a.py gives FileExists, and only a folder in the way gives
    // FolderExists.
    const Case cases[] = {
        {"a file onto a file", false, "a.py", "pkg/a.py", KVFileOperations::FileExists},
        {"a file copied onto a file", true, "a.py", "pkg/a.py", KVFileOperations::FileExists},
        {"a folder onto a folder", false, "pkg", "b/pkg", KVFileOperations::FolderExists},
        {"a folder onto a file", true, "pkg", "c/a.py", KVFileOperations::FileExists},
        {"a file onto a link that leads nowhere", false, "a.py", "d/a.py", KVFileOperations::FileExists},
    };
    for (const Case& c : cases) {
        const auto operation = c.copy ? &KVFileOperations::copyItem : &KVFileOperations::moveItem;
        const platform::Result<void> done =
            operation(at(QString::fromLatin1(c.from)), at(QString::fromLatin1(c.to)));
        // Stops the test on an unexpected success, since the lines below read an error that would
        // not be there.
        ASSERT_FALSE(done) << c.name;
        EXPECT_EQ(done.error().code, c.code) << c.name;
        EXPECT_FALSE(done.error().failureReason.isEmpty()) << c.name;
    }
    // The cases share one tree, so these checks after the loop cover the combined effect of the
    // five refusals.
    EXPECT_EQ(read(at("a.py")), QByteArray("new"));
    EXPECT_EQ(read(at("pkg/a.py")), QByteArray("old"));
    EXPECT_EQ(read(at("b/pkg/keep.py")), QByteArray("kept"));
    // A folder merged into the one of the same name would show here as a second a.py beside
    // keep.py.
    EXPECT_FALSE(QFileInfo::exists(at("b/pkg/a.py")));
    EXPECT_EQ(read(at("c/a.py")), QByteArray("other"));
    EXPECT_EQ(storedTarget(at("d/a.py")), QStringLiteral("nowhere"));
}

TEST_F(KVFileOperationsTest, AnItemIsNeverMovedOntoOrIntoItself) {
    write(at("pkg/mod.py"), "m");
    write(at("a.py"), "a");
    struct Case {
        const char* from;
        const char* to;
        KVFileOperations::ErrorCode code;
    };
    // The first three destinations differ as text but name the source itself once ".." and the
    // trailing slash are resolved. In the last one the parent pkg/inner does not exist either, and
    // the answer is still IntoItself rather than a failure about the missing folder.
    const Case cases[] = {
        {"a.py", "a.py", KVFileOperations::SamePlace},
        {"a.py", "pkg/../a.py", KVFileOperations::SamePlace},
        {"pkg", "pkg/", KVFileOperations::SamePlace},
        {"pkg", "pkg/inner", KVFileOperations::IntoItself},
        {"pkg", "pkg/inner/deeper", KVFileOperations::IntoItself},
    };
    for (const Case& c : cases) {
        // Copying is held to the same rule as moving: a folder copied into itself would keep
        // meeting its own copy.
        for (const auto operation : {&KVFileOperations::moveItem, &KVFileOperations::copyItem}) {
            const platform::Result<void> done =
                operation(at(QString::fromLatin1(c.from)), at(QString::fromLatin1(c.to)));
            ASSERT_FALSE(done) << c.from << " " << c.to;
            EXPECT_EQ(done.error().code, c.code) << c.from << " " << c.to;
        }
    }
    EXPECT_EQ(read(at("pkg/mod.py")), QByteArray("m"));
    EXPECT_EQ(read(at("a.py")), QByteArray("a"));
    // The refusal has to come before a destination folder is made, or an empty inner would be left
    // in pkg.
    EXPECT_FALSE(QFileInfo::exists(at("pkg/inner")));
    // A name that only begins with the folder's is not inside it.
    ASSERT_TRUE(KVFileOperations::moveItem(at("pkg"), at("pkg2")));
    EXPECT_EQ(read(at("pkg2/mod.py")), QByteArray("m"));
    EXPECT_FALSE(QFileInfo::exists(at("pkg")));
}

TEST_F(KVFileOperationsTest, AReadOnlyFolderRefusesEveryChangeAndLosesNothing) {
    const QString locked = at("locked");
    write(at("a.py"), "a");
    // Root ignores permissions: there the folder is a disk of its own, mounted read-only.
    std::unique_ptr<korvane::testing::SmallDisk> disk;
    if (::geteuid() == 0) {
        disk = std::make_unique<korvane::testing::SmallDisk>(locked, 1 << 20);
        if (!disk->isMounted())
            GTEST_SKIP() << disk->refusal().toStdString();
    }
    // The files go in after the mount, which would otherwise hide them, and before the folder is
    // locked, which would refuse them.
    write(locked + QStringLiteral("/kept.py"), "kept");
    write(locked + QStringLiteral("/folder/inside.py"), "inside");
    if (disk)
        ASSERT_TRUE(disk->setReadOnly(true));
    else
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);

    // Each refusal gives the system's reason; a move onto or off the disk of its own is one
    // to another disk.
    const QString reason =
        disk ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied");
    // With the mount, a.py and locked lie on different file systems, so the two moves across that
    // border fail for this reason. The rename inside locked stays on one disk and still gives the
    // system's own reason.
    const QString moveReason = disk ? QStringLiteral("items are moved only within one") : reason;
    // The operations run while this array is being built, in the order written, so the checks
    // below see the state after all five attempts.
    const std::pair<platform::Result<void>, QString> refusals[] = {
        {KVFileOperations::copyItem(at("a.py"), locked + QStringLiteral("/a.py")), reason},
        {KVFileOperations::moveItem(at("a.py"), locked + QStringLiteral("/a.py")), moveReason},
        {KVFileOperations::moveItem(locked + QStringLiteral("/kept.py"), at("kept.py")), moveReason},
        {KVFileOperations::moveItem(locked + QStringLiteral("/kept.py"),
                                    locked + QStringLiteral("/renamed.py")),
         reason},
        {KVFileOperations::newFolder(KVFileOperations::untitledFolderPath(locked)), reason},
    };
    for (const auto& [refused, why] : refusals) {
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, KVFileOperations::Failed);
        // Only the end is compared, which leaves the text in front of the system's reason open.
        EXPECT_TRUE(refused.error().failureReason.endsWith(why))
            << refused.error().failureReason.toStdString();
    }
    EXPECT_EQ(read(at("a.py")), QByteArray("a"));
    EXPECT_EQ(read(locked + QStringLiteral("/kept.py")), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(at("kept.py")));
    // The exact listing rules out a.py, renamed.py and a new untitled folder at once. Mode 0555
    // still allows reading and entering the folder, so it can be listed.
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("folder"), QStringLiteral("kept.py")}));
    // What is only read still copies.
    ASSERT_TRUE(KVFileOperations::copyItem(locked + QStringLiteral("/folder"), at("folder")));
    EXPECT_EQ(read(at("folder/inside.py")), QByteArray("inside"));
    // The temporary directory is deleted with the fixture, and removing entries from locked needs
    // write permission on it.
    if (!disk)
        ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(KVFileOperationsTest, ANewFolderTakesTheFirstFreeUntitledNameAndIsAPackage) {
    // Only works out a free path and creates nothing; the folder appears with the newFolder call
    // that follows.
    EXPECT_EQ(KVFileOperations::untitledFolderPath(dir.path()), at("Untitled Folder"));
    ASSERT_TRUE(KVFileOperations::newFolder(at("Untitled Folder")));
    // A link of the next name counts as taken, even one that leads nowhere.
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), at("Untitled Folder 1")));
    const QString third = KVFileOperations::untitledFolderPath(dir.path());
    EXPECT_EQ(third, at("Untitled Folder 2"));
    ASSERT_TRUE(KVFileOperations::newFolder(third));
    for (const QString& folder : {at("Untitled Folder"), third}) {
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/__init__.py")).isFile()) << folder.toStdString();
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/__init__.py")).size(), 0);
    }
    // A name that is already taken gives the general Failed here, not the FolderExists that a copy
    // or move reports.
    EXPECT_EQ(KVFileOperations::newFolder(third).error().code, KVFileOperations::Failed);

    // Refused are the empty name, a name with a slash, and the two names that stand for the folder
    // itself and its parent. Three dots are an ordinary name.
    for (const char* name : {"", "a/b", ".", ".."})
        EXPECT_FALSE(KVFileOperations::isValidFilename(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.py", "...", ".hidden", "with space"})
        EXPECT_TRUE(KVFileOperations::isValidFilename(QString::fromLatin1(name))) << name;
}

// A copy on a disk that fills as it goes fails whole: it names the system's reason and leaves
// no part of itself behind (a half-copied folder, a cut file), and the original is as it was.
TEST_F(KVFileOperationsTest, ACopyThatDoesNotFitLeavesNothingBehind) {
    korvane::testing::SmallDisk disk(at("disk"), 256 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.refusal().toStdString();
    write(at("disk/pkg/a.py"), "a = 1\n");
    write(at("disk/pkg/sub/big.py"), QByteArray(64 * 1024, 'x'));
    write(at("disk/pkg/z.py"), "z = 1\n");
    write(at("disk/one.py"), QByteArray(32 * 1024, 'y'));
    // The filler file takes up the room that is left. Cutting 8 * 1024 = 8192 bytes off it frees
    // far less than big.py (65536 bytes) or one.py (32768 bytes) needs, so both copies have room
    // to start and then run out.
    ASSERT_TRUE(disk.fill());
    // Room for a little, not for all of it.
    QFile::resize(at("disk/.fill"), QFileInfo(at("disk/.fill")).size() - 8 * 1024);

    for (const auto& [from, to] :
         {std::pair{"disk/pkg", "disk/pkg copy"}, std::pair{"disk/one.py", "disk/two.py"}}) {
        const platform::Result<void> copied = KVFileOperations::copyItem(at(from), at(to));
        ASSERT_FALSE(copied) << from;
        EXPECT_EQ(copied.error().code, KVFileOperations::Failed);
        EXPECT_TRUE(copied.error().failureReason.contains(QStringLiteral("No space left on device")))
            << copied.error().failureReason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(at(to))) << to;
    }
    EXPECT_EQ(read(at("disk/pkg/sub/big.py")), QByteArray(64 * 1024, 'x'));
    EXPECT_EQ(read(at("disk/one.py")), QByteArray(32 * 1024, 'y'));
    // Hidden entries are listed too, so a leftover under a dot name would show up beside the
    // expected .fill.
    EXPECT_EQ(QDir(at("disk")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral(".fill"), QStringLiteral("one.py"), QStringLiteral("pkg")}));
}

// A folder holding a named pipe copies without ever opening the pipe (which would wait for a
// writer): the copy has a pipe of its own. One holding a socket is refused, naming it and what
// it is, and nothing of the copy stays.
TEST_F(KVFileOperationsTest, SpecialFilesInACopiedFolderAreNeverOpened) {
    write(at("pkg/a.py"), "a");
    // The usual umask of 022 takes nothing from 0640, so the same bits can be expected on the
    // copied pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pkg/pipe")).constData(), 0640), 0);
    ASSERT_TRUE(KVFileOperations::copyItem(at("pkg"), at("copy")));
    struct stat info {};
    // lstat describes the entry itself without opening it, so the test cannot hang on the pipe
    // either.
    ASSERT_EQ(::lstat(QFile::encodeName(at("copy/pipe")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, mode_t(0640));
    EXPECT_EQ(read(at("copy/a.py")), QByteArray("a"));

    QLocalServer server;
    // Listening on an absolute path creates the socket file there. The server has to live until
    // the copy has been tried, because closing it removes the file.
    ASSERT_TRUE(server.listen(at("pkg/sock")));
    const platform::Result<void> refused = KVFileOperations::copyItem(at("pkg"), at("again"));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().failureReason.contains(at("pkg/sock")));
    EXPECT_TRUE(refused.error().failureReason.contains(QStringLiteral("it is a socket, not a regular file")))
        << refused.error().failureReason.toStdString();
    // Whatever was copied before the socket was met, such as a.py or the pipe, must be gone as
    // well.
    EXPECT_FALSE(QFileInfo::exists(at("again")));
}

// On a full disk the Trash takes the item but cannot write its record of where it came from,
// without which it could never be put back: the item stays in its place, and the failure says
// why. With room the item goes to the Trash with its record.
TEST_F(KVFileOperationsTest, AnItemTheTrashCannotRecordStaysInItsPlace) {
    korvane::testing::SmallDisk disk(at("disk"), 256 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.refusal().toStdString();
    // Both files are written before the disk is filled; afterwards there would be no room for
    // b.py.
    write(at("disk/project/a.py"), "a = 1\n");
    write(at("disk/project/b.py"), "b = 1\n");
    ASSERT_TRUE(disk.fill());
    const platform::Result<void> trashed = KVMoveItemToTrash(at("disk/project/a.py"));
    ASSERT_FALSE(trashed);
    EXPECT_TRUE(trashed.error().failureReason.contains(QStringLiteral("No space left on device")))
        << trashed.error().failureReason.toStdString();
    EXPECT_EQ(read(at("disk/project/a.py")), QByteArray("a = 1\n"));

    disk.free();
    ASSERT_TRUE(KVMoveItemToTrash(at("disk/project/b.py")));
    EXPECT_FALSE(QFileInfo::exists(at("disk/project/b.py")));
    // Following the FreeDesktop trash layout, an item on a separately mounted disk goes to a
    // folder at the top of that disk, named after the user's id, with the item under files and its
    // record under info.
    const QString trash = at("disk/.Trash-%1").arg(::getuid());
    EXPECT_EQ(read(trash + QStringLiteral("/files/b.py")), QByteArray("b = 1\n"));
    EXPECT_TRUE(read(trash + QStringLiteral("/info/b.py.trashinfo")).contains("Path="));
    // The failed attempt on a.py must not leave a second copy in the Trash.
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/files/a.py")));
}
