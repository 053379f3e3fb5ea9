// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "tests/platform/documents/TestDocument.h"

#include <QCoreApplication>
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

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets settings of its own.
class DocumentControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SettingsStore::exchangeInstance(
            std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.plist"))));
    }
    void TearDown() override { SettingsStore::exchangeInstance(std::move(m_previous)); }

    QString file(const QString& name, const QByteArray& contents = "text") {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, contents);
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_previous;
};

void endTurn() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(DocumentControllerTest, OpeningTheSamePathTwiceGivesOneDocument) {
    TextDocumentController controller;
    const QString path = file(QStringLiteral("Demo/Demo.korvane"), "hello");
    const Result<Document*> first = controller.openDocumentWithContentsOfPath(path, false);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(static_cast<TextDocument*>(first.value())->text, QStringLiteral("hello"));
    const QString sameByAnotherWay = m_dir.filePath(QStringLiteral("Demo/../Demo/./Demo.korvane"));
    const QString link = m_dir.filePath(QStringLiteral("link.korvane"));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& again : {path, sameByAnotherWay, link}) {
        bool wasOpen = false;
        Document* opened = nullptr;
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
    controller.setMaximumRecentDocumentCount(3);
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << file(QStringLiteral("p%1.korvane").arg(i));
    for (const QString& path : paths)
        ASSERT_TRUE(controller.openDocumentWithContentsOfPath(path, false).ok());
    EXPECT_EQ(controller.recentDocumentPaths(), (QStringList{paths[4], paths[3], paths[2]}));
    controller.noteNewRecentDocumentPath(paths[2]); // moves to the front, no duplicate
    EXPECT_EQ(controller.recentDocumentPaths(), (QStringList{paths[2], paths[4], paths[3]}));
    EXPECT_TRUE(SettingsStore::instance().contains(DocumentController::RecentDocumentsKey));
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
    EXPECT_EQ(controller.frontDocument(), second);
    EXPECT_EQ(first->windowControllers().size(), 1);
}

TEST_F(DocumentControllerTest, ReviewBeforeQuitAsksAboutEachEditedDocument) {
    TextDocumentController controller;
    auto* saved = static_cast<TextDocument*>(
        controller.openDocumentWithContentsOfPath(file(QStringLiteral("a.txt"), "a"), false).value());
    auto* dropped = static_cast<TextDocument*>(
        controller.openDocumentWithContentsOfPath(file(QStringLiteral("b.txt"), "b"), false).value());
    auto* clean = static_cast<TextDocument*>(
        controller.openDocumentWithContentsOfPath(file(QStringLiteral("c.txt"), "c"), false).value());
    Q_UNUSED(clean);
    saved->setText(QStringLiteral("a2"));
    dropped->setText(QStringLiteral("b2"));
    endTurn();

    {
        ScopedRecordingPresenter recording;
        recording->answers = {AlertThirdButtonReturn}; // Cancel at the first question
        EXPECT_FALSE(controller.reviewUnsavedDocumentsBeforeQuit());
        EXPECT_EQ(recording->alerts.size(), 1u);
    }
    {
        ScopedRecordingPresenter recording;
        // Documents are asked front first: b (Don't Save), then a (Save).
        recording->answers = {AlertSecondButtonReturn, AlertFirstButtonReturn};
        EXPECT_TRUE(controller.reviewUnsavedDocumentsBeforeQuit());
        ASSERT_EQ(recording->alerts.size(), 2u);
        EXPECT_TRUE(recording->alerts[0].alert.messageText.contains(QStringLiteral("b.txt")));
        EXPECT_TRUE(recording->alerts[1].alert.messageText.contains(QStringLiteral("a.txt")));
        EXPECT_EQ(recording->alerts[0].alert.buttons.size(), 3u);
    }
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("a.txt"))), QByteArray("a2"));
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("b.txt"))), QByteArray("b"));

    // An untitled document asks where; cancelling the save panel cancels the quit.
    auto* untitled = static_cast<TextDocument*>(controller.openUntitledDocument(false));
    untitled->setText(QStringLiteral("draft"));
    endTurn();
    dropped->updateChangeCount(Document::ChangeCleared);
    {
        ScopedRecordingPresenter recording;
        EXPECT_FALSE(controller.reviewUnsavedDocumentsBeforeQuit()); // Save, then no path
        recording->savePaths = {m_dir.filePath(QStringLiteral("draft.txt"))};
        EXPECT_TRUE(controller.reviewUnsavedDocumentsBeforeQuit());
    }
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("draft.txt"))), QByteArray("draft"));
}

TEST_F(DocumentControllerTest, DocumentsOpenAtQuitReopenAtTheNextLaunch) {
    QStringList paths{file(QStringLiteral("one.korvane")), file(QStringLiteral("two.korvane"))};
    {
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
    SettingsStore::instance().setValue(DocumentController::DocumentsOpenAtQuitKey, QStringList{fifo, folder});
    TextDocumentController third;
    EXPECT_EQ(third.reopenDocumentsOpenAtLastQuit(), 0);
    EXPECT_TRUE(third.documents().isEmpty());
}

TEST_F(DocumentControllerTest, ClosingTheLastWindowForgetsTheDocument) {
    TextDocumentController controller;
    Document* doc = controller.openDocumentWithContentsOfPath(file(QStringLiteral("x.txt")), true).value();
    QPointer<Document> guard(doc);
    ASSERT_EQ(doc->windowControllers().size(), 1);
    EXPECT_TRUE(doc->windowControllers().first()->window()->isVisible());
    doc->windowControllers().first()->window()->close();
    EXPECT_TRUE(controller.documents().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
}
