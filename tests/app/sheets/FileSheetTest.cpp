// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "SheetsTestHost.h"

#include "tests/harness/SmallDisk.h"

#include "app/sheets/KVFileWindowController.h"
#include "app/sheets/KVProjectSheetsController.h"
#include "platform/Presenter.h"
#include "tests/harness/MainQueueTurns.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises the new-file sheet two ways. Some tests drive a bare KVFileWindowController to see how
// a typed name is accepted or refused; the others go through KVProjectSheetsController, with a
// SheetsTestHost behind it, and look at the disk, the Trash and what the host recorded. Beeps and
// alerts land in a recording presenter that also hands out queued answers, so a test pushes its
// answers before the click that raises the alert. On the controller path results arrive through
// the event loop, hence the timed waits before the checks.
class FileSheet : public ::testing::Test {
protected:
    // Declared first so that it is in place before the host and the sheets are built and outlasts
    // both, since members are destroyed in reverse order.
    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir folder;
    SheetsTestHost host;
    // Takes the address of host, so it must stay below it: built once the host exists, destroyed
    // before the host goes.
    KVProjectSheetsController sheets{&host};

    KVFileWindowController* openSheet() {
        sheets.runNewFileSheetWithDirPath(folder.path());
        KVFileWindowController* sheet = sheets.fileWindowController();
        // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
        // helper that returns a pointer.
        EXPECT_NE(sheet, nullptr);
        // The caret goes in front of ".py" on the next turn.
        waitPastMainQueueJobsDueWithin(0);
        return sheet;
    }
};

} // namespace

TEST_F(FileSheet, NameIsTypedInFrontOfThePresetExtension) {
    struct Case {
        const char* name;
        bool clearFirst;
        QString typed;
        QString expected;
    };
    // A name that already ends in ".py" is left alone, and another ending gains ".py": "tool.txt"
    // becomes "tool.txt.py". In the first case typing in front of the preset already gives
    // "tool.py", so OK adds nothing.
    const std::vector<Case> cases = {
        {"typed before .py", false, QStringLiteral("tool"), QStringLiteral("tool.py")},
        {"other extension", true, QStringLiteral("tool.txt"), QStringLiteral("tool.txt.py")},
        {"no extension", true, QStringLiteral("tool"), QStringLiteral("tool.py")},
        {"already .py", true, QStringLiteral("tool.py"), QStringLiteral("tool.py")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so the field starts at the ".py" preset again and not at
        // the name accepted before.
        KVFileWindowController sheet;
        sheet.window()->open();
        // keyClicks types at the caret, so the queued move in front of the preset has to run
        // first; otherwise the case that keeps ".py" could not end up as "tool.py".
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.filenameTextField()->text(), QStringLiteral(".py"));
        if (c.clearFirst)
            sheet.filenameTextField()->clear();
        QTest::keyClicks(sheet.filenameTextField(), c.typed);
        sheet.okButton()->click();
        EXPECT_EQ(sheet.filename(), c.expected);
        EXPECT_FALSE(sheet.window()->isVisible());
        // 1 is QDialog::Accepted, so the sheet ended by being confirmed and was not merely hidden.
        EXPECT_EQ(sheet.window()->result(), 1);
    }
    EXPECT_EQ(presenter->beeps, 0);
}

TEST_F(FileSheet, EmptyNameOrSlashBeepsSaysWhyAndTheSheetStays) {
    KVFileWindowController sheet;
    sheet.window()->open();
    EXPECT_FALSE(sheet.problemLabel()->isVisible());
    const QString slash = QStringLiteral("A file name can’t contain “/”.");
    const QString noName = QStringLiteral("Type a name before “.py”.");
    // ".py" alone (the preset, untouched) has no name before its extension.
    const struct {
        // A slash outranks the other complaints: "../tool" gets the slash message. A name of dots
        // alone counts as no name: "..py" leaves just "." in front of ".py".
        QString name;
        QString problem;
    } cases[] = {
        {QString(), noName},
        {QStringLiteral("pkg/tool.py"), slash},
        {QStringLiteral("../tool"), slash},
        {QStringLiteral(".py"), noName},
        {QStringLiteral("."), noName},
        {QStringLiteral("..py"), noName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        // One sheet and one presenter serve all the cases, so the beep count keeps growing; the
        // third case, for instance, goes from 2 to 3.
        const int beeps = presenter->beeps;
        sheet.filenameTextField()->setText(c.name);
        sheet.okButton()->click();
        EXPECT_EQ(presenter->beeps, beeps + 1);
        EXPECT_TRUE(sheet.window()->isVisible());
        EXPECT_TRUE(sheet.problemLabel()->isVisible());
        EXPECT_EQ(sheet.problemLabel()->text(), c.problem);
    }
    // Editing the name takes the complaint away.
    QTest::keyClicks(sheet.filenameTextField(), QStringLiteral("x"));
    EXPECT_FALSE(sheet.problemLabel()->isVisible());
}

TEST_F(FileSheet, MakesAnEmptyFileAndShowsItInTheCurrentTab) {
    KVFileWindowController* sheet = openSheet();
    QTest::keyClicks(sheet->filenameTextField(), QStringLiteral("tool"));
    sheet->okButton()->click();

    const QString path = folder.filePath(QStringLiteral("tool.py"));
    // The file is made some turns after the click. The macro keeps the event loop running while it
    // polls, which a plain check would not do.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // The host appends the location's line number to the path, so ":1" means the new file is shown
    // at its first line.
    EXPECT_EQ(host.locations, QStringList{path + QStringLiteral(":1")});
    EXPECT_EQ(host.filesystemReloads, 1);
    QTRY_VERIFY_WITH_TIMEOUT(sheets.fileWindowController() == nullptr, 10000);
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(FileSheet, ReplaceMovesTheOldFileToTheTrashAndCancelAsksAgain) {
    const QString path = folder.filePath(QStringLiteral("tool.py"));
    {
        // The block ends the QFile's life, which flushes and closes it, so the contents are on
        // disk before the sheet looks at the path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
    }
    // Answers are used up in order: the first click on OK meets Cancel, the second meets Replace.
    presenter->answers.push_back(platform::AlertDefaultReturn);   // Cancel: the sheet again
    presenter->answers.push_back(platform::AlertAlternateReturn); // Replace
    KVFileWindowController* sheet = openSheet();
    QTest::keyClicks(sheet->filenameTextField(), QStringLiteral("tool"));
    sheet->okButton()->click();

    // Two sheets begun are the first showing and its return after Cancel. Waiting for the second
    // also proves the alert is over, so the old contents can be checked as untouched.
    QTRY_COMPARE_WITH_TIMEOUT(presenter->sheetsBegun, 2, 10000);
    EXPECT_EQ(readAll(path), QByteArray("old contents\n"));
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("“tool.py” already exists. Do you want to replace it?"));

    // Asked for again because the test does not rely on the same controller coming back after
    // Cancel.
    sheet = sheets.fileWindowController();
    ASSERT_NE(sheet, nullptr);
    sheet->okButton()->click(); // the name is still "tool.py"
    // The old file holds 13 bytes, so a size of 0 can only come from the new one. The qint64 cast
    // gives both sides the same type, which the compare macro needs.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(0), 10000);
    EXPECT_EQ(readAll(trashFilesFolder() + QStringLiteral("/tool.py")), QByteArray("old contents\n"));
    EXPECT_EQ(host.locations, QStringList{path + QStringLiteral(":1")});
}

// The alert gives the system's reason: a folder that is gone, a read-only disk.
TEST_F(FileSheet, FileThatCannotBeMadeAlerts) {
    korvane::testing::SmallDisk disk(folder.filePath(QStringLiteral("disk")), 64 * 1024);
    // Without a mounted disk setReadOnly() is not called and readOnly is false; the loop then
    // drops the read-only case, while the missing-folder case still runs.
    const bool readOnly = disk.isMounted() && disk.setReadOnly(true);
    const std::pair<QString, QString> cases[] = {
        {folder.filePath(QStringLiteral("missing/tool.py")), QStringLiteral("No such file or directory")},
        {folder.filePath(QStringLiteral("disk/tool.py")), QStringLiteral("Read-only file system")},
    };
    for (const auto& [path, reason] : cases) {
        if (reason.startsWith(QLatin1String("Read-only")) && !readOnly)
            continue;
        // Cleared so that the count of 1 and front() speak of this case and not of the one before.
        presenter->alerts.clear();
        // Called directly, without a sheet: failure comes back as false and the alert is already
        // recorded, so no waiting is needed here.
        EXPECT_FALSE(sheets.createFileAtPath(path));
        ASSERT_EQ(presenter->alerts.size(), 1u);
        EXPECT_EQ(presenter->alerts.front().alert.messageText,
                  QStringLiteral("Could not create file “tool.py”"));
        EXPECT_EQ(presenter->alerts.front().alert.informativeText, reason);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_TRUE(host.locations.isEmpty());
}

TEST_F(FileSheet, SheetComesBackAfterAFailedCreation) {
    // The folder went away while the sheet was up.
    sheets.runNewFileSheetWithDirPath(folder.filePath(QStringLiteral("gone")));
    // The folder "gone" is never made. The sheet still comes up, as the path only matters once the
    // file is to be created.
    KVFileWindowController* sheet = sheets.fileWindowController();
    ASSERT_NE(sheet, nullptr);
    sheet->setFilename(QStringLiteral("tool.py"));
    sheet->okButton()->click();

    QTRY_COMPARE_WITH_TIMEOUT(presenter->sheetsBegun, 2, 10000);
    EXPECT_EQ(presenter->messageTexts(), QStringList{QStringLiteral("Could not create file “tool.py”")});
    // After a failed creation the same controller is put back up, so the pointer taken before the
    // click still serves.
    EXPECT_EQ(sheets.fileWindowController(), sheet);
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_TRUE(host.locations.isEmpty());
}

TEST_F(FileSheet, CancelOrdersTheSheetOut) {
    KVFileWindowController* sheet = openSheet();
    sheet->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(sheets.fileWindowController() == nullptr, 10000);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(FileSheet, TheProjectWindowTakesTheKeyboardBackWhenTheSheetEnds) {
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        host.window->show();
        host.window->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), host.window.get(), 10000);
        // The host counts over both passes, so each pass measures from its own starting value.
        const int focusRequests = host.focusRequests;
        KVFileWindowController* sheet = openSheet();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), sheet->window(), 10000);
        // The two passes share the folder. The confirmed one leaves typed.py behind, so the second
        // uses another name and cannot run into a replace alert.
        QTest::keyClicks(sheet->filenameTextField(),
                         confirmed ? QStringLiteral("typed") : QStringLiteral("x"));
        (confirmed ? sheet->okButton() : sheet->cancelButton())->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheets.fileWindowController() == nullptr, 10000);
        // Menu shortcuts such as Save work again, and typing goes on in the editor.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), host.window.get(), 10000);
        // Exactly one request per sheet, whether it ended by OK or by Cancel.
        EXPECT_EQ(host.focusRequests, focusRequests + 1);
    }
}
