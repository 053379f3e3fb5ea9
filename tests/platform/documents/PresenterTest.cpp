// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

// Checks how sheets, alerts and the folder panel hand back their answer. A begin call returns at
// once and its continuation runs later from the event loop, so the tests capture the answer in an
// optional and spin the loop until it is set. The continuations capture locals by reference, so a
// test must wait for them before it returns. Most of the tests drive live Qt dialogs under a
// parent window; one puts a scripted recorder in the presenter's place, and one needs just an
// Alert value.
TEST(Presenter, ASheetsContinuationRunsOnTheNextTurnWithTheReturnCode) {
    QWidget window;
    window.show();
    // Declared after window, so it is destroyed first. beginSheet makes window its parent, and a
    // window destroyed earlier would delete this stack object as its child.
    QDialog sheet;
    std::optional<int> code;
    Presenter::instance().beginSheet(&sheet, &window, [&](int returnCode) { code = returnCode; });
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.parentWidget(), &window);
    EXPECT_EQ(sheet.windowType(), Qt::Sheet);
    // Hides the sheet at once but leaves the continuation to the event loop, so code is still
    // empty until the wait below.
    Presenter::endSheet(&sheet, 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(code.has_value()); // not inside endSheet
    QTRY_VERIFY_WITH_TIMEOUT(code.has_value(), 10000);
    EXPECT_EQ(*code, 1);

    // Begun again, the sheet has one continuation, with the new code.
    int calls = 0;
    Presenter::instance().beginSheet(&sheet, &window, [&](int returnCode) {
        ++calls;
        code = returnCode;
    });
    Presenter::endSheet(&sheet, 0);
    QTRY_VERIFY_WITH_TIMEOUT(calls == 1, 10000);
    // One more pass of the loop gives a second delivery the chance to raise calls to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(*code, 0);
}

TEST(Presenter, ARecordingPresenterAnswersFromItsScript) {
    // Takes the place of Presenter::instance() while in scope; the arrow reaches the recorder's
    // script and its log.
    ScopedRecordingPresenter recording;
    Alert alert;
    alert.style = Alert::Critical;
    alert.messageText = QStringLiteral("“Demo” already exists. Do you want to replace it?");
    alert.addButton(QStringLiteral("Cancel"), AlertDefaultReturn)
        .addButton(QStringLiteral("Replace"), AlertAlternateReturn);
    // Nothing is scripted yet, so the alert answers its default, here the code of its first
    // button.
    EXPECT_EQ(Presenter::instance().runModalAlert(alert), AlertDefaultReturn);
    // One scripted answer, used by the next alert, which is the sheet below.
    recording->answers.push_back(AlertAlternateReturn);
    std::optional<int> code;
    QWidget window;
    Presenter::instance().beginAlertSheet(alert, &window, [&](int c) { code = c; });
    EXPECT_FALSE(code.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(code.has_value(), 10000);
    EXPECT_EQ(*code, AlertAlternateReturn);
    Presenter::instance().beep();
    EXPECT_EQ(recording->beeps, 1);
    // The modal alert is entry 0 and the sheet entry 1. The size is asserted because the lines
    // below index the log.
    ASSERT_EQ(recording->alerts.size(), 2u);
    EXPECT_TRUE(recording->alerts[1].asSheet);
    EXPECT_EQ(recording->alerts[1].window, &window);
    EXPECT_EQ(recording->messageTexts().first(), alert.messageText);

    std::optional<QString> folder;
    recording->folderPaths.push_back(QStringLiteral("/projects"));
    Presenter::instance().beginChooseFolderSheet(&window, QStringLiteral("Choose"), QStringLiteral("Create"),
                                                 [&](const QString& path) { folder = path; });
    EXPECT_FALSE(folder.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(folder.has_value(), 10000);
    EXPECT_EQ(*folder, QStringLiteral("/projects"));
    // Without the reset, the wait below would be met by the first sheet's path.
    folder.reset();
    Presenter::instance().beginChooseFolderSheet(&window, QString(), QString(),
                                                 [&](const QString& path) { folder = path; });
    QTRY_VERIFY_WITH_TIMEOUT(folder.has_value(), 10000);
    EXPECT_TRUE(folder->isEmpty()); // cancelled
}

TEST(Presenter, TheFolderPanelOpensInTheHomeFolderWhereverTheProgramStarted) {
    QWidget window;
    window.show();
    const QString started = QDir::currentPath();
    // Moves away from the home folder, so a panel that opened in the current folder would be told
    // apart from one that opens at home.
    ASSERT_TRUE(QDir::setCurrent(QDir::rootPath()));
    std::optional<QString> folder;
    Presenter::instance().beginChooseFolderSheet(
        &window, QStringLiteral("Choose a Folder for the New Project"), QStringLiteral("Create"),
        [&](const QString& path) { folder = path; });
    // The current folder belongs to the whole process, so it is restored before an assertion can
    // leave the test.
    QDir::setCurrent(started);
    auto* panel = window.findChild<QFileDialog*>();
    ASSERT_NE(panel, nullptr);
    // Titled for what it asks, its button saying what it does.
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose a Folder for the New Project"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Create"));
    // Canonical on both sides, so a home folder reached through a symbolic link still compares
    // equal.
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(QDir::homePath()).canonicalPath());
    panel->reject();
    QTRY_VERIFY_WITH_TIMEOUT(folder.has_value(), 10000);
    EXPECT_TRUE(folder->isEmpty());
}

TEST(Presenter, ButtonsAnswerTheirPositionUnlessGivenACode) {
    Alert alert;
    alert.addButton(QStringLiteral("Save"))
        .addButton(QStringLiteral("Don't Save"))
        .addButton(QStringLiteral("Cancel"));
    EXPECT_EQ(alert.buttons[0].returnCode, AlertFirstButtonReturn);
    EXPECT_EQ(alert.buttons[2].returnCode, AlertThirdButtonReturn);
    EXPECT_EQ(alert.defaultReturnCode(), AlertFirstButtonReturn);
    // An alert without buttons has the same default code as one whose first button has no code of
    // its own.
    EXPECT_EQ(Alert().defaultReturnCode(), AlertFirstButtonReturn);
}

TEST(Presenter, EscapeAndTheCloseButtonAnswerTheChoiceThatChangesNothing) {
    struct Case {
        QStringList titles;
        int cancelIndex;   // given with addCancelButton, or -1
        int expectedIndex; // the button Escape answers
    };
    // Without a marked cancel button the first one answers: Escape on "Try Again/Quit Anyway"
    // gives index 0. With index 2 marked, the answer is AlertFirstButtonReturn + 2. The empty row
    // covers an alert with no buttons given.
    const Case cases[] = {
        {{QStringLiteral("Keep Changes"), QStringLiteral("Reload")}, -1, 0},
        {{QStringLiteral("Cancel"), QStringLiteral("Delete")}, -1, 0},
        {{QStringLiteral("Try Again"), QStringLiteral("Quit Anyway")}, -1, 0},
        {{QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}, 2, 2},
        {{QStringLiteral("Restore Defaults"), QStringLiteral("Cancel")}, 1, 1},
        {{}, -1, 0},
    };
    QWidget window;
    window.show();
    for (const Case& each : cases) {
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(each.titles.join(QLatin1Char('/')).toStdString() + (closed ? " closed" : " Escape"));
            Alert alert;
            for (int i = 0; i < each.titles.size(); ++i) {
                if (i == each.cancelIndex)
                    alert.addCancelButton(each.titles.at(i));
                else
                    alert.addButton(each.titles.at(i));
            }
            std::optional<int> code;
            Presenter::instance().beginAlertSheet(alert, &window, [&](int c) { code = c; });
            // Finds this pass's box because the pass before waited until its own box was gone from
            // the window.
            QMessageBox* box = window.findChild<QMessageBox*>();
            ASSERT_NE(box, nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 10000);
            if (closed)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(code.has_value(), 10000);
            EXPECT_EQ(*code, AlertFirstButtonReturn + each.expectedIndex);
            // The box deletes itself on close.
            QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QMessageBox*>(), 10000);
        }
    }
}
