// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class IDEApplication;

// The user's scripts: the items of "Startup Items" run after launch, those of "Shutdown Items"
// at quit, and a script chosen from the Scripts menu. A script is an executable file, started
// directly (never through a shell) with no arguments in its own folder, in a process group of
// its own, and given a time limit; a script that runs past it is ended with everything it
// started (its whole process group), without a word, as a timed-out script always was.
//
// Scripts run one at a time while the event loop goes on, so the windows keep painting and
// answering; the quit waits until the shutdown scripts are done. A script that cannot be
// opened, cannot be started or ends with a failure shows one alert naming its kind ("Could not
// run Menu Item script", …) that offers to open it for editing; then the next script runs.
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

    // The kind of script a folder holds, as the alerts name it.
    enum Kind { Startup, Shutdown, Menu };

    // Seconds a script may run before it is stopped; 30 by default. A new limit applies to the
    // script running now too.
    double timeLimit() const { return m_timeLimit; }
    void setTimeLimit(double seconds);

    // Opens the Scripts menu's folder with the desktop's default application ("the script editor").
    void openScriptEditor(QObject* sender);
    // Shows the Scripts menu's folder.
    void openScriptsFolder(QObject* sender);
    // A Scripts menu item: runs the script at `path`.
    void scriptMenuItemActivated(const QString& path);

    // Runs the startup items on the next main-queue turn.
    void runStartupItems();
    // Runs the shutdown items (after any script still running) and returns when they are done.
    void runShutdownItems();
    // Queues every entry of the folder whose name does not begin with ".", in name order.
    void runItemsAtPath(const QString& folder);
    // Queues one script; it starts when the scripts queued before it are done. From another
    // thread the request moves to the main thread.
    void runItemAtPath(const QString& path);
    // Whether a script runs or waits to run.
    bool isRunning() const;
    // Returns once no script runs or waits, the events of the application going on meanwhile.
    void waitUntilDone();
    // The process id of the script running now, or 0.
    qint64 runningProcessId() const;
    Kind kindOfItemInDir(const QString& folder) const;
    // The failure alert; "Edit script" opens the script with the default application.
    void runAlertPanelForItemInDirWithFilenameFormatErrorInfo(const QString& folder, const QString& fileName,
                                                              const QString& format,
                                                              const ErrorInfo* errorInfo);

Q_SIGNALS:
    // Every queued script has run.
    void done();

protected:
    // Opens a file with the desktop's default application for it.
    virtual void openPathWithDefaultApplication(const QString& path);

private:
    struct Running;
    void startNext();
    void finishRunning();

    IDEApplication* m_application;
    double m_timeLimit = 30.0;
    QStringList m_queue;
    std::unique_ptr<Running> m_running;
};
