// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QString>

class IDEApplication;

// The user's scripts: the items of "Startup Items" run after launch, those of "Shutdown Items"
// at quit, and a script chosen from the Scripts menu. A script is an executable file, started
// directly (never through a shell) with no arguments in its own folder, and given a time limit;
// a script that runs past it is stopped without a word, as a timed-out script always was.
//
// A script that cannot be started, cannot be executed or ends with a failure shows one alert
// ("Could not run Startup Item script", …) that offers to open it for editing; then the next
// script runs.
class IDEUserScripts : public QObject {
    Q_OBJECT

public:
    // Why a script failed.
    struct ErrorInfo {
        enum Step { Open, Compile, Run };
        Step step = Run;
        int number = 0; // the exit status of a script that ran
        QString message;
        QString description() const;
    };

    explicit IDEUserScripts(IDEApplication* application, QObject* parent = nullptr);
    ~IDEUserScripts() override;

    // Seconds a script may run before it is stopped; 30 by default.
    double timeLimit() const { return m_timeLimit; }
    void setTimeLimit(double seconds) { m_timeLimit = seconds; }

    // Opens the Scripts menu's folder with the desktop's default application ("the script editor").
    void openScriptEditor(QObject* sender);
    // Shows the Scripts menu's folder.
    void openScriptsFolder(QObject* sender);
    // A Scripts menu item: runs the script at `path`.
    void scriptMenuItemActivated(const QString& path);

    // Runs the startup items on the next main-queue turn.
    void runStartupItems();
    // Runs the shutdown items before returning.
    void runShutdownItems();
    // Runs every entry of the folder whose name does not begin with ".", in name order.
    void runItemsAtPath(const QString& folder);
    // Runs one script and waits for it; from another thread the request moves to the main
    // thread and this returns at once.
    void runItemAtPath(const QString& path);
    // The failure alert; "Edit script" opens the script with the default application.
    void runAlertPanelForItemInDirWithFilenameFormatErrorInfo(const QString& folder, const QString& fileName,
                                                              const QString& format, const ErrorInfo* errorInfo);

protected:
    // Opens a file with the desktop's default application for it.
    virtual void openPathWithDefaultApplication(const QString& path);

private:
    IDEApplication* m_application;
    double m_timeLimit = 30.0;
};
