// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/IDEUserScripts.h"

#include "app/application/AppLog.h"
#include "app/application/IDEApplication.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <cmath>

namespace {

// The first lines of a script's error output, enough for an alert.
QString errorOutputSummary(const QByteArray& output)
{
    QString text = QString::fromUtf8(output).trimmed();
    constexpr int limit = 2000;
    if (text.size() > limit)
        text = text.left(limit) + QStringLiteral("…");
    return text;
}

} // namespace

QString IDEUserScripts::ErrorInfo::description() const
{
    static const char* const steps[] = {"open", "compile", "run"};
    return QStringLiteral("{step = %1; number = %2; message = \"%3\"}")
        .arg(QLatin1String(steps[step]))
        .arg(number)
        .arg(message);
}

IDEUserScripts::IDEUserScripts(IDEApplication* application, QObject* parent)
    : QObject(parent), m_application(application)
{
}

IDEUserScripts::~IDEUserScripts() = default;

void IDEUserScripts::openScriptEditor(QObject*)
{
    if (!m_application->scriptsDirPath().isEmpty())
        openPathWithDefaultApplication(m_application->scriptsDirPath());
}

void IDEUserScripts::openScriptsFolder(QObject*)
{
    if (!m_application->scriptsDirPath().isEmpty())
        openPathWithDefaultApplication(m_application->scriptsDirPath());
}

void IDEUserScripts::scriptMenuItemActivated(const QString& path)
{
    runItemAtPath(path);
}

void IDEUserScripts::runStartupItems()
{
    platform::runOnMainQueueAfter(0, this, [this] { runItemsAtPath(m_application->startupItemsDirPath()); });
}

void IDEUserScripts::runShutdownItems()
{
    runItemsAtPath(m_application->shutdownItemsDirPath());
}

void IDEUserScripts::runItemsAtPath(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        qCWarning(korvaneAppLog, "%s",
                  qUtf8Printable(tr("Could not find Startup Items folder at path: %1:\n\n%2")
                                     .arg(folder, tr("The folder does not exist."))));
        return;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        if (!name.startsWith(QLatin1Char('.')))
            runItemAtPath(dir.filePath(name));
    }
}

void IDEUserScripts::runItemAtPath(const QString& path)
{
    if (!platform::isMainThread()) {
        QPointer<IDEUserScripts> self(this);
        platform::runOnMainQueue([self, path] {
            if (self)
                self->runItemAtPath(path);
        });
        return;
    }

    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString fileName = info.fileName();

    ErrorInfo error;
    QString format;
    if (!info.isFile() || !info.isExecutable()) {
        error.step = ErrorInfo::Open;
        error.message = info.exists() ? tr("The file is not an executable program.") : tr("The file does not exist.");
        format = tr("Could not open Startup Item '%1'\n\n%2");
    } else {
        QProcess process;
        process.setProgram(info.absoluteFilePath());
        process.setWorkingDirectory(folder);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted()) {
            error.step = ErrorInfo::Compile;
            error.message = process.errorString();
            format = tr("Syntax error encountered while compiling Startup Item '%1'\n\n%2");
        } else {
            const int limit = int(std::lround(m_timeLimit * 1000));
            if (!process.waitForFinished(limit)) {
                // A script past its time limit is stopped silently.
                process.kill();
                process.waitForFinished();
                qCInfo(korvaneAppLog, "Stopped the script %s after its time limit", qUtf8Printable(path));
                return;
            }
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                return;
            error.step = ErrorInfo::Run;
            error.number = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
            error.message = errorOutputSummary(process.readAllStandardError());
            if (error.message.isEmpty()) {
                error.message = process.exitStatus() == QProcess::NormalExit
                                    ? tr("The script ended with exit status %1.").arg(error.number)
                                    : tr("The script crashed.");
            }
            format = tr("Runtime error encountered while running Startup Item '%1'\n\n%2");
        }
    }
    runAlertPanelForItemInDirWithFilenameFormatErrorInfo(folder, fileName, format, &error);
}

void IDEUserScripts::runAlertPanelForItemInDirWithFilenameFormatErrorInfo(const QString& folder,
                                                                           const QString& fileName,
                                                                           const QString& format,
                                                                           const ErrorInfo* errorInfo)
{
    const QString word = folder == m_application->startupItemsDirPath() ? tr("Startup") : tr("Shutdown");
    platform::Alert alert;
    alert.messageText = tr("Could not run %1 Item script").arg(word);
    alert.informativeText = format.arg(fileName, errorInfo ? errorInfo->message : QString());
    alert.addButton(tr("OK"));
    alert.addButton(tr("Edit script"));
    if (platform::Presenter::instance().runModalAlert(alert) == platform::AlertSecondButtonReturn)
        openPathWithDefaultApplication(QDir(folder).filePath(fileName));
    if (errorInfo)
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(errorInfo->description()));
}

void IDEUserScripts::openPathWithDefaultApplication(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
