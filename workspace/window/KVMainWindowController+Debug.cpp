// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's runs: starting, stepping and stopping them, the debugger's output and
// what is gathered at each stop.
#include "workspace/window/KVMainWindowController.h"

#include "debug/console/KVConsoleStrategy.h"
#include "debug/runner/KVCodeRunner.h"

void KVMainWindowController::run(QObject*) {}
void KVMainWindowController::stop(QObject*) {}
void KVMainWindowController::clear(QObject*) {}
void KVMainWindowController::contine(QObject*) {}
void KVMainWindowController::next(QObject*) {}
void KVMainWindowController::step(QObject*) {}
void KVMainWindowController::up(QObject*) {}

QString KVMainWindowController::evaluatedCommandString(const QString& string) const
{
    return string;
}

void KVMainWindowController::performCommand(const QString&) {}
void KVMainWindowController::clearDebugInfo() {}
void KVMainWindowController::clearLocalVarsDebugInfo() {}
void KVMainWindowController::doneGatheringDebugInfo() {}
void KVMainWindowController::cancelGatherDebugInfoLater() {}
void KVMainWindowController::gatherDebugInfoLater() {}
void KVMainWindowController::gatherDebugInfoNow() {}
void KVMainWindowController::gatherStackTraceDebugInfo() {}
void KVMainWindowController::gatherLocalVarsDebugInfo() {}

void KVMainWindowController::killCodeRunner()
{
    if (m_codeRunner)
        m_codeRunner->setDelegate(nullptr);
    m_codeRunner.reset();
}

void KVMainWindowController::codeRunnerDidStartup(const QString&) {}
void KVMainWindowController::codeRunnerDidUpdate(const QString&, const QVariant&) {}
void KVMainWindowController::codeRunnerDidSucceed(const QString&, const QVariant&) {}
void KVMainWindowController::codeRunnerDidFail(const QString&, const platform::Error&) {}
void KVMainWindowController::codeRunnerWantsQuit(const QString&) {}
void KVMainWindowController::codeRunnerMessageFromStdout(const QString&, const QString&) {}
void KVMainWindowController::codeRunnerMessageFromStderr(const QString&, const QString&) {}

QString KVMainWindowController::nameForCodeRunner(KVCodeRunner*)
{
    return QStringLiteral("COMPLETION");
}

QString KVMainWindowController::currentConsoleStringForConsoleStrategy(KVConsoleStrategy*)
{
    return {};
}

QString KVMainWindowController::projectDirPathForConsoleStrategy(KVConsoleStrategy*)
{
    return {};
}

QString KVMainWindowController::sourceDirPathForConsoleStrategy(KVConsoleStrategy*)
{
    return sourceDirPath();
}

QString KVMainWindowController::promptForConsoleStrategy(KVConsoleStrategy*)
{
    return QStringLiteral("(Pdb)");
}

void KVMainWindowController::consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString&,
                                                                               quint64, bool)
{
}

void KVMainWindowController::consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString&) {}
void KVMainWindowController::consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString&) {}
void KVMainWindowController::consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString&) {}

void KVMainWindowController::consoleUserIssuedCommand(KVConsoleViewController*, const QString&) {}

QString KVMainWindowController::promptForConsole(KVConsoleViewController*)
{
    return QStringLiteral("(Pdb)");
}

bool KVMainWindowController::isConsoleRunning(KVConsoleViewController*)
{
    return m_canStop;
}

std::optional<KVStyledString> KVMainWindowController::consoleHighlightedStringForString(KVConsoleViewController*,
                                                                                        const QString&)
{
    return std::nullopt;
}

void KVMainWindowController::stackTraceViewControllerDidActivateFileLocationStackFrameIndex(
    KVStackTraceViewController*, const KVFileLocation&, quint64)
{
}

QString KVMainWindowController::sourceDirPathForStackTraceViewController(KVStackTraceViewController*)
{
    return sourceDirPath();
}
