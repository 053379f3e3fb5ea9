// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVApplication.h"
#include "app/application/KVMainMenu.h"
#include "app/documents/KVDocumentController.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/PreferencesWindow.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks the action up by objectName, which carries the command string, because the visible title
// can change with the settings. Submenus are not searched, and a command that is not found gives
// null, so callers assert before using the result.
QAction* findCommand(QMenu* menu, const char* command) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String(command))
            return action;
    }
    return nullptr;
}

} // namespace

TEST(MainMenu, ScriptsMenuIsTaggedAndListsTheUsersScripts) {
    QTemporaryDir support;
    KVApplication application(support.path());
    // An empty file is enough because only its name is listed: "Build.scpt" appears as "Build",
    // without the suffix.
    QFile script(QDir(application.scriptsDirPath()).filePath(QStringLiteral("Build.scpt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    KVDocumentController controller(&application);
    QMenuBar menuBar;
    KVBuildMainMenu(&menuBar, application, controller);

    QMenu* scripts = IDEApplication::scriptsMenuIn(&menuBar);
    ASSERT_NE(scripts, nullptr);
    QStringList titles;
    // A separator has no useful text, so it is written as "---". One list comparison then checks
    // the titles, their order and the separator's place.
    for (const QAction* action : scripts->actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open Scripts Folder"), QStringLiteral("---"),
                                   QStringLiteral("Build")}));
}

TEST(MainMenu, ControlCommaOpensThePreferences) {
    QTemporaryDir support;
    KVApplication application(support.path());
    KVDocumentController controller(&application);
    QWidget window;
    // The window owns the menu bar as its child, and the shortcut is looked up in the window that
    // receives the key.
    auto* menuBar = new QMenuBar(&window);
    KVBuildMainMenu(menuBar, application, controller);
    window.show();
    window.activateWindow();
    // Qt matches shortcuts against the active window, so the key press has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    // The pointer is tested first because there may be no preferences window yet while the
    // condition is polled.
    QTRY_VERIFY_WITH_TIMEOUT(application.preferencesWindow() && application.preferencesWindow()->isVisible(),
                             10000);
    application.preferencesWindow()->close();
}

TEST(MainMenu, ViewMenuTitlesFollowTheSettingsWhenItOpens) {
    QTemporaryDir support;
    KVApplication application(support.path());
    KVDocumentController controller(&application);
    QMenuBar menuBar;
    KVBuildMainMenu(&menuBar, application, controller);
    QMenu* view = menuBar.actions().at(2)->menu(); // after File and Edit
    ASSERT_NE(view, nullptr);
    QAction* console = findCommand(view, "toggleConsoleViewVisible:");
    ASSERT_NE(console, nullptr);

    // The settings object is shared by the whole process. The starting value is kept so that the
    // second trigger can be checked to put it back.
    auto& defaults = KVUserDefaults::instance();
    const bool before = defaults.consoleViewVisible();
    console->trigger();
    EXPECT_EQ(defaults.consoleViewVisible(), !before);
    // Emitting the signal stands in for opening the menu, which is when the title is brought up to
    // date. If the console started visible, the trigger hid it and the title must now read "Show
    // Debug Area".
    Q_EMIT view->aboutToShow();
    EXPECT_EQ(console->text(),
              before ? QStringLiteral("Show Debug Area") : QStringLiteral("Hide Debug Area"));
    console->trigger();
    EXPECT_EQ(defaults.consoleViewVisible(), before);
}

TEST(MainMenu, ViewMenuTurnsTheCanvasOnAndOff) {
    QTemporaryDir support;
    KVApplication application(support.path());
    KVDocumentController controller(&application);
    QMenuBar menuBar;
    KVBuildMainMenu(&menuBar, application, controller);
    QAction* canvas = findCommand(menuBar.actions().at(2)->menu(), "toggleCanvasViewVisible:");
    ASSERT_NE(canvas, nullptr);
    auto& defaults = KVUserDefaults::instance();
    const bool before = defaults.canvasViewVisible();
    // Two triggers flip the shared setting and flip it back, so other tests find it unchanged.
    canvas->trigger();
    EXPECT_EQ(defaults.canvasViewVisible(), !before);
    canvas->trigger();
    EXPECT_EQ(defaults.canvasViewVisible(), before);
}
