// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What saving writes, and what it never writes: files whose text was never read, files
// outside the project, and the byte-order mark and encoding a file came with.
#include "tests/harness/MainQueueTurns.h"
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "editor/textview/LXTextView.h"
#include "model/encoding/KVChosenFileEncodings.h"
#include "model/encoding/KVFileEncodingDialogController.h"
#include "model/tabs/KVTabModel.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileWriter.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/window/KVSourceFileStore.h"

#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QStringConverter>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using korvane::testing::addTab;
using korvane::testing::openSourceTab;
using korvane::testing::ProjectWindow;
using korvane::testing::textOf;
using korvane::testing::typeAtEnd;

namespace {

constexpr int kWait = 60000; // only catches a hang

// A Python file written on Windows: curly quotes and the euro sign in Windows-1252, no coding line.
const QByteArray kWindowsBytes = "x = 1\nprint(\x93hello\x94, \x80 5)\n";
const QString kWindowsText = QStringLiteral("x = 1\nprint(\u201chello\u201d, \u20ac 5)\n");

QPushButton* sheetButton(KVFileEncodingDialogController* sheet, const char* name) {
    return sheet->window()->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The user's Save: the project file, then the selected tab's file.
void save(ProjectWindow& project) {
    project.document->saveDocument([](const platform::Result<void>&) {});
}

// The window's find pane, set to replace "told" with "said" in the project.
KVFindViewController* findToldToReplaceWithSaid(KVMainWindowController* window) {
    window->findInProject(nullptr);
    KVFindViewController* find = window->findViewController();
    if (find) {
        find->setSearchText(QStringLiteral("told"));
        find->setReplaceText(QStringLiteral("said"));
    }
    return find;
}

// A search that saves every file first, on a full disk: a file with unsaved text keeps it.
void searchWithTheDiskFull(KVFindViewController* find) {
    platform::ScopedFileWriteFault full(
        [](platform::FileWriteStep step) { return step == platform::FileWriteStep::Write ? ENOSPC : 0; });
    find->search();
}

} // namespace

// A file whose text was never read (its encoding is unknown and the sheet was cancelled) shows
// no text, takes no typing, and no save of any kind writes it; a click or a key asks again.
TEST(ProjectWindowSaving, ACancelledEncodingSheetLeavesATabThatCanNeverWriteTheFile) {
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "a tab restored with the project" : "a file opened from the navigator");
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("w2.py"), kWindowsBytes}},
                              restored ? QStringList{QStringLiteral("w2.py")}
                                       : QStringList{QStringLiteral("main.py")});
        platform::ScopedRecordingPresenter presenter;
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("w2.py"));
        if (!restored)
            window->navigateToFileLocationInCurrentTab(
                KVFileLocation::fileLocationWithURLStringLineNumber(path, 1));
        QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
        QTest::mouseClick(sheetButton(window->fileEncodingDialogController(), "cancelButton"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);

        LXViewController* editor = window->selectedSourceViewController();
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isTextUnavailable());
        EXPECT_TRUE(editor->textView()->placeholderText().contains(QStringLiteral("w2.py")));
        // Typing asks for the encoding again instead of going into the empty text.
        editor->textView()->setFocus();
        QTest::keyClick(editor->textView(), Qt::Key_Y);
        QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
        QTest::keyClick(window->fileEncodingDialogController()->window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
        EXPECT_EQ(editor->textView()->rawString(), QString());

        save(project);
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), kWindowsBytes);
        EXPECT_FALSE(window->isFileDirtyAtPath(path));
        EXPECT_TRUE(window->unsavedItemNames().isEmpty());
        EXPECT_TRUE(presenter->alerts.empty())
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    }
}

// OK on an encoding that does not read the file keeps the sheet up, says where the file does
// not fit it, and selects one that reads it; Windows-1252 then shows the quotes and the euro
// sign, keeps the bytes of an edit elsewhere, and is what the file opens in next time.
TEST(ProjectWindowSaving, AWindowsFileIsExplainedReadRightSavedByteForByteAndRemembered) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("w2.py"), kWindowsBytes}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("w2.py"));
    const std::uint64_t index = openSourceTab(window, path);
    QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
    KVFileEncodingDialogController* sheet = window->fileEncodingDialogController();
    EXPECT_EQ(sheet->objectValueForRow(int(sheet->selectedIndex())), QStringLiteral("Windows-1252"));

    // UTF-8 chosen by hand: the sheet stays, and says why.
    QTableWidget* table = sheet->tableView();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(0, 0)).center());
    ASSERT_EQ(sheet->selectedIndex(), 0u);
    QTest::mouseClick(sheetButton(sheet, "okButton"), Qt::LeftButton);
    waitPastMainQueueJobsDueWithin();
    ASSERT_EQ(window->fileEncodingDialogController(), sheet);
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_TRUE(sheet->failureText().startsWith(QStringLiteral(
        "The file is not valid UTF-8 text: line 2 holds a byte (0x93) that UTF-8 cannot read.")))
        << sheet->failureText().toStdString();
    EXPECT_EQ(sheet->objectValueForRow(int(sheet->selectedIndex())), QStringLiteral("Windows-1252"));

    QTest::mouseClick(sheetButton(sheet, "okButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
    LXViewController* editor = project.editorAt(index);
    ASSERT_TRUE(editor);
    EXPECT_EQ(textOf(editor), kWindowsText);
    EXPECT_EQ(editor->sourceStringEncoding(), platform::WindowsCP1252StringEncoding);

    // An edit on the first line; the quotes and the euro sign go back as the bytes they were.
    window->setSelectedTabIndex(index);
    editor->textView()->setSelectedRange({5, 0});
    editor->textView()->insertText(QStringLiteral("0"));
    save(project);
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("x = 10\nprint(\x93hello\x94, \x80 5)\n"));
    EXPECT_FALSE(window->isFileDirtyAtPath(path));

    // The next launch opens the restored tab in Windows-1252 without asking.
    project.close();
    ASSERT_TRUE(project.open());
    waitPastMainQueueJobsDueWithin(0.1);
    EXPECT_FALSE(project.controller->fileEncodingDialogController());
    bool shown = false;
    for (std::uint64_t i = 0; i < project.controller->numberOfTabs(); ++i)
        shown |=
            textOf(project.editorAt(i)) == QStringLiteral("x = 10\nprint(\u201chello\u201d, \u20ac 5)\n");
    EXPECT_TRUE(shown);
}

// Where the file's attribute cannot keep the choice (a file system without user attributes),
// the settings keep it: the file opens in it, and an attribute set later speaks for itself.
TEST(ProjectWindowSaving, AnEncodingKeptInTheSettingsOpensTheFileWithoutAsking) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("w2.py"), kWindowsBytes}});
    const QString path = project.sourcePath(QStringLiteral("w2.py"));
    KVChosenFileEncodings::remember(path, platform::WindowsCP1252StringEncoding);
    ASSERT_TRUE(project.open());
    const std::uint64_t index = openSourceTab(project.controller, path);
    waitPastMainQueueJobsDueWithin(0.1);
    EXPECT_FALSE(project.controller->fileEncodingDialogController());
    ASSERT_TRUE(project.editorAt(index));
    EXPECT_EQ(textOf(project.editorAt(index)), kWindowsText);
    EXPECT_EQ(project.editorAt(index)->sourceStringEncoding(), platform::WindowsCP1252StringEncoding);
    project.close();

    // The newest choices are kept, the oldest go; one for a file that is valid UTF-8 gives way
    // to its bytes.
    for (int i = 0; i < KVChosenFileEncodings::MaximumCount; ++i)
        KVChosenFileEncodings::remember(QStringLiteral("/elsewhere/%1.py").arg(i),
                                        platform::ISOLatin1StringEncoding);
    EXPECT_EQ(KVChosenFileEncodings::encodingForPath(path), 0u);
    EXPECT_EQ(KVChosenFileEncodings::encodingForPath(QStringLiteral("/elsewhere/0.py")),
              platform::ISOLatin1StringEncoding);
    KVChosenFileEncodings::remember(project.sourcePath(QStringLiteral("main.py")),
                                    platform::UTF16StringEncoding);
    ASSERT_TRUE(project.open());
    EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("m\n"));
    project.close();
    platform::SettingsStore::instance().remove(KVChosenFileEncodings::SettingsKey);
}

// The byte-order mark of a UTF-8 file is its encoding's mark: text typed at the very start
// goes after it on disk, where Python expects it.
TEST(ProjectWindowSaving, AByteOrderMarkStaysFirstOnDisk) {
    ProjectWindow project({{QStringLiteral("main.py"), "\xEF\xBB\xBFprint(1)\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    LXViewController* editor = window->selectedSourceViewController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->textView()->rawString(), QStringLiteral("print(1)\n"));
    editor->textView()->setSelectedRange({0, 0});
    editor->textView()->insertText(QStringLiteral("# start\n"));
    save(project);
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))),
              QByteArray("\xEF\xBB\xBF# start\nprint(1)\n"));
}

// A read-only file keeps its mode when it may be written (as root), and is otherwise refused
// with an alert that gives the system's reason, the text kept unsaved.
TEST(ProjectWindowSaving, AReadOnlyFileKeepsItsModeOrIsRefusedAloud) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("locked.py"), "old\n"}});
    const QString path = project.sourcePath(QStringLiteral("locked.py"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    platform::ScopedRecordingPresenter presenter;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    addTab(window, path);
    typeAtEnd(window->selectedSourceViewController(), QStringLiteral("new\n"));
    save(project);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0444));
    if (::geteuid() == 0) {
        EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("old\nnew\n"));
        EXPECT_TRUE(presenter->alerts.empty());
        return;
    }
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("old\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(path));
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts.front().alert.messageText, QStringLiteral("“locked.py” couldn’t be saved."));
    EXPECT_TRUE(
        presenter->alerts.front().alert.informativeText.contains(QStringLiteral("Permission denied")));
}

// Replacing in files works on the files on disk. A file whose unsaved text the search could
// not save (the disk was full) is never replaced over, and the user is told why nothing was
// replaced; a replace that cannot write some files (the disk fills as it goes) writes the
// others and names each file it left unchanged, with the system's reason.
TEST(ProjectWindowSaving, ReplaceInFilesNeverWritesOverUnsavedTextAndNamesTheFilesItLeft) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("a.py"), "told = 1\n"},
                           {QStringLiteral("b.py"), "told = 2\n"},
                           {QStringLiteral("c.py"), "told = 3\n"}});
    platform::ScopedRecordingPresenter presenter;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString a = project.sourcePath(QStringLiteral("a.py"));
    const QString b = project.sourcePath(QStringLiteral("b.py"));
    const QString c = project.sourcePath(QStringLiteral("c.py"));
    const std::uint64_t tab = addTab(window, a);
    typeAtEnd(project.editorAt(tab), QStringLiteral("mine = 5\n"));
    KVFindViewController* find = findToldToReplaceWithSaid(window);
    ASSERT_TRUE(find);
    // The search saves every file first: on a full disk a.py keeps its old bytes.
    searchWithTheDiskFull(find);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    ASSERT_EQ(find->searchResultFilenames(), (QStringList{a, b, c}));
    ASSERT_TRUE(window->isFileDirtyAtPath(a));

    presenter->alerts.clear();
    find->replace();
    EXPECT_FALSE(find->busy());
    for (const auto& [path, bytes] :
         {std::pair{a, QByteArray("told = 1\n")}, std::pair{b, QByteArray("told = 2\n")},
          std::pair{c, QByteArray("told = 3\n")}})
        EXPECT_EQ(ProjectWindow::readFile(path), bytes) << path.toStdString();
    EXPECT_EQ(textOf(project.editorAt(tab)), QStringLiteral("told = 1\nmine = 5\n"));
    ASSERT_EQ(presenter->alerts.size(), 1u) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("“a.py” has changes that are not saved."));
    EXPECT_FALSE(find->canReplace());

    // With room again the search saves a.py; then the disk fills while b.py is written.
    find->search();
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    ASSERT_FALSE(window->isFileDirtyAtPath(a));
    presenter->alerts.clear();
    std::atomic<int> renames = 0;
    {
        platform::ScopedFileWriteFault filling([&renames](platform::FileWriteStep step) {
            return step == platform::FileWriteStep::Rename && ++renames == 2 ? ENOSPC : 0;
        });
        find->replace();
        QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    }
    EXPECT_EQ(ProjectWindow::readFile(a), QByteArray("said = 1\nmine = 5\n"));
    EXPECT_EQ(ProjectWindow::readFile(b), QByteArray("told = 2\n"));
    EXPECT_EQ(ProjectWindow::readFile(c), QByteArray("said = 3\n"));
    EXPECT_EQ(textOf(project.editorAt(tab)), QStringLiteral("said = 1\nmine = 5\n"));
    ASSERT_EQ(presenter->alerts.size(), 1u) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    const platform::Alert& alert = presenter->alerts.front().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("1 file was left unchanged."));
    EXPECT_TRUE(alert.informativeText.contains(
        QStringLiteral("The file “%1” couldn’t be written: No space left on device").arg(b)))
        << alert.informativeText.toStdString();
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("The replacement was made in 2 other files.")))
        << alert.informativeText.toStdString();
}

// A tab that could not read its file holds none of its text: a second tab of the file reads
// the disk again instead of taking the first one's empty text for the file's (which a save
// would then write over it), and leaving or closing such a tab keeps no text to write.
TEST(ProjectWindowSaving, ATabThatCouldNotReadItsFileLendsAndKeepsNoText) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("w2.py"), kWindowsBytes}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("w2.py"));
    const auto cancelSheet = [window] {
        QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
        QTest::mouseClick(sheetButton(window->fileEncodingDialogController(), "cancelButton"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
    };
    const std::uint64_t first = openSourceTab(window, path);
    cancelSheet();
    ASSERT_TRUE(project.editorAt(first)->isTextUnavailable());

    const std::uint64_t second = openSourceTab(window, path);
    ASSERT_NE(second, first);
    cancelSheet();
    LXViewController* editor = project.editorAt(second);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isTextUnavailable());
    typeAtEnd(editor, QStringLiteral("typed\n"));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), kWindowsBytes);

    // The tab goes on to another file, and the other tab of it closes.
    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(
        project.sourcePath(QStringLiteral("main.py")), 1));
    window->removeTabModelAtIndex(first);
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), kWindowsBytes);
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
    EXPECT_TRUE(window->unsavedItemNames().isEmpty());
}

// A link in the project that leads nowhere: opening it says where it leads, which is what is
// missing; when the disk is looked at again it is not "deleted by another program" (it never
// was there) nor made unsaved, and no save makes the file it leads to.
TEST(ProjectWindowSaving, ALinkThatLeadsNowhereSaysWhereAndNoSaveMakesItsTarget) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}});
    const QString link = project.sourcePath(QStringLiteral("dangling.py"));
    const QString target = project.sourcePath(QStringLiteral("missing.py"));
    ASSERT_TRUE(QFile::link(QStringLiteral("missing.py"), link));
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const std::uint64_t tab = openSourceTab(window, link);
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("The file “dangling.py” can’t be found."));
    EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(QStringLiteral("is a link to")));
    EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(target))
        << presenter->alerts.front().alert.informativeText.toStdString();
    ASSERT_TRUE(project.editorAt(tab)->isTextUnavailable());

    // Another program replaces main.py: its folder changes, and the window looks at every file
    // it shows there, the link too.
    const QString main = project.sourcePath(QStringLiteral("main.py"));
    ASSERT_TRUE(ProjectWindow::writeFile(project.sourcePath(QStringLiteral(".main.new")), "theirs = 1\n"));
    ASSERT_EQ(::rename(QFile::encodeName(project.sourcePath(QStringLiteral(".main.new"))).constData(),
                       QFile::encodeName(main).constData()),
              0);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(project.editorAt(0)), QStringLiteral("theirs = 1\n"), kWait);
    EXPECT_EQ(presenter->alerts.size(), 1u) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(window->isFileDirtyAtPath(link));

    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(main, 1));
    window->saveAllDirtyFiles();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(window->unsavedItemNames().isEmpty());

    // A link that leads to itself is said to go round in a loop.
    const QString loop = project.sourcePath(QStringLiteral("loop.py"));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop.py"), loop));
    presenter->alerts.clear();
    openSourceTab(window, loop);
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_EQ(presenter->alerts.front().alert.informativeText,
              QStringLiteral("“%1” is a link that leads round in a loop.").arg(loop));
}

// Only the files a replace would change count against it: a file whose save failed, none of
// whose hits is ticked, keeps its unsaved text and its old bytes, and the others are replaced;
// ticking one of its hits again refuses the replace, naming it.
TEST(ProjectWindowSaving, ReplaceInFilesIgnoresAnUnsavedFileWithNoTickedHit) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("a.py"), "told = 1\n"},
                           {QStringLiteral("b.py"), "told = 2\n"}});
    platform::ScopedRecordingPresenter presenter;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString a = project.sourcePath(QStringLiteral("a.py"));
    const QString b = project.sourcePath(QStringLiteral("b.py"));
    const std::uint64_t tab = addTab(window, a);
    typeAtEnd(project.editorAt(tab), QStringLiteral("told = 5\n"));
    KVFindViewController* find = findToldToReplaceWithSaid(window);
    ASSERT_TRUE(find);
    searchWithTheDiskFull(find);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    ASSERT_EQ(find->searchResultFilenames(), (QStringList{a, b}));
    ASSERT_TRUE(window->isFileDirtyAtPath(a));
    // a.py is searched in the text its tab holds: two hits.
    ASSERT_EQ(find->searchResults().value(a).size(), 2);

    // One of a.py's hits ticked: refused, naming it.
    presenter->alerts.clear();
    find->setHitSelected(a, 0, true);
    find->replace();
    EXPECT_FALSE(find->busy());
    ASSERT_EQ(presenter->alerts.size(), 1u) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("“a.py” has changes that are not saved."));
    EXPECT_EQ(ProjectWindow::readFile(b), QByteArray("told = 2\n"));

    // Unticked: b.py is replaced, a.py is left with its bytes and its tab's text, still unsaved.
    searchWithTheDiskFull(find);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    ASSERT_TRUE(find->canReplace());
    find->setHitSelected(a, 0, false);
    find->setHitSelected(a, 1, false);
    presenter->alerts.clear();
    find->replace();
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    EXPECT_TRUE(presenter->alerts.empty()) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ProjectWindow::readFile(b), QByteArray("said = 2\n"));
    EXPECT_EQ(ProjectWindow::readFile(a), QByteArray("told = 1\n"));
    EXPECT_EQ(textOf(project.editorAt(tab)), QStringLiteral("told = 1\ntold = 5\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(a));
}

namespace {

// A real module as a file of another kind: its line ends made `lineEnds` ("lf", "crlf", "cr",
// or "mixed", every third line CR LF), a line of non-ASCII text at the top, and no line end
// after the last line where `finalEnd` is false.
QString moduleText(const char* path, const char* lineEnds, bool finalEnd, const QString& topLine) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    lines.prepend(topLine);
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        const QString end = qstrcmp(lineEnds, "crlf") == 0                  ? QStringLiteral("\r\n")
                            : qstrcmp(lineEnds, "cr") == 0                  ? QStringLiteral("\r")
                            : qstrcmp(lineEnds, "mixed") == 0 && i % 3 == 0 ? QStringLiteral("\r\n")
                                                                            : QStringLiteral("\n");
        text += lines.at(i) + (last && !finalEnd ? QString() : end);
    }
    return text;
}

// Where the character `shown` of the editor's text (each line end one "\n") is in `text`, the
// file's own text with its line ends.
qsizetype placeInFileText(const QString& text, std::uint64_t shown) {
    qsizetype at = 0;
    for (std::uint64_t k = 0; k < shown && at < text.size(); ++k)
        at += text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
    return at;
}

// The lines of `text`, each with its end.
QList<QStringView> linesWithEnds(const QString& text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        lines.append(QStringView(text).mid(start, i + 1 - start));
        start = i + 1;
    }
    lines.append(QStringView(text).mid(start));
    return lines;
}

QStringView withoutEnd(QStringView line) {
    while (!line.isEmpty() && (line.back() == u'\n' || line.back() == u'\r'))
        line.chop(1);
    return line;
}

} // namespace

// Random edits of real modules kept in other encodings and with other line ends, each saved at
// once: pastes of pieces of the module (their lines ended by LF, CR LF or CR) over selections,
// deletions and typed letters. After every Save the file holds its bytes as they were with just
// that edit made, in its encoding and with its own line ends, what was pasted ending its lines as
// the file's first line does; in a file of both kinds of end, the lines the edit made may take
// either, but no other line's end changes, not even that of a line an earlier save wrote.
TEST(ProjectWindowSaving, EveryEditOfARealModuleSavesItsBytesWithJustThatEdit) {
    const struct {
        const char* name;
        const char* path;
        const char* lineEnds;
        bool finalEnd;
        platform::StringEncoding encoding; // chosen for the file, or 0 where its bytes tell it
        QStringConverter::Encoding codec;
        QByteArray mark; // the byte-order mark the file begins with
    } cases[] = {
        {"UTF-8, CR LF", "/usr/lib/python3.11/textwrap.py", "crlf", true, 0, QStringConverter::Utf8, {}},
        {"UTF-8, CR", "/usr/lib/python3.11/json/decoder.py", "cr", true, 0, QStringConverter::Utf8, {}},
        {"UTF-8, mixed, no final line end",
         "/usr/lib/python3.11/json/encoder.py",
         "mixed",
         false,
         0,
         QStringConverter::Utf8,
         {}},
        {"UTF-8 with its mark, LF, no final line end", "/usr/lib/python3.11/string.py", "lf", false, 0,
         QStringConverter::Utf8, "\xEF\xBB\xBF"},
        {"UTF-16 little-endian with its mark, CR LF", "/usr/lib/python3.11/textwrap.py", "crlf", true, 0,
         QStringConverter::Utf16LE, "\xFF\xFE"},
        {"UTF-16 big-endian with its mark, LF", "/usr/lib/python3.11/json/decoder.py", "lf", true, 0,
         QStringConverter::Utf16BE, "\xFE\xFF"},
        {"latin-1, CR LF",
         "/usr/lib/python3.11/string.py",
         "crlf",
         true,
         platform::ISOLatin1StringEncoding,
         QStringConverter::Latin1,
         {}},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool latin1 = c.codec == QStringConverter::Latin1;
        const QString top = latin1 ? QStringLiteral("# Caf\u00e9 na\u00efve")
                                   : QStringLiteral("# Caf\u00e9 \u2603 \U0001D11E");
        QString fileText = moduleText(c.path, c.lineEnds, c.finalEnd, top);
        ASSERT_GT(fileText.size(), 1000);
        const auto bytesOf = [&c](const QString& text) {
            QStringEncoder encoder(c.codec);
            return c.mark + QByteArray(encoder(text));
        };
        ProjectWindow project(
            {{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("f.py"), bytesOf(fileText)}});
        const QString path = project.sourcePath(QStringLiteral("f.py"));
        if (c.encoding)
            KVChosenFileEncodings::remember(path, c.encoding);
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const std::uint64_t index = addTab(window, path);
        LXViewController* editor = project.editorAt(index);
        ASSERT_TRUE(editor);
        LXTextView* view = editor->textView();
        const QString firstEnd = c.lineEnds == std::string_view("cr")   ? QStringLiteral("\r")
                                 : c.lineEnds == std::string_view("lf") ? QStringLiteral("\n")
                                                                        : QStringLiteral("\r\n");
        const bool mixed = c.lineEnds == std::string_view("mixed");
        std::string history;
        for (int edit = 0; edit < 40; ++edit) {
            const QString shown = view->string();
            const auto n = std::uint64_t(shown.size());
            // Never between the halves of a character beyond the first plane.
            const auto placeAt = [&shown](std::uint64_t at) {
                return at > 0 && at < std::uint64_t(shown.size()) && shown.at(qsizetype(at)).isLowSurrogate()
                           ? at - 1
                           : at;
            };
            const std::uint64_t at = placeAt(random() % (n + 1));
            const std::uint64_t end = placeAt(std::min<std::uint64_t>(n, at + random() % 40));
            const unsigned kind = end > at ? random() % 3 : random() % 2 * 2; // nothing to delete
            QString inserted;
            if (kind == 0) {
                const auto from = qsizetype(random() % std::uint64_t(shown.size()));
                inserted = shown.mid(from, qsizetype(1 + random() % 200));
                if (!inserted.isEmpty() && inserted.front().isLowSurrogate())
                    inserted.remove(0, 1);
                if (!inserted.isEmpty() && inserted.back().isHighSurrogate())
                    inserted.chop(1);
                const char* const pastedEnds[] = {"\n", "\r\n", "\r"};
                const char* pastedEnd = pastedEnds[random() % 3];
                QString clip = inserted;
                clip.replace(u'\n', QString::fromLatin1(pastedEnd));
                history += " paste@" + std::to_string(at) + "-" + std::to_string(end) + ":" +
                           std::to_string(inserted.size()) + (pastedEnd[0] == '\r' ? "r" : "") +
                           (pastedEnd[1] == '\n' ? "n" : "");
                QGuiApplication::clipboard()->setText(clip);
                view->setSelectedRange({at, end - at});
                view->paste();
            } else if (kind == 1) {
                history += " delete@" + std::to_string(at) + "-" + std::to_string(end);
                view->setSelectedRange({at, end - at});
                QTest::keyClick(view, Qt::Key_Delete);
            } else {
                inserted = QStringLiteral("x");
                history += " x@" + std::to_string(at) + "-" + std::to_string(end);
                view->setSelectedRange({at, end - at});
                view->insertText(inserted);
            }
            const qsizetype from = placeInFileText(fileText, at);
            const qsizetype to = placeInFileText(fileText, end);
            fileText = fileText.left(from) + QString(inserted).replace(u'\n', firstEnd) + fileText.mid(to);
            {
                QString normal = fileText;
                normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                const QString got = view->string();
                qsizetype k = 0;
                while (k < got.size() && k < normal.size() && got.at(k) == normal.at(k))
                    ++k;
                ASSERT_TRUE(got == normal)
                    << "shown text differs at " << k << ": "
                    << got.mid(std::max<qsizetype>(0, k - 30), 60).toStdString() << " | "
                    << normal.mid(std::max<qsizetype>(0, k - 30), 60).toStdString() << " after" << history;
            }
            window->saveAllDirtyFiles();
            const QByteArray written = ProjectWindow::readFile(path);
            if (mixed) {
                // Which end a line the edit made takes is the editor's guess where the file has
                // both kinds: every other line keeps its own.
                const QString writtenText = QString::fromUtf8(written);
                const QList<QStringView> got = linesWithEnds(writtenText);
                const QList<QStringView> wanted = linesWithEnds(fileText);
                ASSERT_EQ(got.size(), wanted.size()) << history;
                const auto first = qsizetype(shown.left(qsizetype(at)).count(u'\n'));
                const qsizetype last = first + inserted.count(u'\n');
                for (qsizetype line = 0; line < got.size(); ++line) {
                    const bool made = line >= first && line <= last;
                    ASSERT_TRUE(made ? withoutEnd(got.at(line)) == withoutEnd(wanted.at(line))
                                     : got.at(line) == wanted.at(line))
                        << "line " << line + 1 << " written " << got.at(line).toString().toStdString()
                        << " wanted " << wanted.at(line).toString().toStdString() << " after" << history;
                }
                fileText = writtenText;
                continue;
            }
            const QByteArray wanted = bytesOf(fileText);
            if (written != wanted) {
                qsizetype k = 0;
                while (k < written.size() && k < wanted.size() && written.at(k) == wanted.at(k))
                    ++k;
                const auto around = [k](const QByteArray& bytes) {
                    return bytes.mid(std::max<qsizetype>(0, k - 30), 60)
                        .replace("\r", "\\r")
                        .replace("\n", "\\n")
                        .toStdString();
                };
                FAIL() << "first difference at byte " << k << ": written " << around(written) << " wanted "
                       << around(wanted) << " after" << history;
            }
        }
        project.close();
    }
    platform::SettingsStore::instance().remove(KVChosenFileEncodings::SettingsKey);
}
