// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/SettingsStore.h"
#include "tests/platform/documents/TestDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
using platform::testing::TextDocument;
using platform::testing::TextDocumentController;

namespace {

// Checks how a document controller opens, shares, numbers, remembers and forgets documents. The
// fixture puts a settings store kept in a temporary folder in place of the shared one before a
// test and restores the earlier store afterwards, so lists of recent or reopened documents do not
// pass between tests. Tests make their files with file(), open them through a controller, and
// compare its document list and its stored lists with what they expect. The quit test hands state
// from one controller to the next through that store alone.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Each test gets settings of its own.
class DocumentControllerTest : public ::testing::Test {
protected:
    // The store that was in use is kept in m_previous, as TearDown has to hand it back.
    void SetUp() override {
        m_previous = SettingsStore::exchangeInstance(
            std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.plist"))));
    }
    // The test's own store comes back as the unused result and is destroyed here, while m_dir
    // still exists.
    void TearDown() override { SettingsStore::exchangeInstance(std::move(m_previous)); }

    // Parent folders are made first because opening a file for writing does not create them. The
    // path is returned even if the write fails: the assertion in writeFile leaves only that
    // helper.
    QString file(const QString& name, const QByteArray& contents = "text") {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, contents);
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_previous;
};

} // namespace

TEST_F(DocumentControllerTest, OpeningTheSamePathTwiceGivesOneDocument) {
    TextDocumentController controller;
    const QString path = file(QStringLiteral("Demo/Demo.korvane"), "hello");
    const Result<Document*> first = controller.openDocumentWithContentsOfPath(path, false);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(static_cast<TextDocument*>(first.value())->text, QStringLiteral("hello"));
    // The detour and the link both lead to Demo/Demo.korvane, so comparing paths as plain text
    // would not find the open document.
    const QString sameByAnotherWay = m_dir.filePath(QStringLiteral("Demo/../Demo/./Demo.korvane"));
    const QString link = m_dir.filePath(QStringLiteral("link.korvane"));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& again : {path, sameByAnotherWay, link}) {
        bool wasOpen = false;
        Document* opened = nullptr;
        // The completion has to run before the call returns, as the locals it fills are checked
        // right after.
        controller.openDocumentWithContentsOfPath(again, false, [&](Document* d, bool already, const Error*) {
            opened = d;
            wasOpen = already;
        });
        EXPECT_EQ(opened, first.value()) << qPrintable(again);
        EXPECT_TRUE(wasOpen) << qPrintable(again);
    }
    EXPECT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documentForPath(link), first.value());
}

TEST_F(DocumentControllerTest, AFileThatCannotBeReadOpensNothing) {
    TextDocumentController controller;
    // This file exists and its contents are what must be refused; the next path names no file.
    // Neither may leave a document or a recent entry behind.
    const Result<Document*> bad =
        controller.openDocumentWithContentsOfPath(file(QStringLiteral("bad.korvane"), "BAD"), false);
    EXPECT_FALSE(bad.ok());
    const Result<Document*> missing =
        controller.openDocumentWithContentsOfPath(m_dir.filePath(QStringLiteral("none")), false);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(controller.recentDocumentPaths().isEmpty());
}

TEST_F(DocumentControllerTest, RecentDocumentsAreMostRecentFirstAndBounded) {
    TextDocumentController controller;
    const int most = DocumentController::MaximumRecentDocumentCount;
    QStringList paths;
    // Two files more than the limit, so the two oldest must drop out. With a limit of 10, p0 to
    // p11 are opened and p11 down to p2 remain. The limit must be at least 4 for paths[5] below to
    // exist.
    for (int i = 0; i < most + 2; ++i)
        paths << file(QStringLiteral("p%1.korvane").arg(i));
    for (const QString& path : paths)
        ASSERT_TRUE(controller.openDocumentWithContentsOfPath(path, false).ok());
    QStringList newestFirst(paths.crbegin(), paths.crend());
    EXPECT_EQ(controller.recentDocumentPaths(), newestFirst.mid(0, most));
    controller.noteNewRecentDocumentPath(paths[5]); // moves to the front, no duplicate
    // The expected list is changed the same way: with a limit of 10 it becomes p5, p11 to p6, then
    // p4 to p2.
    newestFirst.removeAll(paths[5]);
    newestFirst.prepend(paths[5]);
    EXPECT_EQ(controller.recentDocumentPaths(), newestFirst.mid(0, most));
    EXPECT_TRUE(SettingsStore::instance().contains(DocumentController::RecentDocumentsKey));
    // The second store reads the file, so pending changes must be written out first.
    SettingsStore::instance().flush();
    SettingsStore reread(SettingsStore::instance().filePath());
    EXPECT_EQ(reread.value(DocumentController::RecentDocumentsKey).toStringList(),
              controller.recentDocumentPaths());
    controller.clearRecentDocuments();
    EXPECT_TRUE(controller.recentDocumentPaths().isEmpty());
}

TEST_F(DocumentControllerTest, UntitledDocumentsAreNumbered) {
    TextDocumentController controller;
    Document* first = controller.openUntitledDocument(false);
    Document* second = controller.openUntitledDocument(false);
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    // The newest document is in front even though no window was shown.
    EXPECT_EQ(controller.frontDocument(), second);
    EXPECT_EQ(first->windowControllers().size(), 1);
}

TEST_F(DocumentControllerTest, DocumentsOpenAtQuitReopenAtTheNextLaunch) {
    QStringList paths{file(QStringLiteral("one.korvane")), file(QStringLiteral("two.korvane"))};
    {
        // The inner scope destroys this controller, as quitting would, so only the settings carry
        // the list to the next one.
        TextDocumentController controller;
        for (const QString& path : paths)
            ASSERT_TRUE(controller.openDocumentWithContentsOfPath(path, false).ok());
        controller.openUntitledDocument(false); // has no file: not remembered
        controller.rememberDocumentsOpenAtQuit();
    }
    TextDocumentController next;
    EXPECT_TRUE(next.documentsToReopen().isEmpty()); // only when windows are kept at quit
    SettingsStore::instance().setValue(DocumentController::QuitAlwaysKeepsWindowsKey, true);
    EXPECT_EQ(next.documentsToReopen(), paths);
    // A remembered file that has gone is passed over, and the result counts only the documents
    // really opened.
    QFile::remove(paths[0]);
    EXPECT_EQ(next.reopenDocumentsOpenAtLastQuit(), 1);
    ASSERT_EQ(next.documents().size(), 1);
    EXPECT_EQ(next.frontDocument()->filePath(), paths[1]);

    // Only regular files are opened: a FIFO or a folder in the list would block start-up, or
    // fail, instead of being passed over.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.korvane"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_dir.filePath(QStringLiteral("folder.korvane"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Both names end in .korvane, so the kind of file has to decide, not its name.
    SettingsStore::instance().setValue(DocumentController::DocumentsOpenAtQuitKey, QStringList{fifo, folder});
    TextDocumentController third;
    EXPECT_EQ(third.reopenDocumentsOpenAtLastQuit(), 0);
    EXPECT_TRUE(third.documents().isEmpty());
}

TEST_F(DocumentControllerTest, ClosingTheLastWindowForgetsTheDocument) {
    TextDocumentController controller;
    Document* doc = controller.openDocumentWithContentsOfPath(file(QStringLiteral("x.txt")), true).value();
    // The guard turns null when the document is destroyed. The document leaves the controller's
    // list at once, but its deletion may need further turns of the event loop, hence the wait at
    // the end.
    QPointer<Document> guard(doc);
    ASSERT_EQ(doc->windowControllers().size(), 1);
    EXPECT_TRUE(doc->windowControllers().first()->window()->isVisible());
    doc->windowControllers().first()->window()->close();
    EXPECT_TRUE(controller.documents().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
}
