// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/ExtendedAttributes.h"
#include "platform/Presenter.h"
#include "tests/platform/documents/TestDocument.h"
#include "tests/platform/support/ReadOnlyFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace platform;
using platform::testing::TextDocument;

namespace {

// Exercises documents and window controllers directly, without a document controller. Tests edit
// through setText, usually call endTurn so that pending events are handled before the edited state
// is read, and then save, move, revert or close. File tests work in a temporary folder and compare
// the bytes on disk as well as the document's state, because a failed operation must leave both as
// they were. The save helper turns the completion callback into a plain result, which works only
// because saving finishes before the call returns.
void endTurn() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with contents that are not empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held; the data is flushed when the QFile closes at the end of the
// function.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Without a path the document's own file is used, and for an untitled document that is empty too.
// The optional tells a completion that never ran from one that reported a failure; the default
// result at the end only lets the caller go on after the failed check.
Result<void> save(Document& doc, const QString& path = QString()) {
    std::optional<Result<void>> outcome;
    doc.saveToPath(path.isEmpty() ? doc.filePath() : path, doc.fileType(), Document::SaveOperationSave,
                   [&](const Result<void>& result) { outcome = result; });
    EXPECT_TRUE(outcome.has_value()); // the completion runs before the call returns
    return outcome.value_or(Result<void>());
}

} // namespace

TEST(Document, ChangeCountFollowsEditsUndoRedoAndSave) {
    QTemporaryDir dir;
    TextDocument doc;
    EXPECT_FALSE(doc.isDocumentEdited());
    doc.setText(QStringLiteral("one"));
    endTurn();
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(doc.changeCount(), 1);
    doc.undoManager()->undo();
    EXPECT_FALSE(doc.isDocumentEdited());
    doc.undoManager()->redo();
    EXPECT_EQ(doc.changeCount(), 1);

    // Saving makes the current state the unedited one, so from here undo leads away from it and
    // redo leads back.
    ASSERT_TRUE(save(doc, dir.filePath(QStringLiteral("a.txt"))).ok());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(doc.filePath(), dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(readFile(doc.filePath()), QByteArray("one"));
    doc.undoManager()->undo(); // back past the saved state: edited again
    EXPECT_TRUE(doc.isDocumentEdited());
    doc.undoManager()->redo();
    EXPECT_FALSE(doc.isDocumentEdited());

    // Clearing resets the count instead of taking one off: two changes and one clear give 0, not
    // 1.
    doc.updateChangeCount(Document::ChangeDone);
    doc.updateChangeCount(Document::ChangeDone);
    doc.updateChangeCount(Document::ChangeCleared);
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST(Document, AFailedSaveKeepsTheOldFileAndTheEditedState) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("project"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Demo.txt");
    writeFile(path, "the old contents\n");
    TextDocument doc;
    // Reading also gives the document its file path, which save(doc) below depends on.
    ASSERT_TRUE(doc.readFromFile(path, QString()).ok());
    doc.setText(QStringLiteral("new contents"));
    endTurn();

    Result<void> saved;
    {
        // The lock covers only this save, so the later failure comes from failWrite and not from
        // the folder.
        platform::testing::ReadOnlyFolder lock(folder);
        // Permission bits do not stop root, for example, and the save would then succeed.
        if (!lock.isEffective())
            GTEST_SKIP() << "cannot make a folder read-only here";
        saved = save(doc);
    }
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().failureReason.contains(QStringLiteral("Demo.txt")))
        << qPrintable(saved.error().failureReason);
    EXPECT_EQ(readFile(path), QByteArray("the old contents\n"));
    EXPECT_TRUE(doc.isDocumentEdited());
    // Hidden files are listed too, so a temporary file left by the failed save would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Demo.txt")});

    // A document that cannot produce its data fails the same way.
    doc.failWrite = true;
    EXPECT_FALSE(save(doc).ok());
    EXPECT_EQ(readFile(path), QByteArray("the old contents\n"));
}

TEST(Document, ASaveTheDiskTakesOnlyPartOfKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Demo.txt"));
    // The old 1000 bytes fit under the 4096-byte limit set below and the new 10000 do not, so the
    // write fails part way.
    const QByteArray old(1000, 'o');
    writeFile(path, old);
    TextDocument doc;
    ASSERT_TRUE(doc.readFromFile(path, QString()).ok());
    doc.setText(QString(10000, QLatin1Char('n')));
    endTurn();

    // Files may grow no larger than 4 KiB while saving, as on a nearly full disk.
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying keeps the hard limit as it is. Only the soft limit is lowered, so it can be raised
    // again without privileges.
    struct rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Result<void> saved = save(doc);
    // The limit holds for the whole process, so it is lifted before the checks, and before the
    // signal gets its old handling back.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(readFile(path), old);
    EXPECT_TRUE(doc.isDocumentEdited());
}

TEST(Document, SavingKeepsTheTextEncodingAttribute) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.py"));
    writeFile(path, "x = 1\n");
    // The attribute belongs to the file on disk, not to its contents, so a save that puts a new
    // file in place of the old one has to carry it over.
    if (!writeExtendedAttribute(path, TextEncodingAttributeName, "iso-8859-1;513").ok())
        GTEST_SKIP() << "no user attributes on this file system";
    TextDocument doc;
    ASSERT_TRUE(doc.readFromFile(path, QString()).ok());
    doc.setText(QStringLiteral("x = 2\n"));
    ASSERT_TRUE(save(doc).ok());
    EXPECT_EQ(readFile(path), QByteArray("x = 2\n"));
    const Result<QByteArray> attribute = readExtendedAttribute(path, TextEncodingAttributeName);
    ASSERT_TRUE(attribute.ok());
    EXPECT_EQ(attribute.value(), QByteArray("iso-8859-1;513"));
}

TEST(Document, DisplayNamesAreAlwaysText) {
    TextDocument doc;
    EXPECT_EQ(doc.displayName(), QStringLiteral("Untitled"));
    doc.setUntitledName(QStringLiteral("Untitled 3"));
    EXPECT_EQ(doc.displayName(), QStringLiteral("Untitled 3"));
    // No such file is needed: the name is the last part of the path, extension included, and it
    // takes over from the untitled name.
    doc.setFilePath(QStringLiteral("/projects/My Project.korvane"));
    EXPECT_EQ(doc.displayName(), QStringLiteral("My Project.korvane"));
}

TEST(Document, MovingAnUntitledDocumentSavesItThere) {
    QTemporaryDir dir;
    TextDocument doc;
    doc.setText(QStringLiteral("draft"));
    endTurn();
    EXPECT_FALSE(save(doc).ok()); // nowhere to save yet
    std::optional<bool> moved;
    const QString path = dir.filePath(QStringLiteral("Demo/Demo.korvane"));
    QDir().mkpath(dir.filePath(QStringLiteral("Demo")));
    // With no file to move, this acts as a first save: it writes the text, sets the path and
    // clears the edited state.
    doc.moveToPath(path, [&](const Result<void>& r) { moved = r.ok(); });
    ASSERT_TRUE(moved.value_or(false));
    EXPECT_EQ(doc.filePath(), path);
    EXPECT_EQ(readFile(path), QByteArray("draft"));
    EXPECT_FALSE(doc.isDocumentEdited());

    // A saved document moves its file and never overwrites another.
    const QString other = dir.filePath(QStringLiteral("other.korvane"));
    writeFile(other, "keep me");
    // moved is still true from the first move, so false here shows that the completion ran again.
    // The next move turns it back to true in the same way.
    doc.moveToPath(other, [&](const Result<void>& r) { moved = r.ok(); });
    EXPECT_FALSE(*moved);
    EXPECT_EQ(readFile(other), QByteArray("keep me"));
    const QString renamed = dir.filePath(QStringLiteral("renamed.korvane"));
    doc.moveToPath(renamed, [&](const Result<void>& r) { moved = r.ok(); });
    EXPECT_TRUE(*moved);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(renamed), QByteArray("draft"));
}

TEST(Document, RevertReadsTheFileAgainAndRefusesBadData) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, "saved");
    TextDocument doc;
    ASSERT_TRUE(doc.readFromFile(path, QString()).ok());
    doc.setText(QStringLiteral("changed"));
    endTurn();
    ASSERT_TRUE(doc.revertToContentsOfFile(path, QString()).ok());
    EXPECT_EQ(doc.text, QStringLiteral("saved"));
    EXPECT_FALSE(doc.isDocumentEdited());
    // The undo steps belong to the text that was thrown away, so reverting drops them.
    EXPECT_FALSE(doc.undoManager()->canUndo());

    writeFile(path, "BAD data");
    doc.setText(QStringLiteral("mine"));
    EXPECT_FALSE(doc.revertToContentsOfFile(path, QString()).ok());
    // A failed read must not take over the path it was given; the document stays with its old
    // file.
    EXPECT_FALSE(doc.readFromFile(dir.filePath(QStringLiteral("missing.txt")), QString()).ok());
    EXPECT_EQ(doc.filePath(), path);
}

TEST(Document, WindowControllersLoadCloseAndCloseTheirDocument) {
    auto* doc = new TextDocument;
    QPointer<TextDocument> guard(doc);
    bool closed = false;
    QObject::connect(doc, &Document::documentClosed, doc, [&] { closed = true; });
    doc->makeWindowControllers();
    ASSERT_EQ(doc->windowControllers().size(), 1);
    WindowController* controller = doc->windowControllers().first();
    // The window is made on the first call of window(), not together with its controller.
    EXPECT_FALSE(controller->isWindowLoaded());
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(doc->windowsLoaded, 1);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Untitled")));

    doc->setText(QStringLiteral("edited"));
    endTurn();
    EXPECT_TRUE(window->isWindowModified());

    // Closing an edited document's window asks; Cancel keeps it open.
    {
        ScopedRecordingPresenter recording;
        // The answer is set before closing, because close() asks and needs the reply before it
        // returns.
        recording->answers = {AlertThirdButtonReturn};
        controller->showWindow();
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(closed);
        // Exactly one question for one attempt to close.
        ASSERT_EQ(recording->alerts.size(), 1u);
        EXPECT_TRUE(recording->alerts[0].alert.messageText.contains(QStringLiteral("Untitled")));
        recording->answers = {AlertSecondButtonReturn}; // Don't Save
        EXPECT_TRUE(window->close());
    }
    EXPECT_TRUE(closed);
    // The test created the document and no controller looks after it, so it is deleted here.
    delete doc;
}

TEST(Document, FullScreenChangesReachTheWindowController) {
    // Notes the order of the hooks, so a missing, repeated or swapped call changes the list.
    class Recorder : public WindowController {
    public:
        QStringList calls;

    protected:
        void windowWillEnterFullScreen() override { calls << QStringLiteral("willEnter"); }
        void windowDidEnterFullScreen() override { calls << QStringLiteral("didEnter"); }
        void windowWillExitFullScreen() override { calls << QStringLiteral("willExit"); }
        void windowDidExitFullScreen() override { calls << QStringLiteral("didExit"); }
    };
    Recorder controller;
    controller.showWindow();
    controller.toggleFullScreen();
    EXPECT_TRUE(controller.isFullScreen());
    controller.toggleFullScreen();
    EXPECT_FALSE(controller.isFullScreen());
    // This goes past toggleFullScreen(), so the hooks have to follow the window's own state
    // change.
    controller.window()->showFullScreen(); // a change made by the window itself
    // Three changes with two calls apiece give six entries; a toggle that reported both itself and
    // the window's change would give more.
    EXPECT_EQ(controller.calls, (QStringList{QStringLiteral("willEnter"), QStringLiteral("didEnter"),
                                             QStringLiteral("willExit"), QStringLiteral("didExit"),
                                             QStringLiteral("willEnter"), QStringLiteral("didEnter")}));
}
