// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A real project window on a project written into a temporary folder:
//
//   korvane::testing::ProjectWindow project({{"main.py", "print(1)\n"}}, {"main.py"});
//   ASSERT_TRUE(project.open());
//   KVMainWindowController* window = project.controller;
//
// The project file "Project.korvane" lies in the folder, its sources in "source/". The New
// Project sheet that follows a window without tabs is only counted; closing the window (at
// the end of the test at the latest) closes it without asking, so unsaved text is not written.

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/SettingsStore.h"
#include "workspace/window/KVMainWindowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

#include <gtest/gtest.h>

namespace korvane::testing {

// The window controller with its loading hooks in reach of tests.
class TestableMainWindowController : public KVMainWindowController {
public:
    using KVMainWindowController::newRepresentedObjectWithContentsOfURLString;
    using KVMainWindowController::updateUIForEnteringViewingMode;
    using KVMainWindowController::updateUIForExitingViewingMode;
    using KVMainWindowController::windowDidVirginLoad;
};

// The pane settings a window reads, put back as they were when the test ends.
class PaneSettingsRestorer {
public:
    PaneSettingsRestorer() {
        KVUserDefaults& s = KVUserDefaults::instance();
        m_values = {s.tabsListViewVisible(), s.statusBarVisible(),   s.navigatorViewVisible(),
                    s.canvasViewVisible(),   s.consoleViewVisible(), s.debugLocalVariablesVisible()};
    }
    ~PaneSettingsRestorer() {
        KVUserDefaults& s = KVUserDefaults::instance();
        s.setTabsListViewVisible(m_values[0]);
        s.setStatusBarVisible(m_values[1]);
        s.setNavigatorViewVisible(m_values[2]);
        s.setCanvasViewVisible(m_values[3]);
        s.setConsoleViewVisible(m_values[4]);
        s.setDebugLocalVariablesVisible(m_values[5]);
    }
    PaneSettingsRestorer(const PaneSettingsRestorer&) = delete;
    PaneSettingsRestorer& operator=(const PaneSettingsRestorer&) = delete;

private:
    QList<bool> m_values;
};

class ProjectWindow {
public:
    // `files`: path below the source folder → contents. `tabs`: the saved tabs' URL strings
    // (source files relative to the source folder), `selectedTab` the saved selection.
    explicit ProjectWindow(const QMap<QString, QByteArray>& files = {{QStringLiteral("main.py"),
                                                                      "print('hello')\n"}},
                           const QStringList& tabs = {QStringLiteral("main.py")}, int selectedTab = 0,
                           bool breakpointsEnabled = false)
        : m_previousEditProject(KVMainWindowController::hooks().editProject) {
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        root = QDir(m_dir.path()).canonicalPath();
        sourceDir = root + QStringLiteral("/source/");
        projectFilePath = root + QStringLiteral("/Project.korvane");
        QDir().mkpath(sourceDir);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(sourcePath(it.key()), it.value());
        writeFile(projectFilePath, projectPlist(tabs, selectedTab, breakpointsEnabled));
        KVMainWindowController::hooks().editProject = [this](KVMainWindowController&) { ++newProjectSheets; };
    }

    ~ProjectWindow() {
        close();
        KVMainWindowController::hooks().editProject = m_previousEditProject;
        KVDocument::setWindowControllerFactory(m_previousFactory);
    }

    ProjectWindow(const ProjectWindow&) = delete;
    ProjectWindow& operator=(const ProjectWindow&) = delete;

    // Reads the project and shows its window; false when either fails.
    bool open() {
        KVDocument::setWindowControllerFactory([] { return new TestableMainWindowController; });
        document = new KVDocument;
        if (!document->readFromFile(projectFilePath, KVDocument::ProjectFileType).ok())
            return false;
        document->makeWindowControllers();
        controller = dynamic_cast<TestableMainWindowController*>(document->mainWindowController());
        if (!controller)
            return false;
        controller->showWindow();
        QCoreApplication::processEvents();
        return controller->isWindowLoaded();
    }

    // Closes the window without the close question and lets the document go.
    void close() {
        if (controller)
            controller->close();
        controller = nullptr;
        delete document.data();
        QCoreApplication::processEvents();
    }

    QString sourcePath(const QString& name) const { return sourceDir + name; }

    static bool writeFile(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The editor of the tab at `index`, or none.
    LXViewController* editorAt(std::uint64_t index) const {
        return controller ? KVMainWindowController::sourceViewControllerOfTabModel(
                                controller->tabModelAtIndex(index))
                          : nullptr;
    }

    QString root;
    QString sourceDir;
    QString projectFilePath;
    QPointer<KVDocument> document;
    TestableMainWindowController* controller = nullptr;
    int newProjectSheets = 0;

private:
    static QByteArray projectPlist(const QStringList& tabs, int selectedTab, bool breakpointsEnabled) {
        QByteArray tabEntries;
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            const QString& tab = tabs.at(i);
            QString type = QStringLiteral("KVTabModelTypeSourceCodeFile");
            if (tab == KVProjectSettingsURLString)
                type = KVTabModelTypeProjectSettings;
            else if (tab == QLatin1String("REPL"))
                type = KVTabModelTypeREPL;
            else if (tab.startsWith(QLatin1String("http")) || tab.startsWith(QLatin1String("file:")))
                type = KVTabModelTypeWebLocation;
            tabEntries +=
                "\t\t<dict>\n\t\t\t<key>URLString</key>\n\t\t\t<string>" + tab.toHtmlEscaped().toUtf8() +
                "</string>\n\t\t\t<key>index</key>\n\t\t\t<integer>" + QByteArray::number(i) +
                "</integer>\n\t\t\t<key>selected</key>\n\t\t\t<" + (i == selectedTab ? "true" : "false") +
                "/>\n\t\t\t<key>title</key>\n\t\t\t<string>" +
                QFileInfo(tab).fileName().toHtmlEscaped().toUtf8() +
                "</string>\n\t\t\t<key>type</key>\n\t\t\t<string>" + type.toUtf8() +
                "</string>\n\t\t</dict>\n";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n"
               "\t<key>breakpoints</key>\n\t<dict>\n\t\t<key>all</key>\n\t\t<array/>\n\t</dict>\n"
               "\t<key>breakpointsEnabled</key>\n\t<" +
               QByteArray(breakpointsEnabled ? "true" : "false") +
               "/>\n"
               "\t<key>selectedTabIndex</key>\n\t<integer>" +
               QByteArray::number(selectedTab) +
               "</integer>\n"
               "\t<key>selectedTargetName</key>\n\t<string>Default</string>\n"
               "\t<key>sourceDirName</key>\n\t<string>source</string>\n"
               "\t<key>tabs</key>\n\t<array>\n" +
               tabEntries +
               "\t</array>\n"
               "\t<key>targets</key>\n\t<array>\n\t\t<dict>\n"
               "\t\t\t<key>name</key>\n\t\t\t<string>Default</string>\n"
               "\t\t\t<key>scheme</key>\n\t\t\t<dict>\n"
               "\t\t\t\t<key>name</key>\n\t\t\t\t<string>default</string>\n"
               "\t\t\t\t<key>runAction</key>\n\t\t\t\t<dict>\n"
               "\t\t\t\t\t<key>commandString</key>\n\t\t\t\t\t<string>$(PROJECT_SOURCE_DIR)/main.py</"
               "string>\n"
               "\t\t\t\t\t<key>environmentVariables</key>\n\t\t\t\t\t<array/>\n"
               "\t\t\t\t\t<key>pythonExePath</key>\n\t\t\t\t\t<string>/usr/bin/python3</string>\n"
               "\t\t\t\t</dict>\n"
               "\t\t\t\t<key>selectedActionName</key>\n\t\t\t\t<string>run</string>\n"
               "\t\t\t</dict>\n\t\t</dict>\n\t</array>\n"
               "\t<key>version</key>\n\t<integer>2</integer>\n"
               "</dict>\n</plist>\n";
    }

    QTemporaryDir m_dir;
    std::function<void(KVMainWindowController&)> m_previousEditProject;
    // What the application registers at start.
    KVDocument::WindowControllerFactory m_previousFactory = [] { return new KVMainWindowController; };
};

// An editor's text, or a marker when there is no editor.
inline QString textOf(LXViewController* editor) {
    return editor ? editor->sourceString() : QStringLiteral("<no editor>");
}

// Types at the end of the editor's text, as the user would.
inline void typeAtEnd(LXViewController* editor, const QString& text) {
    LXTextView* view = editor->textView();
    view->setSelectedRange({std::uint64_t(view->string().size()), 0});
    view->insertText(text);
}

// Opens a source tab of the file, which may fail to decode, and answers the selected tab's index.
inline std::uint64_t openSourceTab(KVMainWindowController* controller, const QString& path) {
    platform::Error error;
    controller->addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error);
    return controller->selectedTabIndex();
}

// Opens a source tab of a readable file and answers the selected tab's index.
inline std::uint64_t addTab(KVMainWindowController* controller, const QString& path) {
    platform::Error error;
    EXPECT_TRUE(controller->addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error))
        << error.description().toStdString();
    return controller->selectedTabIndex();
}

} // namespace korvane::testing
