// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemItem.h"

#include "model/settings/KVUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Checks which entries a folder item lists and in what order, how items are shared through a
// cache, and when the disk is read again. The cache and the exclude pattern outlive a single test,
// so the fixture resets them before building the same small tree in a new directory. The tests
// fetch items by full path, ask them for children or descendants, and change the disk or the
// pattern in between to see what a reload picks up. This helper leaves an empty file, creating its
// parent folders first.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Sorts the names, so tests using it check which entries are listed and not their order, which has
// a test of its own.
QStringList names(const KVFilesystemItemList& items) {
    QStringList result;
    for (const KVFilesystemItemRef& item : items)
        result.append(item->relativePath());
    result.sort();
    return result;
}

class KVFilesystemItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this, an item cached by an earlier test could be handed out in place of a new
        // one.
        KVFilesystemItem::clearCache();
        KVUserDefaults::instance().setExcludeFilePatternString(QString());
        // The tree holds a dot folder and a dot file, so both kinds are shown to be left out of
        // listings.
        touch(dir.filePath(QStringLiteral(".git/config")));
        touch(dir.filePath(QStringLiteral(".settings")));
        touch(dir.filePath(QStringLiteral("main.py")));
        touch(dir.filePath(QStringLiteral("main.pyc")));
        touch(dir.filePath(QStringLiteral("pkg/mod.py")));
        QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    }
    // Clears the pattern again, so that tests of other fixtures in the same process do not inherit
    // it.
    void TearDown() override { KVUserDefaults::instance().setExcludeFilePatternString(QString()); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(KVFilesystemItemTest, ListingLeavesOutDotEntriesAndExcludedNames) {
    KVFilesystemItemRef root = KVFilesystemItem::itemWithFullPath(dir.path());
    EXPECT_EQ(names(root->children()), (QStringList{QStringLiteral("empty"), QStringLiteral("main.py"),
                                                    QStringLiteral("main.pyc"), QStringLiteral("pkg")}));

    // The pattern is a comma-separated list in which a space after the comma does not count.
    // "*.pyc" takes out main.pyc, and "empty" takes out the folder, so folders are matched as well
    // as files.
    KVUserDefaults::instance().setExcludeFilePatternString(QStringLiteral("*.pyc, empty"));
    // The children were already read above, so the new pattern is applied by reading them again.
    root->reloadChildren();
    EXPECT_EQ(names(root->children()), (QStringList{QStringLiteral("main.py"), QStringLiteral("pkg")}));
}

// A name that is not valid UTF-8 is listed (its bad bytes shown as replacement characters), once;
// the writer's leftover temporary files, dot-entries, are not.
TEST_F(KVFilesystemItemTest, ANameThatIsNotValidUtf8IsListedAndLeftoverTemporaryFilesAreNot) {
    // The hex escape ends at the dot, so the first name is the letter a, the single byte 0xff and
    // ".py". The third has a bad byte too but starts with a dot, and is left out for that.
    const QByteArrayList made{QByteArray("a\xff.py"), QByteArray(".main.py.0123abcd.tmp"),
                              QByteArray(".\xfe.py")};
    for (const QByteArray& name : made) {
        // The files are made with the system call on raw bytes, because a QString path could not
        // carry these bytes unchanged.
        const int fd =
            ::open((QFile::encodeName(dir.path()) + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    KVFilesystemItemRef root = KVFilesystemItem::itemWithFullPath(dir.path());
    EXPECT_EQ(names(root->children()),
              (QStringList{QStringLiteral("a\uFFFD.py"), QStringLiteral("empty"), QStringLiteral("main.py"),
                           QStringLiteral("main.pyc"), QStringLiteral("pkg")}));
    // Names the temporary folder's removal cannot reach, its bytes not being UTF-8.
    for (const QByteArray& name : made)
        ::unlink((QFile::encodeName(dir.path()) + '/' + name).constData());
}

// Rows come in a stable order: folders first, then names without regard to case.
TEST_F(KVFilesystemItemTest, ChildrenComeFoldersFirstThenByNameIgnoringCase) {
    touch(dir.filePath(QStringLiteral("b.py")));
    touch(dir.filePath(QStringLiteral("A.py")));
    touch(dir.filePath(QStringLiteral("README")));
    QDir().mkpath(dir.filePath(QStringLiteral("Zoo")));
    QDir().mkpath(dir.filePath(QStringLiteral("alpha")));
    KVFilesystemItemRef root = KVFilesystemItem::itemWithFullPath(dir.path());
    QStringList listed;
    // Goes through the children directly, since names() would sort them and hide the order under
    // test.
    for (const KVFilesystemItemRef& item : root->children())
        listed.append(item->relativePath());
    // Comparing by character code would put Zoo before alpha and README before b.py, as capitals
    // come before small letters there. main.py precedes main.pyc because it is the beginning of
    // the longer name.
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("alpha"), QStringLiteral("empty"), QStringLiteral("pkg"),
                           QStringLiteral("Zoo"), QStringLiteral("A.py"), QStringLiteral("b.py"),
                           QStringLiteral("main.py"), QStringLiteral("main.pyc"), QStringLiteral("README")}));
}

TEST_F(KVFilesystemItemTest, FoldersEmptyOrNotAreExpandableAndFilesAreLeaves) {
    KVFilesystemItemRef empty = KVFilesystemItem::itemWithFullPath(dir.filePath(QStringLiteral("empty")));
    EXPECT_FALSE(empty->isLeaf());
    // Zero children and -1 mean different things: an empty folder can still be expanded, while -1
    // marks a file or a path that does not exist.
    EXPECT_EQ(empty->numberOfChildren(), 0);
    KVFilesystemItemRef file = KVFilesystemItem::itemWithFullPath(dir.filePath(QStringLiteral("main.py")));
    EXPECT_TRUE(file->isLeaf());
    EXPECT_EQ(file->numberOfChildren(), -1);
    EXPECT_EQ(KVFilesystemItem::itemWithFullPath(dir.filePath(QStringLiteral("missing")))->numberOfChildren(),
              -1);
}

TEST_F(KVFilesystemItemTest, TheCacheGivesOneItemPerPathExceptForTheProjectSettingsPage) {
    const QString path = dir.filePath(QStringLiteral("main.py"));
    KVFilesystemItemRef first = KVFilesystemItem::itemWithFullPath(path);
    // Compares the references, so this asks for the very same item and not just an equal one.
    EXPECT_EQ(first, KVFilesystemItem::itemWithFullPath(path));
    // Listing hands out the cached items too.
    KVFilesystemItemRef root = KVFilesystemItem::itemWithFullPath(dir.path());
    EXPECT_TRUE(root->children().contains(first));
    KVFilesystemItem::clearCache();
    KVFilesystemItemRef second = KVFilesystemItem::itemWithFullPath(path);
    EXPECT_NE(first, second);
    // Two items for one path are equal by value even after the cache has been cleared between
    // them.
    EXPECT_TRUE(*first == *second);
    EXPECT_EQ(first->fullPath(), path); // still valid

    // This path gives a new item on each call, and its relative path is the whole string rather
    // than a last component.
    KVFilesystemItemRef page = KVFilesystemItem::itemWithFullPath(KVFilesystemItem::ProjectSettingsPath);
    EXPECT_NE(page, KVFilesystemItem::itemWithFullPath(KVFilesystemItem::ProjectSettingsPath));
    EXPECT_EQ(page->relativePath(), KVFilesystemItem::ProjectSettingsPath);
    EXPECT_TRUE(page->isLeaf());
    EXPECT_EQ(KVFilesystemItem::itemWithFullPath(QStringLiteral("~/x"))->fullPath(),
              QDir::homePath() + QStringLiteral("/x"));
}

TEST_F(KVFilesystemItemTest, DescendantsAreFoundByWholeNamesBelowTheItem) {
    const QString base = dir.path();
    KVFilesystemItemRef root = KVFilesystemItem::itemWithFullPath(base);
    const struct {
        QString path;
        QString expected; // empty: none
    } cases[] = {
        {base, base},
        {base + QStringLiteral("/pkg/mod.py"), base + QStringLiteral("/pkg/mod.py")},
        {base + QStringLiteral("/pkg"), base + QStringLiteral("/pkg")},
        {base + QStringLiteral("/"), QString()},     // the only piece is empty
        {base + QStringLiteral("x/pkg"), QString()}, // prefix passes, no child "x…"
        {base + QStringLiteral("/pkg/none.py"), QString()},
        {QStringLiteral("/elsewhere"), QString()},
        {base + QStringLiteral("/.git/config"), QString()}, // not listed
    };
    // A path that matches only part of the way gives nothing: for pkg/none.py the folder pkg is
    // found, but it is not returned in place of the missing file.
    for (const auto& c : cases) {
        KVFilesystemItemRef found = root->descendantAtFullPath(c.path);
        if (c.expected.isEmpty())
            EXPECT_EQ(found, nullptr) << c.path.toStdString();
        else {
            ASSERT_NE(found, nullptr) << c.path.toStdString();
            EXPECT_EQ(found->fullPath(), c.expected);
            // The search returns the cached item, so its result can be compared by reference with
            // one fetched by path.
            EXPECT_EQ(found, KVFilesystemItem::itemWithFullPath(c.expected));
        }
    }
}

TEST_F(KVFilesystemItemTest, ArchivedItemsComeBackAsFreeStandingItemsWithTheirPaths) {
    KVFilesystemItemList items{KVFilesystemItem::itemWithFullPath(dir.filePath(QStringLiteral("main.py"))),
                               KVFilesystemItem::itemWithFullPath(dir.filePath(QStringLiteral("pkg")))};
    const QByteArray data = KVFilesystemItem::archiveItems(items);
    const KVFilesystemItemList back = KVFilesystemItem::unarchiveItems(data);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0]->fullPath(), items[0]->fullPath());
    EXPECT_EQ(back[1]->relativePath(), QStringLiteral("pkg"));
    // Unarchiving makes new items even though the cache still holds one for the same path, so they
    // must be compared by path and not by reference.
    EXPECT_NE(back[0], items[0]);
    // Data that cannot be read as an archive gives an empty list.
    EXPECT_TRUE(KVFilesystemItem::unarchiveItems("not a property list").isEmpty());
    EXPECT_EQ(KVFilesystemItem::pasteboardType(), QStringLiteral("KVFilesystemItem"));
}

TEST_F(KVFilesystemItemTest, ReloadReadsTheDiskAgainButKeepsIdentities) {
    KVFilesystemItemRef root = KVFilesystemItem::itemWithFullPath(dir.path());
    KVFilesystemItemRef pkg = root->descendantAtFullPath(dir.filePath(QStringLiteral("pkg")));
    ASSERT_NE(pkg, nullptr);
    // This first count reads the folder, and the number 1 is then kept while new.py is added on
    // disk.
    EXPECT_EQ(pkg->numberOfChildren(), 1);
    touch(dir.filePath(QStringLiteral("pkg/new.py")));
    EXPECT_EQ(pkg->numberOfChildren(), 1); // kept until reloaded
    // Reloading the root reaches folders below it that were already read: pkg goes from 1 to 2
    // children without being reloaded itself.
    root->reloadChildren();
    EXPECT_EQ(pkg->numberOfChildren(), 2);
    // References held from before a reload stay the ones in the tree.
    EXPECT_EQ(root->descendantAtFullPath(dir.filePath(QStringLiteral("pkg"))), pkg);
}
