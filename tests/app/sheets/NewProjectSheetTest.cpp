// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "SheetsTestHost.h"

#include "tests/harness/SmallDisk.h"

#include "app/sheets/KVProjectSheetsController.h"
#include "app/sheets/KVProjectWindowController.h"
#include "platform/DocumentController.h"
#include "platform/Presenter.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewProjectSheet : public ::testing::Test {
protected:
    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir parent;
    SheetsTestHost host;
    // Built from the host's address, so it stays declared after the host and is destroyed before
    // it.
    KVProjectSheetsController sheets{&host};

    // Brings up the name sheet and types `name` into it.
    KVProjectWindowController* typeName(const QString& name) {
        sheets.editProject(nullptr);
        KVProjectWindowController* sheet = sheets.projectWindowController();
        // Non-fatal, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->window()->isVisible());
        // Key clicks insert at the caret and do not replace, so text already in the field would
        // end up in the project's name.
        sheet->nameTextField()->clear();
        QTest::keyClicks(sheet->nameTextField(), name);
        return sheet;
    }
    // Looks for the project file named after its folder: for ".../Demo" that is
    // ".../Demo/Demo.korvane". Tests use it as the sign that creation is done and then read
    // source/main.py without waiting, so they rely on the template being in place by the time the
    // project file appears.
    bool projectMade(const QString& folder) const {
        return QFile::exists(QDir(folder).filePath(QDir(folder).dirName() + QStringLiteral(".korvane")));
    }
};

} // namespace

TEST_F(NewProjectSheet, NameSheetRefusesNamesThatAreNotOneFolderName) {
    KVProjectWindowController sheet;
    sheet.window()->open();
    EXPECT_EQ(sheet.okButton()->text(), QStringLiteral("Next…"));
    // The tags match the dialog results: OK carries 1, the result expected at the end of this
    // test, and Cancel carries 0.
    EXPECT_EQ(sheet.okButton()->property("tag").toInt(), 1);
    EXPECT_EQ(sheet.cancelButton()->property("tag").toInt(), 0);
    for (const QString& name : {QString(), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("."),
                                QStringLiteral("/"), QStringLiteral("../escape")}) {
        SCOPED_TRACE(qPrintable(name));
        const int beeps = presenter->beeps;
        // The same sheet takes one refused name after another, which also shows that a refusal
        // leaves it usable for the accepted name below.
        sheet.nameTextField()->setText(name);
        sheet.okButton()->click();
        EXPECT_EQ(presenter->beeps, beeps + 1);
        EXPECT_TRUE(sheet.window()->isVisible());
    }
    sheet.nameTextField()->setText(QStringLiteral("Demo"));
    // Read before OK is clicked: the parameters already follow the field.
    EXPECT_EQ(sheet.projParams().name, QStringLiteral("Demo"));
    sheet.okButton()->click();
    EXPECT_FALSE(sheet.window()->isVisible());
    EXPECT_EQ(sheet.window()->result(), 1);
}

TEST_F(NewProjectSheet, MakesTheProjectFolderWithTheTemplateAndTheProjectFile) {
    // The chosen folder ends in a slash here and not in the tests below. The paths compared later
    // have single slashes, so joining must not produce "//Demo".
    presenter->folderPaths.push_back(parent.path() + QStringLiteral("/"));
    KVProjectWindowController* sheet = typeName(QStringLiteral("Demo"));
    sheet->okButton()->click();

    const QString project = parent.filePath(QStringLiteral("Demo"));
    QTRY_VERIFY_WITH_TIMEOUT(projectMade(project), 10000);
    const QString main = project + QStringLiteral("/source/main.py");
    EXPECT_EQ(readAll(main), readAll(KVProjectSheetsController::templatePath()));
    // readAll() gives an empty array for a file it cannot open, so the comparison above would also
    // pass with both files missing. This rules that out.
    EXPECT_FALSE(readAll(main).isEmpty());
    // QFile::copy carries permissions over, so a main.py copied from a read-only template could
    // not be edited unless it is made writable.
    EXPECT_TRUE(QFileInfo(main).isWritable());
    EXPECT_EQ(host.tabs, QStringList{main + QStringLiteral(" KVTabModelTypeSourceCodeFile")});
    // The order matters: the temporary source folder has to be set before the tab is added, and
    // the next check wants it cleared again afterwards. The host notes its value at the moment of
    // adding, which the final state alone could not show.
    EXPECT_EQ(host.tempSourceDirAtTab, QStringList{project + QStringLiteral("/source")});
    EXPECT_TRUE(host.tempSourceDirPath.isEmpty());
    // The document gets its path only after the project file exists, so it needs a wait of its
    // own.
    QTRY_COMPARE_WITH_TIMEOUT(host.document->filePath(), project + QStringLiteral("/Demo.korvane"), 10000);
    EXPECT_EQ(presenter->folderSheetTitles,
              QStringList{QStringLiteral("Choose a Folder for the New Project")});
    QTRY_COMPARE_WITH_TIMEOUT(host.sourceDirNavigations, 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(host.focusRequests, 1, 10000);
    EXPECT_EQ(sheets.projectWindowController(), nullptr);
    EXPECT_EQ(host.closes, 0);
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(NewProjectSheet, ReplacingAnExistingItemMovesItToTheTrash) {
    const QString project = parent.filePath(QStringLiteral("Demo"));
    QDir().mkpath(project);
    QFile old(project + QStringLiteral("/old.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Closed before the flow starts, so no open handle is left on a file that is about to be
    // moved.
    old.close();
    presenter->folderPaths.push_back(parent.path());
    presenter->answers.push_back(platform::AlertAlternateReturn); // Replace
    typeName(QStringLiteral("Demo"))->okButton()->click();

    QTRY_VERIFY_WITH_TIMEOUT(projectMade(project), 10000);
    ASSERT_EQ(presenter->alerts.size(), 1u);
    const platform::Alert& alert = presenter->alerts.front().alert;
    EXPECT_TRUE(presenter->alerts.front().asSheet);
    EXPECT_EQ(alert.style, platform::Alert::Critical);
    EXPECT_EQ(alert.messageText, QStringLiteral("“Demo” already exists. Do you want to replace it?"));
    // The text names the last component of the chosen folder, not its full path.
    EXPECT_EQ(
        alert.informativeText,
        QStringLiteral("A file or folder with the same name already exists in the folder %1. Replacing it "
                       "will overwrite its current contents.")
            .arg(QDir(parent.path()).dirName()));
    ASSERT_EQ(alert.buttons.size(), 2u);
    // The first button answers AlertDefaultReturn and the second AlertAlternateReturn, so the
    // default choice keeps the existing item.
    EXPECT_EQ(alert.buttons[0].title, QStringLiteral("Cancel"));
    EXPECT_EQ(alert.buttons[1].title, QStringLiteral("Replace"));
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/old.txt")));
    // The folder goes to the Trash whole: old.txt is found beneath Demo there, while a new Demo
    // stands in its place.
    EXPECT_TRUE(QFile::exists(trashFilesFolder() + QStringLiteral("/Demo/old.txt")));
    EXPECT_TRUE(QFile::exists(project + QStringLiteral("/source/main.py")));
}

TEST_F(NewProjectSheet, CancelStepsBackOneSheetAtATime) {
    QDir().mkpath(parent.filePath(QStringLiteral("Demo")));
    // Replace alert: Cancel → folder sheet again; folder sheet: cancelled → name sheet again.
    presenter->folderPaths.push_back(parent.path());
    // Just one folder path is queued. After Cancel in the alert the folder sheet asks again, finds
    // no path left and counts as cancelled, which leads to the name sheet.
    presenter->answers.push_back(platform::AlertDefaultReturn);
    KVProjectWindowController* sheet = typeName(QStringLiteral("Demo"));
    sheet->okButton()->click();

    // The second sheet begun is the name sheet coming back; the first was shown by typeName().
    QTRY_COMPARE_WITH_TIMEOUT(presenter->sheetsBegun, 2, 10000);
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(sheets.projectWindowController(), sheet);
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_EQ(sheet->nameTextField()->text(), QStringLiteral("Demo"));
    // The Demo folder exists since the start of the test, so the check is for a project file
    // within it.
    EXPECT_FALSE(projectMade(parent.filePath(QStringLiteral("Demo"))));
    EXPECT_EQ(host.closes, 0);

    // Cancel on the name sheet closes the untitled project's window.
    sheet->cancelButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(host.closes, 1, 10000);
    EXPECT_EQ(sheets.projectWindowController(), nullptr);
}

TEST_F(NewProjectSheet, SourceFolderNameThatLeavesTheProjectIsRefused) {
    // Joined to the new project folder, "../outside" would resolve to a sibling of Demo in the
    // parent folder. That is the place checked below to be absent.
    host.document->setSourceDirName(QStringLiteral("../outside"));
    presenter->folderPaths.push_back(parent.path());
    typeName(QStringLiteral("Demo"))->okButton()->click();

    // The cast matches the type of size(), as both sides of the compare macro must have one type.
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), size_t(1), 10000);
    EXPECT_EQ(presenter->alerts.front().alert.messageText, QStringLiteral("Could not create project “Demo”"));
    EXPECT_FALSE(QFile::exists(parent.filePath(QStringLiteral("outside"))));
    EXPECT_TRUE(host.tabs.isEmpty());
    // The name sheet is back for another try.
    QTRY_COMPARE_WITH_TIMEOUT(presenter->sheetsBegun, 2, 10000);
    ASSERT_NE(sheets.projectWindowController(), nullptr);
    EXPECT_TRUE(sheets.projectWindowController()->window()->isVisible());
}

TEST_F(NewProjectSheet, ProjectFolderThatCannotBeMadeAlerts) {
    // A plain file where the project's parent folder should be.
    const QString blocker = parent.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Called directly, so the result is known at once. No folder can be made below a plain file,
    // whatever the rights of the user running the test.
    EXPECT_FALSE(sheets.saveProjectToDirectory(blocker + QStringLiteral("/Demo")));
    EXPECT_EQ(presenter->messageTexts(), QStringList{QStringLiteral("Could not create project “Demo”")});
    EXPECT_TRUE(host.tabs.isEmpty());
}

// A new project in a folder of a full or read-only disk: the user hears why it was not made,
// with the system's reason, nothing of it stays on the disk, no tab is added, the project
// stays untitled, and the name sheet comes back for another try.
TEST_F(NewProjectSheet, ADiskThatTakesNoProjectSaysWhyAndKeepsNothingOfIt) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        // Lives for one pass: it is taken down at the end of the loop body, and the next pass
        // starts with a new, empty disk at the same place.
        korvane::testing::SmallDisk disk(parent.filePath(QStringLiteral("disk")), 256 * 1024);
        // Mounting may not be possible where the tests run. The skip leaves the whole test, not
        // just this pass, and reports the reason.
        if (!disk.isMounted())
            GTEST_SKIP() << disk.refusal().toStdString();
        ASSERT_TRUE(readOnly ? disk.setReadOnly(true) : disk.fill());
        presenter->alerts.clear();
        // The name sheet begins twice in each pass, first shown and then brought back, so the
        // count goes from 0 to 2 and then from 2 to 4.
        const int sheetsBefore = presenter->sheetsBegun;
        presenter->folderPaths.push_back(parent.filePath(QStringLiteral("disk")));
        typeName(QStringLiteral("Demo"))->okButton()->click();

        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), size_t(1), 10000);
        const platform::Alert& alert = presenter->alerts.front().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Could not create project “Demo”"));
        const QString reason =
            readOnly ? QStringLiteral("Read-only file system") : QStringLiteral("No space left on device");
        // Only part of the text is compared, so the alert may say more around the system's reason.
        EXPECT_TRUE(alert.informativeText.contains(reason)) << alert.informativeText.toStdString();
        // A full disk may still take the project folder before the writing of a file fails, so
        // this also asks that a half-made project is removed again.
        EXPECT_EQ(
            QDir(parent.filePath(QStringLiteral("disk"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList());
        EXPECT_TRUE(host.tabs.isEmpty());
        EXPECT_TRUE(host.document->filePath().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(presenter->sheetsBegun, sheetsBefore + 2, 10000);
        ASSERT_NE(sheets.projectWindowController(), nullptr);
        EXPECT_TRUE(sheets.projectWindowController()->window()->isVisible());
        // Ends the flow and waits until the controller is gone, so the next pass begins with no
        // sheet up.
        sheets.projectWindowController()->cancelButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheets.projectWindowController(), 10000);
    }
}

TEST_F(NewProjectSheet, ANewProjectIsListedAmongTheRecentProjects) {
    platform::DocumentController documents;
    // The sheets are given no document controller, so the recent list can only be checked if this
    // one is the shared instance.
    ASSERT_EQ(platform::DocumentController::instance(), &documents);
    documents.clearRecentDocuments();
    // A name with blanks and letters beyond ASCII, as the welcome window lists it later.
    const QString name = QStringLiteral("My Pr\u00f8ject \u00e9");
    presenter->folderPaths.push_back(parent.path() + QStringLiteral("/"));
    // The "x" merely brings the sheet up through the helper. setText() then replaces it with the
    // full name, so no key presses have to be simulated for letters beyond ASCII.
    KVProjectWindowController* sheet = typeName(QStringLiteral("x"));
    sheet->nameTextField()->setText(name);
    sheet->okButton()->click();

    const QString project = parent.filePath(name);
    // Has to come before the comparison: canonicalFilePath() returns an empty string for a file
    // that does not exist yet.
    QTRY_VERIFY_WITH_TIMEOUT(projectMade(project), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        documents.recentDocumentPaths(),
        QStringList{
            QFileInfo(project + QLatin1Char('/') + name + QStringLiteral(".korvane")).canonicalFilePath()},
        10000);
}
