// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project file changed by another program while the project is open (a hand edit with
// sed, a checkout): read in when the project has no unsaved changes, asked about when it has,
// said when it is deleted or cannot be read, and never written over without a word.
#include "tests/harness/MainQueueTurns.h"
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "platform/Presenter.h"

#include <QCryptographicHash>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

using korvane::testing::addTab;
using korvane::testing::ProjectWindow;

namespace {

constexpr int kWait = 60000; // only catches a hang

QByteArray checksumOf(const QString& path) {
    return QCryptographicHash::hash(ProjectWindow::readFile(path), QCryptographicHash::Sha256).toHex();
}

// Edits the file in place as a user at a shell does (sed writes a new file and renames it over).
bool sedInPlace(const QString& expression, const QString& path) {
    return QProcess::execute(QStringLiteral("sed"), {QStringLiteral("-i"), expression, path}) == 0;
}

QString commandOf(const KVDocument* document) {
    const std::shared_ptr<KVTarget> target = document->selectedTarget();
    return target && target->scheme() && target->scheme()->runAction()
               ? target->scheme()->runAction()->commandString()
               : QStringLiteral("<no run action>");
}

const QString kTheirs = QStringLiteral("$(PROJECT_SOURCE_DIR)/theirs.py");
const QString kEdit = QStringLiteral("s|/main.py</string>|/theirs.py</string>|");

} // namespace

// No unsaved project changes: the change is read in, nothing is asked, and the window's next
// writes of the project (a new tab, a Save) keep it. Coming to the front looks too.
TEST(ProjectFileOnDisk, AChangeIsReadInWhenTheProjectHasNoUnsavedChanges) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m = 1\n"}, {QStringLiteral("b.py"), "b = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    ASSERT_EQ(commandOf(project.document), QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py"));

    ASSERT_TRUE(sedInPlace(kEdit, project.projectFilePath));
    const QByteArray theirs = checksumOf(project.projectFilePath);
    QTRY_COMPARE_WITH_TIMEOUT(commandOf(project.document), kTheirs, kWait);
    EXPECT_FALSE(project.document->isDocumentEdited());
    EXPECT_TRUE(presenter->alerts.empty()) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
    // The window keeps its tabs.
    EXPECT_EQ(window->numberOfTabs(), 1u);

    addTab(window, project.sourcePath(QStringLiteral("b.py")));
    EXPECT_TRUE(ProjectWindow::readFile(project.projectFilePath).contains("/theirs.py</string>"));
    EXPECT_TRUE(ProjectWindow::readFile(project.projectFilePath).contains("b.py"));

    // Changed again and saved at once, before the watch has said a word: read in first, kept.
    ASSERT_TRUE(
        sedInPlace(QStringLiteral("s|/theirs.py</string>|/again.py</string>|"), project.projectFilePath));
    window->saveProjectAndSelectedFile();
    EXPECT_EQ(commandOf(project.document), QStringLiteral("$(PROJECT_SOURCE_DIR)/again.py"));
    EXPECT_TRUE(ProjectWindow::readFile(project.projectFilePath).contains("/again.py</string>"));
    EXPECT_TRUE(presenter->alerts.empty()) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
}

// Unsaved project changes: the user is asked before anything is written. Keep Changes leaves the
// other program's file until the next save, which writes the project as it is here; Reload takes
// the file's and drops the changes here.
TEST(ProjectFileOnDisk, WithUnsavedChangesTheUserIsAskedBeforeAnyWrite) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    KVDocument* document = project.document;

    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "Reload" : "Keep Changes");
        presenter->alerts.clear();
        document->setBreakpointsEnabled(!document->breakpointsEnabled());
        const bool mine = document->breakpointsEnabled();
        ASSERT_TRUE(document->isDocumentEdited());
        const QString before = commandOf(document);
        ASSERT_TRUE(sedInPlace(QStringLiteral("s|/%1</string>|/%2</string>|")
                                   .arg(before.section(QLatin1Char('/'), -1),
                                        reload ? QStringLiteral("reloaded.py") : QStringLiteral("kept.py")),
                               project.projectFilePath));
        const QByteArray theirs = checksumOf(project.projectFilePath);
        // Saved at once, before the watch has said a word: the question comes, nothing is written.
        presenter->answers.push_back(reload ? platform::AlertSecondButtonReturn
                                            : platform::AlertFirstButtonReturn);
        window->saveProjectAndSelectedFile();
        ASSERT_EQ(presenter->alerts.size(), 1u)
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(presenter->alerts.front().alert.messageText,
                  QStringLiteral("The project file “Project.korvane” was changed by another program."));
        ASSERT_EQ(presenter->alerts.front().alert.buttons.size(), 2u);
        EXPECT_EQ(presenter->alerts.front().alert.buttons[0].title, QStringLiteral("Keep Changes"));
        EXPECT_EQ(presenter->alerts.front().alert.buttons[1].title, QStringLiteral("Reload"));
        EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
        // Nor does the window's keeping of its tab list while the question is up.
        addTab(window, project.sourcePath(QStringLiteral("main.py")));
        EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
        waitPastMainQueueJobsDueWithin(0.3);
        EXPECT_EQ(presenter->alerts.size(), 1u)
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        if (reload) {
            EXPECT_EQ(commandOf(document), QStringLiteral("$(PROJECT_SOURCE_DIR)/reloaded.py"));
            EXPECT_EQ(document->breakpointsEnabled(), !mine);
            EXPECT_FALSE(document->isDocumentEdited());
            EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
        } else {
            EXPECT_EQ(commandOf(document), before);
            EXPECT_EQ(document->breakpointsEnabled(), mine);
            EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
            window->saveProjectAndSelectedFile();
            const QByteArray written = ProjectWindow::readFile(project.projectFilePath);
            EXPECT_FALSE(written.contains("/kept.py</string>"));
            EXPECT_TRUE(written.contains(mine ? "<key>breakpointsEnabled</key>\n\t<true/>"
                                              : "<key>breakpointsEnabled</key>\n\t<false/>"));
            EXPECT_FALSE(document->isDocumentEdited());
        }
        EXPECT_EQ(presenter->alerts.size(), 1u)
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    }
}

// Changed while the project's window is minimised: the question waits for the window to be
// shown again (over a minimised window it was answered blind), and a save meanwhile asks it
// instead of writing over the other program's file.
TEST(ProjectFileOnDisk, AChangeWhileTheWindowIsMinimisedIsAskedAboutWhenItIsShownAgain) {
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "saved before shown" : "shown");
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project;
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        KVDocument* document = project.document;
        document->setBreakpointsEnabled(!document->breakpointsEnabled());
        ASSERT_TRUE(document->isDocumentEdited());
        window->window()->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(window->window()->isMinimized(), kWait);
        ASSERT_TRUE(
            sedInPlace(QStringLiteral("s|/main.py</string>|/theirs.py</string>|"), project.projectFilePath));
        const QByteArray theirs = checksumOf(project.projectFilePath);
        QTRY_VERIFY_WITH_TIMEOUT(document->isProjectFileChangeUnresolved(), kWait);
        EXPECT_TRUE(presenter->alerts.empty())
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();

        presenter->answers.push_back(platform::AlertFirstButtonReturn); // Keep Changes
        if (saveFirst) {
            window->saveProjectAndSelectedFile();
            EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
        } else {
            window->window()->showNormal();
            document->checkProjectFileOnDisk();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!presenter->alerts.empty(), kWait);
        EXPECT_EQ(presenter->alerts.front().alert.messageText,
                  QStringLiteral("The project file “Project.korvane” was changed by another program."));
        QTRY_VERIFY_WITH_TIMEOUT(!document->isProjectFileChangeUnresolved(), kWait);
        EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
        window->saveProjectAndSelectedFile();
        EXPECT_FALSE(ProjectWindow::readFile(project.projectFilePath).contains("/theirs.py</string>"));
        EXPECT_FALSE(document->isDocumentEdited());
    }
}

// A project file deleted, or changed into one that cannot be read, is said once; the window's
// keeping of its tab list writes nothing over it; closing asks; the user's Save writes it.
TEST(ProjectFileOnDisk, ADeletedOrUnreadableProjectFileIsSaidAndWrittenOnlyBySaving) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m = 1\n"}, {QStringLiteral("b.py"), "b = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"deleted", [](const QString& path) { return QFile::remove(path); },
         "The project file “Project.korvane” was deleted or moved by another program."},
        {"not a property list",
         [](const QString& path) { return sedInPlace(QStringLiteral("s|<dict>|<dict|"), path); },
         "The project file “Project.korvane” was changed by another program and can’t be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->alerts.clear();
        ASSERT_TRUE(c.make(project.projectFilePath));
        const bool exists = QFileInfo::exists(project.projectFilePath);
        const QByteArray theirs = checksumOf(project.projectFilePath);
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
        EXPECT_EQ(presenter->alerts.front().alert.messageText, QString::fromUtf8(c.message));
        EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(QStringLiteral("The next save")))
            << presenter->alerts.front().alert.informativeText.toStdString();
        EXPECT_EQ(commandOf(project.document), QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py"));
        EXPECT_TRUE(project.document->hasUnsavedChanges());

        const std::uint64_t tab = addTab(window, project.sourcePath(QStringLiteral("b.py")));
        window->closeTabModel(window->tabModelAtIndex(tab));
        project.document->checkProjectFileOnDisk();
        waitPastMainQueueJobsDueWithin(0.3);
        EXPECT_EQ(QFileInfo::exists(project.projectFilePath), exists);
        EXPECT_EQ(checksumOf(project.projectFilePath), theirs);
        EXPECT_EQ(presenter->alerts.size(), 1u)
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();

        window->saveProjectAndSelectedFile();
        EXPECT_TRUE(ProjectWindow::readFile(project.projectFilePath).contains("/main.py</string>"));
        EXPECT_FALSE(project.document->isDocumentEdited());
        EXPECT_EQ(presenter->alerts.size(), 1u)
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    }
}
