// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// Run and debug: the window's commands and its answers to the code runner, the console
// strategies, the console and the stack navigator, forwarded to the run coordinator, which
// keeps the run's one state.

#include "workspace/window/KVMainWindowController.h"

#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVReplViewController.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "workspace/window/KVRunCoordinator.h"

#include <QFileInfo>

namespace {

const QString kPdbPrompt = QStringLiteral("(Pdb)");

} // namespace

// --- The run's state ---

bool KVMainWindowController::canRun() const
{
    return m_runCoordinator && m_runCoordinator->canRun();
}

bool KVMainWindowController::canStop() const
{
    return m_runCoordinator && m_runCoordinator->canStop();
}

bool KVMainWindowController::busy() const
{
    return m_runCoordinator && m_runCoordinator->busy();
}

bool KVMainWindowController::canStep() const
{
    return m_runCoordinator && m_runCoordinator->canStep();
}

bool KVMainWindowController::canInterrupt() const
{
    if (WTTabModel* tab = selectedTabModel(); tab && tab->type() == KVTabModelTypeREPL)
        return true;
    return m_runCoordinator && m_runCoordinator->canInterrupt();
}

bool KVMainWindowController::hasHitInitialBreakPoint() const
{
    return m_runCoordinator && m_runCoordinator->hasHitInitialBreakPoint();
}

void KVMainWindowController::runStateDidChange()
{
    const bool run = canRun();
    const bool stop = canStop();
    const bool busyNow = busy();
    if (run != std::exchange(m_lastCanRun, run))
        Q_EMIT canRunChanged(run);
    if (stop != std::exchange(m_lastCanStop, stop))
        Q_EMIT canStopChanged(stop);
    if (busyNow != std::exchange(m_lastBusy, busyNow))
        Q_EMIT busyChanged(busyNow);
    if (m_consoleViewController)
        m_consoleViewController->setIsRunning(canStep());
}

KVCodeRunner* KVMainWindowController::codeRunner() const
{
    return m_runCoordinator ? m_runCoordinator->codeRunner() : nullptr;
}

KVConsoleStrategy* KVMainWindowController::currentConsoleStrategy() const
{
    return m_runCoordinator ? m_runCoordinator->currentConsoleStrategy() : nullptr;
}

KVConsoleStrategy* KVMainWindowController::echoConsoleStrategy() const
{
    return &m_runCoordinator->strategies().echoConsoleStrategy();
}

KVConsoleStrategy* KVMainWindowController::filterConsoleStrategy() const
{
    return &m_runCoordinator->strategies().filterConsoleStrategy();
}

KVConsoleStrategy* KVMainWindowController::stackTraceConsoleStrategy() const
{
    return &m_runCoordinator->strategies().stackTraceConsoleStrategy();
}

KVConsoleStrategy* KVMainWindowController::localVarsConsoleStrategy() const
{
    return &m_runCoordinator->strategies().localVarsConsoleStrategy();
}

KVConsoleStrategy* KVMainWindowController::strategyForCommand(const QString& command) const
{
    return m_runCoordinator->strategies().strategyForCommand(command);
}

quint64 KVMainWindowController::stackFrameIndex() const
{
    return m_runCoordinator ? m_runCoordinator->stackFrameIndex() : 0;
}

const QString& KVMainWindowController::lastCommand() const
{
    static const QString none;
    return m_runCoordinator ? m_runCoordinator->lastCommand() : none;
}

// --- Commands ---

void KVMainWindowController::run(QObject*)
{
    m_runCoordinator->run();
}

void KVMainWindowController::stop(QObject*)
{
    m_runCoordinator->stop();
}

void KVMainWindowController::clear(QObject*)
{
    m_runCoordinator->clear();
}

void KVMainWindowController::contine(QObject*)
{
    m_runCoordinator->contine();
}

void KVMainWindowController::next(QObject*)
{
    m_runCoordinator->next();
}

void KVMainWindowController::step(QObject*)
{
    m_runCoordinator->step();
}

void KVMainWindowController::up(QObject*)
{
    m_runCoordinator->up();
}

void KVMainWindowController::interrupt(QObject*)
{
    if (WTTabModel* tab = selectedTabModel(); tab && tab->type() == KVTabModelTypeREPL) {
        if (auto* repl = qobject_cast<KVReplViewController*>(tab->representedObject()))
            repl->interrupt();
        return;
    }
    m_runCoordinator->interrupt();
}

std::shared_ptr<KVRunAction> KVMainWindowController::selectedRunAction() const
{
    KVDocument* document = projectDocument();
    const std::shared_ptr<KVTarget> target = document ? document->selectedTarget() : nullptr;
    const std::shared_ptr<KVScheme> scheme = target ? target->scheme() : nullptr;
    return scheme ? scheme->runAction() : nullptr;
}

QString KVMainWindowController::evaluatedCommandString(const QString& string) const
{
    return m_runCoordinator->evaluatedCommandString(string);
}

void KVMainWindowController::killCodeRunner()
{
    m_runCoordinator->killCodeRunner();
}

void KVMainWindowController::connectConsoleControlBar()
{
    KVConsoleViewController* console = m_consoleViewController.get();
    if (!console)
        return;
    // Once only, however often it is called.
    disconnect(console, &KVConsoleViewController::continueRequested, this, nullptr);
    disconnect(console, &KVConsoleViewController::nextRequested, this, nullptr);
    disconnect(console, &KVConsoleViewController::stepRequested, this, nullptr);
    disconnect(console, &KVConsoleViewController::upRequested, this, nullptr);
    disconnect(console, &KVConsoleViewController::interruptRequested, this, nullptr);
    disconnect(console, &KVConsoleViewController::toggleLocalVariablesRequested, this, nullptr);
    connect(console, &KVConsoleViewController::continueRequested, this, [this] { contine(nullptr); });
    connect(console, &KVConsoleViewController::nextRequested, this, [this] { next(nullptr); });
    connect(console, &KVConsoleViewController::stepRequested, this, [this] { step(nullptr); });
    connect(console, &KVConsoleViewController::upRequested, this, [this] { up(nullptr); });
    connect(console, &KVConsoleViewController::interruptRequested, this, [this] { interrupt(nullptr); });
    connect(console, &KVConsoleViewController::toggleLocalVariablesRequested, this,
            [this] { togglePaneVisible(KVWindowPane::DebugLocalVariables); });
    console->setIsRunning(canStep());
}

// --- KVCodeRunnerDelegate ---

void KVMainWindowController::codeRunnerDidStartup(const QString&) {}

void KVMainWindowController::codeRunnerDidUpdate(const QString&, const QVariant&) {}

void KVMainWindowController::codeRunnerDidSucceed(const QString&, const QVariant&)
{
    m_runCoordinator->codeRunnerDidSucceed();
}

void KVMainWindowController::codeRunnerDidFail(const QString&, const platform::Error& error)
{
    m_runCoordinator->codeRunnerDidFail(error);
}

void KVMainWindowController::codeRunnerWantsQuit(const QString&)
{
    m_runCoordinator->codeRunnerWantsQuit();
}

void KVMainWindowController::codeRunnerMessageFromStdout(const QString&, const QString& text)
{
    m_runCoordinator->codeRunnerMessageFromStdout(text);
}

void KVMainWindowController::codeRunnerMessageFromStderr(const QString&, const QString& text)
{
    m_runCoordinator->codeRunnerMessageFromStderr(text);
}

void KVMainWindowController::codeRunnerDidWaitAtPrompt(const QString&)
{
    m_runCoordinator->codeRunnerDidWaitAtPrompt();
}

QString KVMainWindowController::nameForCodeRunner(KVCodeRunner*)
{
    return QStringLiteral("COMPLETION");
}

// --- KVConsoleStrategyPartner ---

QString KVMainWindowController::currentConsoleStringForConsoleStrategy(KVConsoleStrategy*)
{
    return m_runCoordinator->currentConsoleString();
}

QString KVMainWindowController::projectDirPathForConsoleStrategy(KVConsoleStrategy*)
{
    KVDocument* document = projectDocument();
    return document ? QFileInfo(document->filePath()).path() : QString();
}

QString KVMainWindowController::sourceDirPathForConsoleStrategy(KVConsoleStrategy*)
{
    return sourceDirPath();
}

QString KVMainWindowController::promptForConsoleStrategy(KVConsoleStrategy*)
{
    return kPdbPrompt;
}

void KVMainWindowController::consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*,
                                                                               const QString& file,
                                                                               quint64 lineNumber, bool postMortem)
{
    m_runCoordinator->didBreakInFile(file, lineNumber, postMortem);
}

void KVMainWindowController::consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text)
{
    m_runCoordinator->printToConsole(text);
}

void KVMainWindowController::consoleStrategyPrintProgramOutputToConsole(KVConsoleStrategy*, const QString& text)
{
    m_runCoordinator->printProgramOutputToConsole(text);
}

void KVMainWindowController::consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text)
{
    m_runCoordinator->didGatherStackTraceDebugInfo(text);
}

void KVMainWindowController::consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text)
{
    m_runCoordinator->didGatherLocalVarsDebugInfo(text);
}

// --- KVConsoleViewControllerDelegate ---

void KVMainWindowController::consoleUserIssuedCommand(KVConsoleViewController*, const QString& command)
{
    m_runCoordinator->consoleUserIssuedCommand(command);
}

QString KVMainWindowController::promptForConsole(KVConsoleViewController*)
{
    return kPdbPrompt;
}

bool KVMainWindowController::isConsoleRunning(KVConsoleViewController*)
{
    return m_runCoordinator && m_runCoordinator->isConsoleRunning();
}

bool KVMainWindowController::consoleTakesProgramInput(KVConsoleViewController*)
{
    return m_runCoordinator
           && (m_runCoordinator->state() == KVRunState::Running || m_runCoordinator->state() == KVRunState::Starting);
}

void KVMainWindowController::consoleUserEndedInput(KVConsoleViewController*)
{
    m_runCoordinator->consoleUserEndedInput();
}

std::optional<KVStyledString> KVMainWindowController::consoleHighlightedStringForString(KVConsoleViewController*,
                                                                                        const QString& string)
{
    LXViewController* editor = selectedSourceViewController();
    LXSyntaxHighlighter* highlighter = editor ? editor->highlighter() : nullptr;
    // Without a source tab the row still shows its text, unstyled.
    if (!highlighter)
        return KVStyledString{string, {}};
    const std::optional<LXHighlightRuns> runs = highlighter->highlightedStringForStringOfGrammar(string, QStringLiteral("py"));
    if (!runs)
        return KVStyledString{string, {}};
    KVStyledString styled{string, {}};
    for (const LXHighlightRun& run : *runs)
        styled.formats.append({int(run.offset), int(run.length), LXCharFormatForStyle(run.style)});
    return styled;
}

// --- KVStackTraceViewControllerDelegate ---

void KVMainWindowController::stackTraceViewControllerDidActivateFileLocationStackFrameIndex(
    KVStackTraceViewController*, const KVFileLocation& location, quint64 stackFrameIndex)
{
    m_runCoordinator->didActivateStackFrame(location, stackFrameIndex);
}

QString KVMainWindowController::sourceDirPathForStackTraceViewController(KVStackTraceViewController*)
{
    return sourceDirPath();
}
