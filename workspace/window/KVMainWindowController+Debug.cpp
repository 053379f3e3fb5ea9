// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// Run and debug: starting, stepping and stopping the selected target's script, reading its
// output through the current console strategy, showing each debugger stop, and gathering the
// stack and the local variables of the paused frame.

#include "workspace/window/KVMainWindowController.h"

#include "debug/console/KVConsoleStrategy.h"
#include "debug/console/KVConsoleStrategyLocalVars.h"
#include "debug/console/KVConsoleStrategyStackTrace.h"
#include "debug/console/KVConsoleStrategyTable.h"
#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/runner/ZRDebuggerCommands.h"
#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVShellTextView.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace {

Q_LOGGING_CATEGORY(korvaneRunLog, "korvane.workspace.run")

const QString kPdbPrompt = QStringLiteral("(Pdb)");

// Removes single and double quote characters from both ends.
QString trimmedOfQuotes(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
    while (begin < end && isQuote(text.at(begin)))
        ++begin;
    while (end > begin && isQuote(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A leading "~" expanded, "." and ".." resolved, doubled "/" collapsed.
QString standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(expanded);
}

// Trims blanks and tabs only (not line ends) from both ends.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// --- Commands ---

void KVMainWindowController::run(QObject*)
{
    if (!m_canRun) {
        platform::Presenter::instance().beep();
        return;
    }
    // A project without a selected target, scheme or run action has nothing to run.
    if (!selectedRunAction()) {
        qCWarning(korvaneRunLog, "%s", "nothing to run: the project has no selected target with a run action");
        platform::Presenter::instance().beep();
        return;
    }

    stop(nullptr);
    clearDebugInfo();
    cancelGatherDebugInfoLater();

    setCanRun(false);
    setCanStop(true);
    setBusy(true);
    showConsoleView();
    m_hasHitInitialBreakPoint = false;
    m_currentConsoleStrategy = m_filterConsoleStrategy.get();
    clear(nullptr);

    if (KVDocument* document = projectDocument(); document && !document->filePath().isEmpty()) {
        document->saveDocument([](const platform::Result<void>& saved) {
            if (!saved)
                qCWarning(korvaneRunLog, "%s", qUtf8Printable(saved.error().description()));
        });
    }
    saveAllDirtyFiles();
    if (LXViewController* editor = selectedSourceViewController())
        editor->refresh();

    platform::runOnMainQueueAfter(0, this, [this] { startRunOnNextTurn(); });
}

void KVMainWindowController::startRunOnNextTurn()
{
    // Stopped before it began.
    if (!m_canStop)
        return;
    KVDocument* document = projectDocument();
    const std::shared_ptr<KVRunAction> action = selectedRunAction();
    if (!document || !action) {
        qCWarning(korvaneRunLog, "%s", "nothing to run: the project has no selected target with a run action");
        platform::Presenter::instance().beep();
        setCanRun(true);
        setCanStop(false);
        setBusy(false);
        return;
    }

    const bool breakpointsEnabled = document->breakpointsEnabled();
    // A debugger run always gets a list, empty while the project has no breakpoint yet: the
    // runner takes breakpoint changes only in a run that started with one.
    const std::optional<QVariantList> breakpoints =
        breakpointsEnabled ? std::optional<QVariantList>(allEnabledBreakpointsPlist().value_or(QVariantList()))
                           : std::optional<QVariantList>();

    const QString script = trimmedOfQuotes(evaluatedCommandString(action->commandString()));
    QString interpreter = action->pythonExePath();
    if (interpreter.isEmpty())
        interpreter = KVUserDefaults::instance().pythonExePath();
    interpreter = standardizedPath(trimmedOfQuotes(interpreter));

    QMap<QString, QString> env;
    for (const KVEnvironmentVariable& variable : action->environmentVariables())
        env.insert(variable.name(), variable.value());
    // A bare interpreter name is looked up as a shell would: on the run's PATH, else on ours.
    if (!interpreter.isEmpty() && !interpreter.contains(QLatin1Char('/'))) {
        const QString searchPath = env.value(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        const QString found =
            QStandardPaths::findExecutable(interpreter, searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts));
        if (!found.isEmpty())
            interpreter = found;
    }

    // The child gets its arguments as a vector, never through a shell, so no quote or "$" in
    // a path can change the command.
    const QStringList argumentVector = breakpointsEnabled
                                           ? QStringList{interpreter, QStringLiteral("-m"), QStringLiteral("pdb"), script}
                                           : QStringList{interpreter, script};

    m_runUnderDebugger = breakpointsEnabled;
    m_codeRunner = std::make_unique<ZRCoprocessCodeRunner>(this, QStringList{kPdbPrompt}, QString());
    m_codeRunner->runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        argumentVector, sourceDirPath(), interpreter, env, breakpointsEnabled, breakpoints, identifier());
}

std::shared_ptr<KVRunAction> KVMainWindowController::selectedRunAction() const
{
    KVDocument* document = projectDocument();
    const std::shared_ptr<KVTarget> target = document ? document->selectedTarget() : nullptr;
    const std::shared_ptr<KVScheme> scheme = target ? target->scheme() : nullptr;
    return scheme ? scheme->runAction() : nullptr;
}

void KVMainWindowController::stop(QObject*)
{
    if (!m_canStop)
        return;
    if (m_codeRunner)
        m_codeRunner->stop(identifier());
    killCodeRunner();
    clearDebugInfo();
    if (m_consoleViewController)
        m_consoleViewController->removePrompt();
    setCanRun(true);
    setCanStop(false);
    // The activity display empties the status when it stops, so the status comes after it.
    setBusy(false);
    setStatusText(tr("Stopped."));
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
    connect(console, &KVConsoleViewController::continueRequested, this, [this] { contine(nullptr); });
    connect(console, &KVConsoleViewController::nextRequested, this, [this] { next(nullptr); });
    connect(console, &KVConsoleViewController::stepRequested, this, [this] { step(nullptr); });
    connect(console, &KVConsoleViewController::upRequested, this, [this] { up(nullptr); });
}

void KVMainWindowController::killCodeRunner()
{
    if (!m_codeRunner)
        return;
    m_codeRunner->setDelegate(nullptr);
    m_codeRunner.reset();
}

void KVMainWindowController::clear(QObject* sender)
{
    if (m_consoleViewController)
        m_consoleViewController->clear();
    setStatusText(QStringLiteral(""));
    if (WTTabModel* tab = selectedTabModel()) {
        if (auto* shell = qobject_cast<KVShellViewController*>(tab->representedObject()))
            shell->clear();
    }
    Q_UNUSED(sender);
}

void KVMainWindowController::contine(QObject*)
{
    if (!m_codeRunner)
        return;
    cancelGatherDebugInfoLater();
    clearDebugInfo();
    performCommand(QStringLiteral("c"));
}

void KVMainWindowController::next(QObject*)
{
    if (!m_codeRunner)
        return;
    clearDebugInfo();
    performCommand(QStringLiteral("n"));
}

void KVMainWindowController::step(QObject*)
{
    if (!m_codeRunner)
        return;
    clearDebugInfo();
    performCommand(QStringLiteral("s"));
}

void KVMainWindowController::up(QObject*)
{
    if (!m_codeRunner)
        return;
    clearDebugInfo();
    performCommand(QStringLiteral("u"));
}

// --- Internal operations ---

QString KVMainWindowController::evaluatedCommandString(const QString& string) const
{
    const QString sourceDir = sourceDirPath();
    // The project folder is the source folder without its last component.
    const QString projectDir = QFileInfo(QDir::cleanPath(sourceDir)).path();
    QString evaluated = string;
    evaluated.replace(QLatin1String("$(PROJECT_SOURCE_DIR)"), sourceDir, Qt::CaseSensitive);
    evaluated.replace(QLatin1String("$(PROJECT_ROOT_DIR)"), projectDir, Qt::CaseSensitive);
    return evaluated.isEmpty() ? evaluated : QDir::cleanPath(evaluated);
}

void KVMainWindowController::performCommand(const QString& command)
{
    auto it = m_strategyTab.constFind(KVConsoleStrategyTable::keyForCommand(command));
    m_currentConsoleStrategy = it != m_strategyTab.constEnd() ? it.value() : m_filterConsoleStrategy.get();
    if (!command.isEmpty())
        m_lastCommand = command;
    platform::runOnMainQueueAfter(0.05, this, [this, command] {
        if (m_codeRunner)
            m_codeRunner->performCommandIdentifier(command, identifier());
    });
}

void KVMainWindowController::clearDebugInfo()
{
    m_stackFrameIndex = 0;
    if (LXViewController* editor = selectedSourceViewController())
        editor->highlightLineNumber(0, false);
    if (m_stackTraceViewController)
        m_stackTraceViewController->clearDebugInfo();
    clearLocalVarsDebugInfo();
}

void KVMainWindowController::clearLocalVarsDebugInfo()
{
    if (m_consoleViewController)
        m_consoleViewController->clearDebugInfo();
}

void KVMainWindowController::doneGatheringDebugInfo()
{
    m_currentConsoleStrategy = m_filterConsoleStrategy.get();
}

void KVMainWindowController::cancelGatherDebugInfoLater()
{
    m_gatherDebugInfoJob.cancel();
    m_gatherLocalVarsJob.cancel();
}

void KVMainWindowController::gatherDebugInfoLater()
{
    cancelGatherDebugInfoLater();
    m_gatherDebugInfoJob = platform::runOnMainQueueAfterCancellable(0, this, [this] { gatherDebugInfoNow(); });
}

void KVMainWindowController::gatherDebugInfoNow()
{
    // Only the debugger answers "w"; a run without it has no stack to ask for.
    if (m_codeRunner && m_runUnderDebugger)
        gatherStackTraceDebugInfo();
}

void KVMainWindowController::gatherStackTraceDebugInfo()
{
    m_currentConsoleStrategy = m_stackTraceConsoleStrategy.get();
    m_currentConsoleStrategy->reset();
    if (m_codeRunner)
        m_codeRunner->performCommandIdentifier(QStringLiteral("w"), identifier());
}

void KVMainWindowController::gatherLocalVarsDebugInfo()
{
    if (!KVUserDefaults::instance().debugLocalVariablesVisible()) {
        doneGatheringDebugInfo();
        return;
    }
    m_currentConsoleStrategy = m_localVarsConsoleStrategy.get();
    m_currentConsoleStrategy->reset();
    if (m_codeRunner)
        m_codeRunner->performCommandIdentifier(ZRDebuggerCommands::localVariablesCommand(m_stackFrameIndex),
                                               identifier());
}

// --- KVCodeRunnerDelegate ---

void KVMainWindowController::codeRunnerDidStartup(const QString&) {}

void KVMainWindowController::codeRunnerDidUpdate(const QString&, const QVariant&) {}

void KVMainWindowController::codeRunnerDidSucceed(const QString&, const QVariant&)
{
    clearDebugInfo();
    m_currentConsoleStrategy = m_filterConsoleStrategy.get();
    setCanRun(true);
    setCanStop(false);
    setBusy(false);
    setStatusText(tr("Finished Running."));
    if (LXViewController* editor = selectedSourceViewController(); editor && editor->textView())
        editor->textView()->setFocus();
}

void KVMainWindowController::codeRunnerDidFail(const QString&, const platform::Error& error)
{
    qCWarning(korvaneRunLog, "%s", qUtf8Printable(error.description()));
    m_currentConsoleStrategy = m_filterConsoleStrategy.get();
    if (error.code == 0 && m_consoleViewController)
        m_consoleViewController->append(error.description());
    if (m_codeRunner)
        m_codeRunner->stop(identifier());
    killCodeRunner();
    if (m_consoleViewController)
        m_consoleViewController->removePrompt();
    setCanRun(true);
    setCanStop(false);
    setBusy(false);
    setStatusText(tr("Failed."));
    if (LXViewController* editor = selectedSourceViewController(); editor && editor->textView())
        editor->textView()->setFocus();
}

void KVMainWindowController::codeRunnerWantsQuit(const QString&)
{
    m_lastCommand = QStringLiteral("q");
    performCommand(QStringLiteral("q"));
}

void KVMainWindowController::codeRunnerMessageFromStdout(const QString&, const QString& text)
{
    if (m_currentConsoleStrategy)
        m_currentConsoleStrategy->handleMessagefromStdoutWithPartner(QString(text), *this);
}

void KVMainWindowController::codeRunnerMessageFromStderr(const QString&, const QString& text)
{
    if (m_consoleViewController)
        m_consoleViewController->append(text);
    setBusy(false);
}

QString KVMainWindowController::nameForCodeRunner(KVCodeRunner*)
{
    return QStringLiteral("COMPLETION");
}

// --- KVConsoleStrategyPartner ---

QString KVMainWindowController::currentConsoleStringForConsoleStrategy(KVConsoleStrategy*)
{
    if (!m_consoleViewController || !m_consoleViewController->textView())
        return QString();
    return m_consoleViewController->textView()->toPlainText();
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
    if (lineNumber == 0 || lineNumber == quint64(platform::NotFound) || m_stackFrameIndex != 0)
        return;

    // The debugger's stop before the script's first line goes on to the first breakpoint.
    KVDocument* document = projectDocument();
    if (document && document->breakpointsEnabled() && !m_hasHitInitialBreakPoint && !postMortem) {
        m_hasHitInitialBreakPoint = true;
        performCommand(QStringLiteral("c"));
        return;
    }

    WTTabModel* selected = selectedTabModel();
    if (!selected || selected->type() != KVTabModelTypeSourceCodeFile)
        selectTabWithPath(file);

    gatherDebugInfoLater();
    setCanStop(true);
    setCanRun(true);
    setBusy(false);
    setStatusText(postMortem ? tr("Post Mortem Debugging…") : tr("Paused…"));

    const QString sourceDir = sourceDirPath();
    if (!sourceDir.isEmpty() && file.startsWith(sourceDir)) {
        navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
            KVFileLocation::fileLocationWithURLStringLineNumber(file, lineNumber), false, true);
        activateConsole(nullptr);
    }

    if (LXViewController* editor = selectedSourceViewController())
        editor->highlightLineNumber(lineNumber, lineNumber > 1);
}

void KVMainWindowController::consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_consoleViewController)
        m_consoleViewController->append(text);
    setBusy(false);
}

void KVMainWindowController::consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text)
{
    // The listing runs outermost first; the navigator wants the innermost frame first, without
    // the source lines ("->") and without the current-frame mark.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList frames;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line = trimmedOfBlanks(*it);
        // A line end arrives as "\r\n" from the terminal.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimmedOfBlanks(line);
        if (line.isEmpty() || line.startsWith(QLatin1String("->")))
            continue;
        if (line.startsWith(QLatin1String("> ")))
            line.remove(0, 2);
        frames.append(line);
    }
    if (m_stackTraceViewController)
        m_stackTraceViewController->displayDebugInfo(frames);
    gatherLocalVarsDebugInfo();
}

void KVMainWindowController::consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text)
{
    QList<QVariantMap> rows;
    for (const QString& part : text.split(QStringLiteral("___SEP___"))) {
        const QString trimmed = part.trimmed();
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        rows.append({{QStringLiteral("name"), trimmed.left(equals)}, {QStringLiteral("value"), trimmed.mid(equals + 1)}});
    }
    if (m_consoleViewController) {
        m_consoleViewController->displayDebugInfo(rows);
        const QString prompt = QStringLiteral("\n%1 ").arg(kPdbPrompt);
        if (!currentConsoleStringForConsoleStrategy(nullptr).endsWith(prompt))
            m_consoleViewController->append(prompt);
    }
    doneGatheringDebugInfo();
}

// --- KVConsoleViewControllerDelegate ---

void KVMainWindowController::consoleUserIssuedCommand(KVConsoleViewController*, const QString& command)
{
    if (!m_codeRunner)
        return;
    QString toSend = command;
    if (toSend.trimmed().isEmpty() && !m_lastCommand.isEmpty()) {
        toSend = m_lastCommand;
        // The user sees what is repeated.
        if (m_consoleViewController)
            m_consoleViewController->append(toSend);
    }
    static const QStringList movingCommands = {QStringLiteral("c"), QStringLiteral("continue"), QStringLiteral("n"),
                                               QStringLiteral("next"), QStringLiteral("s"), QStringLiteral("step"),
                                               QStringLiteral("u"), QStringLiteral("up")};
    if (movingCommands.contains(toSend))
        clearDebugInfo();
    performCommand(toSend);
}

QString KVMainWindowController::promptForConsole(KVConsoleViewController*)
{
    return kPdbPrompt;
}

bool KVMainWindowController::isConsoleRunning(KVConsoleViewController*)
{
    return m_canStop;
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
    m_stackFrameIndex = stackFrameIndex;
    navigateToFileLocationInCurrentTab(location);
    showFindIndicatorForLineNumber(location.lineNumber());
    cancelGatherDebugInfoLater();
    clearLocalVarsDebugInfo();
    m_gatherLocalVarsJob =
        platform::runOnMainQueueAfterCancellable(0.05, this, [this] { gatherLocalVarsDebugInfo(); });
}

QString KVMainWindowController::sourceDirPathForStackTraceViewController(KVStackTraceViewController*)
{
    return sourceDirPath();
}
