// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/welcome/KVWelcomeTableCellView.h"
#include "app/welcome/KVWelcomeWindowController.h"
#include "platform/Presenter.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ReadableDocument : public platform::Document {
public:
    platform::Result<void> readFromData(const QByteArray&, const QString&) override { return {}; }
};

// Counts what the welcome window asks of the document controller.
class CountingDocumentController : public platform::DocumentController {
public:
    int made = 0;
    std::function<void()> whileMaking;
    platform::Document* makeDocument(const QString&) override
    {
        ++made;
        if (whileMaking)
            whileMaking();
        return new ReadableDocument;
    }
};

class WelcomeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::DocumentController::instance(), &controller);
        controller.clearRecentDocuments();
    }
    void TearDown() override
    {
        for (platform::Document* doc : controller.documents())
            doc->close();
        controller.clearRecentDocuments();
    }
    QString makeProject(const QString& relative)
    {
        const QString path = QDir::home().filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).canonicalFilePath();
    }

    CountingDocumentController controller;
    KVWelcomeWindowController welcome;
};

} // namespace

TEST_F(WelcomeWindow, GreetsWithTheNameAndVersion)
{
    EXPECT_EQ(welcome.titleText(), QStringLiteral("Welcome to %1").arg(QCoreApplication::applicationName()));
    EXPECT_TRUE(welcome.versionText().startsWith(QStringLiteral("Version ")));
    EXPECT_FALSE(welcome.wantsExampleProjButton());
}

TEST_F(WelcomeWindow, RowsShowTheRecentProjectsNameAndFolder)
{
    const QString older = makeProject(QStringLiteral("work/Older/Older.korvane"));
    const QString newer = makeProject(QStringLiteral("work/Demo/Demo.korvane"));
    controller.noteNewRecentDocumentPath(older);
    controller.noteNewRecentDocumentPath(newer);
    welcome.showWindow(nullptr);

    QTableWidget* table = welcome.tableView();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(welcome.objectValueForRow(0), newer);
    auto* cell = qobject_cast<KVWelcomeTableCellView*>(table->cellWidget(0, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textField()->text(), QStringLiteral("Demo"));
    const QString home = QDir::home().canonicalPath() == QDir::homePath() ? QStringLiteral("~") : QDir::homePath();
    EXPECT_EQ(cell->pathLabel()->text(), home + QStringLiteral("/work/Demo"));
    EXPECT_FALSE(cell->imageView()->pixmap().isNull());
}

TEST_F(WelcomeWindow, DoubleClickOpensTheProjectOnceAndClosesTheWindow)
{
    const QString path = makeProject(QStringLiteral("Demo/Demo.korvane"));
    controller.noteNewRecentDocumentPath(path);
    welcome.showWindow(nullptr);
    // A second double click while the first one is opening does nothing.
    controller.whileMaking = [&] {
        EXPECT_TRUE(welcome.isBusy());
        welcome.doubleClick(0);
    };
    welcome.doubleClick(0);

    EXPECT_EQ(controller.made, 1);
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documents().front()->filePath(), path);
    EXPECT_FALSE(welcome.window()->isVisible());
    EXPECT_FALSE(welcome.isBusy());
}

TEST_F(WelcomeWindow, DoubleClickOnNoRowDoesNothing)
{
    controller.noteNewRecentDocumentPath(makeProject(QStringLiteral("Demo/Demo.korvane")));
    welcome.showWindow(nullptr);
    welcome.doubleClick(-1);
    welcome.doubleClick(1);
    EXPECT_EQ(controller.made, 0);
    EXPECT_TRUE(welcome.window()->isVisible());
}

TEST_F(WelcomeWindow, ProjectThatCannotBeOpenedIsReportedAndTheWindowComesBack)
{
    // Closed for good, the welcome window would leave no window and the application would end.
    platform::ScopedRecordingPresenter presenter;
    controller.noteNewRecentDocumentPath(QDir::home().filePath(QStringLiteral("gone/Gone.korvane")));
    welcome.showWindow(nullptr);
    welcome.doubleClick(0);
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(welcome.window()->isVisible());
    EXPECT_FALSE(welcome.isBusy());
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("The project \u201cGone.korvane\u201d could not be opened."));
}

TEST_F(WelcomeWindow, NewProjectWorksWithNoRecentProjects)
{
    welcome.showWindow(nullptr);
    EXPECT_EQ(welcome.tableView()->rowCount(), 0);
    welcome.newProjectButton()->click();
    EXPECT_EQ(controller.made, 1);
    EXPECT_EQ(controller.documents().size(), 1);
    EXPECT_FALSE(welcome.window()->isVisible());
}

TEST_F(WelcomeWindow, ShowingAgainFollowsTheRecentListAndOpensOnTheScreen)
{
    welcome.showWindow(nullptr);
    const QRect screen = welcome.window()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(welcome.window()->frameGeometry()));
    // Left partly off the screen, it comes back inside it.
    welcome.window()->move(screen.right() - 50, screen.bottom() - 50);
    welcome.close();
    controller.noteNewRecentDocumentPath(makeProject(QStringLiteral("Demo/Demo.korvane")));
    welcome.showWindow(nullptr);
    EXPECT_TRUE(welcome.window()->isVisible());
    EXPECT_EQ(welcome.tableView()->rowCount(), 1);
    EXPECT_TRUE(screen.contains(welcome.window()->frameGeometry()));
}
