// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class KVFileWindowController;
class KVProjectSheetsHost;
class KVProjectWindowController;

// The New Project and New File sheets of one workspace window, with what follows them.
//
// New Project: the name sheet, then a folder sheet for the parent folder (cancel goes back to
// the name), then, when an item of that name is there, the replace alert (cancel goes back to
// the folder); then the project is written:
//
//   P/N/                 the project folder (an old item there goes to the Trash)
//   P/N/S/main.py        S = the document's source folder name; the template "main.py"
//   P/N/N.korvane        the untitled project document, moved there
//
// and "main.py" opens in a tab. Cancelling the name sheet closes the window.
//
// New File: the name sheet, then, when the file is there, the replace alert; an empty file is
// made and opened in the current tab.
//
// Every continuation runs on a later main-queue turn. A failure alerts, and then the name sheet
// comes back for another try.
class KVProjectSheetsController : public QObject {
    Q_OBJECT

public:
    // Where the template of a new project's "main.py" is.
    static QString templatePath();

    explicit KVProjectSheetsController(KVProjectSheetsHost* host, QObject* parent = nullptr);
    ~KVProjectSheetsController() override;

    // New Project.
    void editProject(QObject* sender);
    void runNewProjectSheet();
    void newProjectSheetDidEndReturnCode(int returnCode);
    void orderOutNewProjectSheet(bool closeWindow);
    void runProjectSavePanelWithName(const QString& name);
    void runOverwriteDirSheet(const QString& path);
    void overwriteDirSheetDidEndReturnCode(int returnCode, const QString& path);
    void createProjectAtPath(const QString& path);
    void createVirtualEnvAtPath(const QString& path);
    bool saveProjectToDirectory(const QString& path);

    // New File.
    void runNewFileSheetWithDirPath(const QString& folder);
    void fileSheetDidEndReturnCodeContextInfo(int returnCode, const QString& folder);
    void orderOutFileSheet();
    void runOverwriteFileSheet(const QString& path);
    void overwriteFileSheetDidEndReturnCode(int returnCode, const QString& path);
    bool createFileAtPath(const QString& path);

    // The sheets while they are up; none otherwise.
    KVProjectWindowController* projectWindowController() const { return m_projectWindowController.get(); }
    KVFileWindowController* fileWindowController() const { return m_fileWindowController.get(); }

private:
    void createFileFromSheetAtPath(const QString& path);
    QWidget* projectSheetOrHostWindow() const;
    QWidget* fileSheetOrHostWindow() const;

    KVProjectSheetsHost* m_host;
    std::unique_ptr<KVProjectWindowController> m_projectWindowController;
    std::unique_ptr<KVFileWindowController> m_fileWindowController;
};
