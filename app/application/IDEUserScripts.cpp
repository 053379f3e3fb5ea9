// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/IDEUserScripts.h"

#include "app/application/AppLog.h"
#include "app/application/IDEApplication.h"
#include "platform/FileReader.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first lines of a script's error output, enough for an alert.
QString errorOutputSummary(const QByteArray& output) {
    // Trimmed first, so that output of nothing but white space counts as empty and finishRunning()
    // falls back to a message of its own.
    QString text = QString::fromUtf8(output).trimmed();
    constexpr int limit = 2000;
    if (text.size() > limit)
        text = text.left(limit) + QStringLiteral("…");
    return text;
}

} // namespace

// The script running now: its process in a group of its own and its time limit.
struct IDEUserScripts::Running {
    QString path;
    QProcess process;
    QTimer limit;
    // Runs from the launch of the process, so that a changed limit can take off the time already
    // used.
    QElapsedTimer clock;
    // Set just before the time limit kills the group, so that finishRunning() can tell this end
    // from a crash and show no alert.
    bool timedOut = false;

    void startLimit(double seconds) {
        // The limit counts from the script's start, not from this call. With 12 s gone, a new
        // limit of 30 s leaves 18000 ms; a new limit of 10 s would give -2000, is raised to 0 and
        // fires on the next event loop turn.
        const qint64 left =
            std::max<qint64>(0, std::llround(seconds * 1000) - (clock.isValid() ? clock.elapsed() : 0));
        limit.start(std::chrono::milliseconds(left));
    }
};

QString IDEUserScripts::ErrorInfo::description() const {
    // Indexed by ErrorInfo::Step, so the order must stay that of the enum.
    static const char* const steps[] = {"open", "compile", "run"};
    // The message is filled in last, so a "%1" inside it is not taken for a place to fill.
    return QStringLiteral("{step = %1; number = %2; message = \"%3\"}")
        .arg(QLatin1String(steps[step]))
        .arg(number)
        .arg(message);
}

IDEUserScripts::IDEUserScripts(IDEApplication* application, QObject* parent)
    : QObject(parent), m_application(application) {}

IDEUserScripts::~IDEUserScripts() {
    m_queue.clear();
    if (m_running) {
        // A negative id signals the whole process group, which the child made for itself with
        // setpgid(). The test for a positive id matters: without a process the id is 0, and
        // kill(0) would hit the application's own group.
        if (const qint64 pid = m_running->process.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        // Must come before the wait, since waitForFinished() can emit finished() and so call
        // finishRunning() on an object being destroyed.
        m_running->process.disconnect(this);
        m_running->process.waitForFinished(1000);
    }
}

void IDEUserScripts::openScriptEditor(QObject*) {
    if (!m_application->scriptsDirPath().isEmpty())
        openPathWithDefaultApplication(m_application->scriptsDirPath());
}

void IDEUserScripts::openScriptsFolder(QObject*) {
    if (!m_application->scriptsDirPath().isEmpty())
        openPathWithDefaultApplication(m_application->scriptsDirPath());
}

void IDEUserScripts::scriptMenuItemActivated(const QString& path) {
    runItemAtPath(path);
}

void IDEUserScripts::runStartupItems() {
    // The folder path is looked up when the job runs, not when it is queued.
    platform::runOnMainQueueAfter(0, this, [this] { runItemsAtPath(m_application->startupItemsDirPath()); });
}

void IDEUserScripts::runShutdownItems() {
    runItemsAtPath(m_application->shutdownItemsDirPath());
    // Queueing starts at most one script; the rest are started by finishRunning() from the events
    // handled during this wait.
    waitUntilDone();
}

void IDEUserScripts::runItemsAtPath(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        qCWarning(korvaneAppLog, "%s",
                  qUtf8Printable(tr("Could not find Startup Items folder at path: %1:\n\n%2")
                                     .arg(folder, tr("The folder does not exist."))));
        return;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // No check of the type here: a folder or a file that is not executable is queued too, and
    // startNext() shows the alert for it.
    for (const QString& name : entries) {
        if (!name.startsWith(QLatin1Char('.')))
            runItemAtPath(dir.filePath(name));
    }
}

void IDEUserScripts::runItemAtPath(const QString& path) {
    if (!platform::isMainThread()) {
        // The object may be gone before the main thread gets to the job, so the job holds a
        // QPointer and a copy of the path.
        QPointer<IDEUserScripts> self(this);
        platform::runOnMainQueue([self, path] {
            if (self)
                self->runItemAtPath(path);
        });
        return;
    }
    m_queue.append(path);
    // While a script runs, the entry just waits: finishRunning() calls startNext() when that
    // script ends.
    if (!m_running)
        startNext();
}

void IDEUserScripts::setTimeLimit(double seconds) {
    m_timeLimit = seconds;
    // Once the timer has fired it is no longer active, and the script's group has already been
    // killed, so there is nothing left to extend.
    if (m_running && m_running->limit.isActive())
        m_running->startLimit(seconds);
}

bool IDEUserScripts::isRunning() const {
    return m_running || !m_queue.isEmpty();
}

qint64 IDEUserScripts::runningProcessId() const {
    return m_running ? m_running->process.processId() : 0;
}

void IDEUserScripts::waitUntilDone() {
    // Not a nested QEventLoop: this also runs while the application quits, when such a loop
    // would return at once.
    while (isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Compares the paths as text. Another spelling of the same folder, such as one with a trailing
// slash, counts as Menu.
IDEUserScripts::Kind IDEUserScripts::kindOfItemInDir(const QString& folder) const {
    if (folder == m_application->startupItemsDirPath())
        return Startup;
    if (folder == m_application->shutdownItemsDirPath())
        return Shutdown;
    return Menu;
}

void IDEUserScripts::startNext() {
    // Goes on past items that cannot be opened, each with its own alert, until one is running or
    // the queue is empty. m_running is tested on each round because an alert runs events, and a
    // process may fail while it is being started.
    while (!m_running && !m_queue.isEmpty()) {
        const QString path = m_queue.takeFirst();
        const QFileInfo info(path);
        if (!info.isFile() || !info.isExecutable()) {
            ErrorInfo error;
            error.step = ErrorInfo::Open;
            // What is no regular file (a named pipe, a folder) is named as what it is.
            struct stat kind;
            if (!info.exists())
                error.message = tr("The file does not exist.");
            else if (::stat(QFile::encodeName(path).constData(), &kind) == 0 && !S_ISREG(kind.st_mode))
                error.message = platform::notARegularFileReason(kind.st_mode);
            else
                error.message = tr("The file is not an executable program.");
            runAlertPanelForItemInDirWithFilenameFormatErrorInfo(
                info.absolutePath(), info.fileName(), tr("Could not open %1 Item '%2'\n\n%3"), &error);
            continue;
        }
        auto running = std::make_unique<Running>();
        running->path = path;
        QProcess& process = running->process;
        process.setProgram(info.absoluteFilePath());
        process.setWorkingDirectory(info.absolutePath());
        // A script that reads its input meets the end of file at once instead of waiting for it
        // until the time limit. Its output is thrown away as well; only the error output is kept,
        // for the alert.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        // A group of its own, so that the time limit ends whatever the script started too.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(&process, &QProcess::finished, this, [this] { finishRunning(); });
        // Qt sends no finished() for a process that failed to start, so that case is handled here.
        // A crash is followed by finished(), and acting on it here too would handle the same end
        // twice.
        connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finishRunning();
        });
        running->limit.setSingleShot(true);
        connect(&running->limit, &QTimer::timeout, this, [this] {
            if (!m_running)
                return;
            // The script is not cleaned up here: the kill makes the process finish, and finished()
            // then leads to finishRunning().
            m_running->timedOut = true;
            if (const qint64 pid = m_running->process.processId(); pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
        });
        // Stored before start(), since finishRunning() takes the script from m_running and may be
        // called by a failure during start().
        m_running = std::move(running);
        process.start();
        // Null when start() has already failed and finishRunning() has taken the script away.
        if (m_running) {
            m_running->clock.start();
            m_running->startLimit(m_timeLimit);
        }
    }
    if (!isRunning())
        Q_EMIT done();
}

void IDEUserScripts::finishRunning() {
    if (!m_running)
        return;
    // Taken out first: the alert below runs events, and the next script waits for it.
    std::unique_ptr<Running> finished = std::move(m_running);
    finished->limit.stop();
    QProcess& process = finished->process;
    const QFileInfo info(finished->path);
    ErrorInfo error;
    QString format;
    // The order of the tests matters. A process that never started has no exit status to judge,
    // and one killed by the time limit looks like a crash, so both are sorted out before the exit
    // status is read.
    if (process.error() == QProcess::FailedToStart) {
        error.step = ErrorInfo::Compile;
        error.message = process.errorString();
        format = tr("Could not start %1 Item '%2'\n\n%3");
    } else if (finished->timedOut) {
        qCInfo(korvaneAppLog, "Stopped the script %s and what it started after its time limit",
               qUtf8Printable(finished->path));
    } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error.step = ErrorInfo::Run;
        // A crashed script has no exit status of its own, so -1 is reported: exit status 3 gives
        // 3, death by a signal gives -1.
        error.number = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        error.message = errorOutputSummary(process.readAllStandardError());
        if (error.message.isEmpty()) {
            error.message = process.exitStatus() == QProcess::NormalExit
                                ? tr("The script ended with exit status %1.").arg(error.number)
                                : tr("The script crashed.");
        }
        format = tr("Runtime error encountered while running %1 Item '%2'\n\n%3");
    }
    // Deleted on a later turn: this runs inside the process's own signal.
    finished->process.disconnect(this);
    // The lambda is now the only owner, and the process goes with it once the timer has fired.
    // That can happen while the alert below is open, so the alert uses only info, error and
    // format, which do not refer to the process.
    QTimer::singleShot(0, [gone = std::shared_ptr<Running>(std::move(finished))] {});
    // The format stays empty after a normal end with status 0 and after a timeout, and both pass
    // without an alert.
    if (!format.isEmpty())
        runAlertPanelForItemInDirWithFilenameFormatErrorInfo(info.absolutePath(), info.fileName(), format,
                                                             &error);
    startNext();
}

void IDEUserScripts::runAlertPanelForItemInDirWithFilenameFormatErrorInfo(const QString& folder,
                                                                          const QString& fileName,
                                                                          const QString& format,
                                                                          const ErrorInfo* errorInfo) {
    QString word;
    switch (kindOfItemInDir(folder)) {
    case Startup:
        word = tr("Startup");
        break;
    case Shutdown:
        word = tr("Shutdown");
        break;
    case Menu:
        word = tr("Menu");
        break;
    }
    platform::Alert alert;
    alert.messageText = tr("Could not run %1 Item script").arg(word);
    // The call with several arguments fills all places in one pass, so a "%1" in a file name or an
    // error message stays as it is.
    alert.informativeText = format.arg(word, fileName, errorInfo ? errorInfo->message : QString());
    alert.addButton(tr("OK"));
    alert.addButton(tr("Edit script"));
    if (platform::Presenter::instance().runModalAlert(alert) == platform::AlertSecondButtonReturn)
        openPathWithDefaultApplication(QDir(folder).filePath(fileName));
    // Logged only after the alert is closed.
    if (errorInfo)
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(errorInfo->description()));
}

void IDEUserScripts::openPathWithDefaultApplication(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
