// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/welcome/KVWelcomeTableCellView.h"
#include "app/welcome/KVWelcomeWindowController.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Drives the welcome window against a document controller that counts the documents it is asked to
// make. A test notes recent paths, shows the window, double-clicks a row or asks for a new
// project, then checks the documents, the alerts and whether the window is still up. The documents
// made here accept whatever data they are given, so an opening that fails does so because of what
// stands at the path. The recent list and the open documents belong to the controller, so the
// fixture clears the list before and after each test and closes what was opened. Opening is done
// by the time doubleClick() returns, so nothing waits.
class ReadableDocument : public platform::Document {
public:
    platform::Result<void> readFromData(const QByteArray&, const QString&) override { return {}; }
};

// Counts what the welcome window asks of the document controller.
class CountingDocumentController : public platform::DocumentController {
public:
    int made = 0;
    // Runs inside makeDocument(), that is, in the middle of an opening. A test sets it to act on
    // the window while it is busy; left empty, it is skipped.
    std::function<void()> whileMaking;
    platform::Document* makeDocument(const QString&) override {
        // Counted before the hook runs, so a second opening started from within the hook would
        // show up in the count as well.
        ++made;
        if (whileMaking)
            whileMaking();
        return new ReadableDocument;
    }
};

class WelcomeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is handed no controller, so the tests hold only if the shared instance is the
        // one declared in this fixture.
        ASSERT_EQ(platform::DocumentController::instance(), &controller);
        controller.clearRecentDocuments();
    }
    void TearDown() override {
        // TearDown() runs before the fixture's members are destroyed, so the documents are closed
        // while their controller still exists.
        for (platform::Document* doc : controller.documents())
            doc->close();
        controller.clearRecentDocuments();
    }
    // Makes an empty file below the home folder, with the folders leading to it. The canonical
    // path is returned so that comparisons hold even where the home folder is reached through a
    // symbolic link; the file must exist by then, or that path would be empty.
    QString makeProject(const QString& relative) {
        const QString path = QDir::home().filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).canonicalFilePath();
    }

    // Stays above welcome, so the controller exists before the window is built and is destroyed
    // after it.
    CountingDocumentController controller;
    KVWelcomeWindowController welcome;
};

} // namespace

TEST_F(WelcomeWindow, GreetsWithTheNameAndVersion) {
    EXPECT_EQ(welcome.titleText(), QStringLiteral("Welcome to %1").arg(QCoreApplication::applicationName()));
    EXPECT_TRUE(welcome.versionText().startsWith(QStringLiteral("Version ")));
    EXPECT_FALSE(welcome.wantsExampleProjButton());
}

TEST_F(WelcomeWindow, RowsShowTheRecentProjectsNameAndFolder) {
    const QString older = makeProject(QStringLiteral("work/Older/Older.korvane"));
    const QString newer = makeProject(QStringLiteral("work/Demo/Demo.korvane"));
    controller.noteNewRecentDocumentPath(older);
    controller.noteNewRecentDocumentPath(newer);
    welcome.showWindow(nullptr);

    QTableWidget* table = welcome.tableView();
    ASSERT_EQ(table->rowCount(), 2);
    // The path noted last comes first, so row 0 is the newer project.
    EXPECT_EQ(welcome.objectValueForRow(0), newer);
    // Gives null if the cell holds some other widget, which the assertion below catches before the
    // cell is used.
    auto* cell = qobject_cast<KVWelcomeTableCellView*>(table->cellWidget(0, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textField()->text(), QStringLiteral("Demo"));
    const QString home =
        QDir::home().canonicalPath() == QDir::homePath() ? QStringLiteral("~") : QDir::homePath();
    EXPECT_EQ(cell->pathLabel()->text(), home + QStringLiteral("/work/Demo"));
    EXPECT_FALSE(cell->imageView()->pixmap().isNull());
}

TEST_F(WelcomeWindow, DoubleClickOpensTheProjectOnceAndClosesTheWindow) {
    const QString path = makeProject(QStringLiteral("Demo/Demo.korvane"));
    controller.noteNewRecentDocumentPath(path);
    welcome.showWindow(nullptr);
    // A second double click while the first one is opening does nothing.
    controller.whileMaking = [&] {
        EXPECT_TRUE(welcome.isBusy());
        // Re-enters the window from within the first opening. If it were let through, made would
        // reach 2 and the hook would run again.
        welcome.doubleClick(0);
    };
    welcome.doubleClick(0);

    EXPECT_EQ(controller.made, 1);
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documents().front()->filePath(), path);
    EXPECT_FALSE(welcome.window()->isVisible());
    EXPECT_FALSE(welcome.isBusy());
}

TEST_F(WelcomeWindow, DoubleClickOnNoRowDoesNothing) {
    controller.noteNewRecentDocumentPath(makeProject(QStringLiteral("Demo/Demo.korvane")));
    welcome.showWindow(nullptr);
    // With one project listed only row 0 exists, so -1 and 1 are the nearest values outside on
    // either side.
    welcome.doubleClick(-1);
    welcome.doubleClick(1);
    EXPECT_EQ(controller.made, 0);
    EXPECT_TRUE(welcome.window()->isVisible());
}

TEST_F(WelcomeWindow, ProjectThatCannotBeOpenedIsReportedAndTheWindowComesBack) {
    // Closed for good, the welcome window would leave no window and the application would end.
    // What stands in a project's place since it was last opened is never read: a named pipe
    // would block the window for good, a device would be read without end. Each answers at
    // once with an alert that says what it is.
    const QString home = QDir::home().filePath(QStringLiteral("special"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Folder.korvane")));
    const QString pipe = home + QStringLiteral("/Pipe.korvane");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = home + QStringLiteral("/Device.korvane");
    // A symbolic link, so the path ends in .korvane while what it leads to is a device. The alert
    // is expected to name the target, "zero", and not the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString socketPath = home + QStringLiteral("/Socket.korvane");
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    // Zeroed so that the path copied in below is followed by a terminating null, which memcpy does
    // not add.
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less, to keep one byte for that terminator: with the 108-byte array of Linux, a
    // path of up to 107 bytes fits.
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    // Binding is what creates the socket's entry in the file system; nothing listens on it.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closes the descriptor on each way out from here on, including a fatal assertion in the loop,
    // which returns early.
    const auto closeSocket = qScopeGuard([socketFd] { ::close(socketFd); });

    struct Case {
        QString path;
        QString name;   // in the alert's message
        QString reason; // in its informative text
        bool listed;    // still among the recent projects: only one that is gone leaves them
    };
    const Case cases[] = {
        {QDir::home().filePath(QStringLiteral("gone/Gone.korvane")), QStringLiteral("Gone.korvane"),
         QStringLiteral("is no longer listed among the recent projects"), false},
        {pipe, QStringLiteral("Pipe.korvane"), QStringLiteral("it is a named pipe, not a regular file"),
         true},
        {device, QStringLiteral("zero"), QStringLiteral("it is a device, not a regular file"), true},
        {socketPath, QStringLiteral("Socket.korvane"), QStringLiteral("it is a socket, not a regular file"),
         true},
        {home + QStringLiteral("/Folder.korvane"), QStringLiteral("Folder.korvane"),
         QStringLiteral("it is a folder, not a regular file"), true},
    };
    // A healthy project that stays listed throughout, to show that dropping a missing one leaves
    // its neighbours alone.
    const QString other = makeProject(QStringLiteral("kept/Kept.korvane"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Created anew for each case, so the single alert expected below belongs to this case.
        platform::ScopedRecordingPresenter presenter;
        controller.clearRecentDocuments();
        controller.noteNewRecentDocumentPath(other);
        // Noted after the other one, so that it stands in row 0, the row double-clicked below.
        controller.noteNewRecentDocumentPath(c.path);
        // Kept in the form the controller stores, which can differ from c.path: the link to the
        // device is listed under its target. Looking for c.path afterwards could then miss it.
        const QString noted = controller.recentDocumentPaths().value(0);
        welcome.showWindow(nullptr);
        welcome.doubleClick(0);
        EXPECT_TRUE(controller.documents().isEmpty());
        EXPECT_TRUE(welcome.window()->isVisible());
        EXPECT_FALSE(welcome.isBusy());
        ASSERT_EQ(presenter->alerts.size(), 1u);
        // The device is listed by its own name, which names no project.
        EXPECT_EQ(presenter->alerts.front().alert.messageText,
                  c.name.endsWith(QLatin1String(".korvane"))
                      ? QStringLiteral("The project \u201c%1\u201d could not be opened.").arg(c.name)
                      : QStringLiteral("\u201c%1\u201d could not be opened.").arg(c.name));
        EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(c.reason))
            << presenter->alerts.front().alert.informativeText.toStdString();
        const QStringList listed = controller.recentDocumentPaths();
        EXPECT_EQ(listed.contains(noted), c.listed);
        EXPECT_TRUE(listed.contains(other));
        // The table has to follow the list at once: two rows while the failed entry stays, one
        // after the missing project is dropped.
        EXPECT_EQ(welcome.tableView()->rowCount(), c.listed ? 2 : 1);
    }
}

TEST_F(WelcomeWindow, NewProjectWorksWithNoRecentProjects) {
    welcome.showWindow(nullptr);
    EXPECT_EQ(welcome.tableView()->rowCount(), 0);
    // The button takes the same way through makeDocument() as an opening, but needs no row to
    // exist.
    welcome.newProjectButton()->click();
    EXPECT_EQ(controller.made, 1);
    EXPECT_EQ(controller.documents().size(), 1);
    EXPECT_FALSE(welcome.window()->isVisible());
}

TEST_F(WelcomeWindow, ShowingAgainFollowsTheRecentListAndOpensOnTheScreen) {
    welcome.showWindow(nullptr);
    // The available area leaves out panels and docks, so a window inside it is not covered by
    // them.
    const QRect screen = welcome.window()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(welcome.window()->frameGeometry()));
    // Left partly off the screen, it comes back inside it.
    welcome.window()->move(screen.right() - 50, screen.bottom() - 50);
    welcome.close();
    // Noted while the window is closed, so the row can only appear if showing the window reads the
    // list again.
    controller.noteNewRecentDocumentPath(makeProject(QStringLiteral("Demo/Demo.korvane")));
    welcome.showWindow(nullptr);
    EXPECT_TRUE(welcome.window()->isVisible());
    EXPECT_EQ(welcome.tableView()->rowCount(), 1);
    // The move above left a strip of 51 pixels on the screen: in an area from 0 to 1919 the left
    // edge lands at 1869. contains() wants the whole frame inside, so showing the window must have
    // moved it back.
    EXPECT_TRUE(screen.contains(welcome.window()->frameGeometry()));
}
