// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVRunCoordinator.h"

#include "debug/console/KVConsoleStrategy.h"
#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/process/ZRPttyCoprocess.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/runner/ZRDebuggerCommands.h"
#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVShellViewController.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/breakpoints/LXBreakpoint.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/FileReader.h"
#include "platform/Presenter.h"
#include "workspace/window/KVRunHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(korvaneRunLog, "korvane.workspace.run")

const QString kPdbPrompt = QStringLiteral("(Pdb)");

// A Stop whose runner has not reported the child's end by then ends anyway.
constexpr int stopTimeoutMilliseconds = 3000;
// A debugger command that takes longer than this means the script runs again; a quick step
// keeps "Paused…" without a flicker.
constexpr int runningStatusMilliseconds = 250;

// Why the script cannot be run, or nothing when it can be read. The debugger would otherwise
// stop in its own code, which failed to open the script, and show that as the run's stop.
// Why the file cannot be used as `mode` (R_OK for a script, X_OK for an interpreter) asks; empty
// when it can.
QString whyFileCannotBeUsed(const QString& path, int mode) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return platform::notARegularFileReason(info.st_mode);
    if (::access(native.constData(), mode) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

} // namespace

KVRunCoordinator::KVRunCoordinator(KVRunHost& host) : m_host(host) {
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    m_stopTimeout.setSingleShot(true);
    m_stopTimeout.setInterval(stopTimeoutMilliseconds);
    connect(&m_stopTimeout, &QTimer::timeout, this, [this] {
        if (m_state == KVRunState::Stopping) {
            qCWarning(korvaneRunLog, "%s", "the stopped run did not report its end; it is left behind");
            finishStopping();
        }
    });
    m_runningStatusTimer.setSingleShot(true);
    m_runningStatusTimer.setInterval(runningStatusMilliseconds);
    connect(&m_runningStatusTimer, &QTimer::timeout, this, [this] {
        if (m_state == KVRunState::Running)
            m_host.setStatusText(tr("Running…"));
    });
}

QString KVRunCoordinator::runIdentifier() const {
    return m_host.runIdentifier();
}

KVRunCoordinator::~KVRunCoordinator() {
    // Its window is going: nothing is told any more.
    blockSignals(true);
    killCodeRunner();
}

void KVRunCoordinator::setState(KVRunState state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

// --- Commands ---

void KVRunCoordinator::run() {
    if (!canRun()) {
        platform::Presenter::instance().beep();
        return;
    }
    // A project without a selected target, scheme or run action has nothing to run.
    if (!m_host.selectedRunAction()) {
        qCWarning(korvaneRunLog, "%s",
                  "nothing to run: the project has no selected target with a run action");
        platform::Presenter::instance().beep();
        return;
    }

    // Running again while the debugger waits ends that run at once.
    if (m_codeRunner)
        m_codeRunner->stop(m_host.runIdentifier());
    killCodeRunner();
    clearDebugInfo();
    cancelGatherDebugInfoLater();

    KVDocument* document = m_host.projectDocument();
    m_underDebugger = document && document->breakpointsEnabled();
    m_hasHitInitialBreakPoint = false;
    m_postMortem = false;
    m_pendingStop.reset();
    m_gathering = Gathering::None;
    m_answer.clear();
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    setState(KVRunState::Starting);
    clear();
    // The console shows, and takes the keys: what the user types while the script runs is
    // its input (an answer to input()), never an edit of the source in the editor.
    m_host.activateRunConsole();

    // A file that could not be saved would make the run one of other text than the window
    // shows: it does not start, and the alert on the window says which files and why (the
    // project file among them: the run takes its settings from the window, so it goes on).
    if (!m_host.saveProjectAndUnsavedFiles()) {
        setState(KVRunState::Idle);
        m_host.setStatusText(tr("Not run: a file could not be saved."));
        return;
    }
    if (LXViewController* editor = m_host.selectedSourceViewController())
        editor->refresh();
    // From here on the text shown may move away from the text the debugger runs.
    m_lineMap.stop();
    if (m_underDebugger)
        m_lineMap.start();

    platform::runOnMainQueueAfter(0, this, [this] { startRunOnNextTurn(); });
}

QString KVRunCoordinator::evaluatedCommandString(const QString& string) const {
    const QString sourceDir = m_host.sourceDirPath();
    // The project folder is the source folder without its last component.
    const QString projectDir = QFileInfo(QDir::cleanPath(sourceDir)).path();
    QString evaluated = string;
    evaluated.replace(QLatin1String("$(PROJECT_SOURCE_DIR)"), sourceDir, Qt::CaseSensitive);
    evaluated.replace(QLatin1String("$(PROJECT_ROOT_DIR)"), projectDir, Qt::CaseSensitive);
    return evaluated.isEmpty() ? evaluated : QDir::cleanPath(evaluated);
}

QString KVRunCoordinator::scriptPathForRunAction(const KVRunAction& action) const {
    const QStringList words = ZRPttyCoprocess::splitShellWords(action.commandString());
    return words.isEmpty() ? QString() : evaluatedCommandString(words.first());
}

QStringList KVRunCoordinator::argumentVectorForRunAction(const KVRunAction& action,
                                                         bool underDebugger) const {
    QString interpreter = action.pythonExePath();
    if (interpreter.isEmpty())
        interpreter = KVUserDefaults::instance().pythonExePath();
    // Blanks around the path are a paste's, not the path's.
    interpreter = ZRPttyCoprocess::standardizedPath(ZRPttyCoprocess::trimmedOfQuotes(interpreter.trimmed()));
    // A bare interpreter name is looked up as a shell would: on the run's PATH, else on ours.
    if (!interpreter.isEmpty() && !interpreter.contains(QLatin1Char('/'))) {
        const QString searchPath = KVEnvironmentVariable::envVarsDictFromArray(action.environmentVariables())
                                       .value(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        const QString found = QStandardPaths::findExecutable(
            interpreter, searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts));
        if (!found.isEmpty())
            interpreter = found;
    }

    // The command names the script and its arguments; the words are split first, so a project
    // folder with blanks in its name stays one word, and only the script is taken as a path.
    QStringList words = ZRPttyCoprocess::splitShellWords(action.commandString());
    QStringList argumentVector{interpreter};
    if (underDebugger)
        argumentVector << QStringLiteral("-m") << QStringLiteral("pdb");
    if (!words.isEmpty()) {
        words.removeFirst();
        argumentVector << scriptPathForRunAction(action);
    }
    const QString sourceDir = m_host.sourceDirPath();
    const QString projectDir = QFileInfo(QDir::cleanPath(sourceDir)).path();
    for (QString word : std::as_const(words)) {
        word.replace(QLatin1String("$(PROJECT_SOURCE_DIR)"), sourceDir, Qt::CaseSensitive);
        word.replace(QLatin1String("$(PROJECT_ROOT_DIR)"), projectDir, Qt::CaseSensitive);
        argumentVector << word;
    }
    return argumentVector;
}

void KVRunCoordinator::startRunOnNextTurn() {
    // Stopped before it began.
    if (m_state != KVRunState::Starting || m_codeRunner)
        return;
    KVDocument* document = m_host.projectDocument();
    const std::shared_ptr<KVRunAction> action = m_host.selectedRunAction();
    if (!document || !action) {
        qCWarning(korvaneRunLog, "%s",
                  "nothing to run: the project has no selected target with a run action");
        platform::Presenter::instance().beep();
        setState(KVRunState::Idle);
        return;
    }

    // A debugger run always gets a list, empty while the project has no breakpoint yet: the
    // runner takes breakpoint changes only in a run that started with one.
    const std::optional<QVariantList> breakpoints =
        m_underDebugger
            ? std::optional<QVariantList>(m_host.allEnabledBreakpointsPlist().value_or(QVariantList()))
            : std::optional<QVariantList>();
    const QMap<QString, QString> env =
        KVEnvironmentVariable::envVarsDictFromArray(action->environmentVariables());

    // The child gets its arguments as a vector, never through a shell, so no quote or "$" in
    // a path can change the command.
    const QStringList argumentVector = argumentVectorForRunAction(*action, m_underDebugger);
    // What cannot work is said in words of the settings before anything starts, and the
    // settings stay as they are.
    const auto fail = [this](const QString& why) {
        if (KVConsoleViewController* console = m_host.consoleViewController()) {
            console->removePrompt();
            console->append(why);
        }
        endRun();
        m_host.setStatusText(tr("Failed."));
    };
    // A quote left open would swallow the rest of the command into one word ("Bob's" would
    // reach the script as "Bobs"); a shell refuses such a command, and so does the run.
    QChar unclosedQuote;
    ZRPttyCoprocess::splitShellWords(action->commandString(), &unclosedQuote);
    if (!unclosedQuote.isNull())
        return fail(tr("The command “%1” cannot be run: a %2 quote in it is not closed.")
                        .arg(action->commandString(), unclosedQuote));
    // The child starts in the source folder, where a relative interpreter or script is looked for.
    const QDir sourceDir(m_host.sourceDirPath());
    if (!argumentVector.first().contains(QLatin1Char('/')) && !argumentVector.first().isEmpty()) {
        // A bare name that the run's PATH does not hold.
        return fail(tr("The interpreter “%1” cannot be run: it is not found on the run’s PATH.")
                        .arg(argumentVector.first()));
    }
    if (!argumentVector.first().isEmpty()) {
        const QString interpreter = sourceDir.absoluteFilePath(argumentVector.first());
        if (const QString reason = whyFileCannotBeUsed(interpreter, X_OK); !reason.isEmpty())
            return fail(tr("The interpreter “%1” cannot be run: %2.").arg(interpreter, reason));
    }
    const qsizetype scriptIndex = m_underDebugger ? 3 : 1;
    if (argumentVector.size() > scriptIndex) {
        const QString script = sourceDir.absoluteFilePath(argumentVector.at(scriptIndex));
        if (const QString reason = whyFileCannotBeUsed(script, R_OK); !reason.isEmpty())
            return fail(tr("The script “%1” cannot be run: %2.").arg(script, reason));
    }
    // A name with "=" in it would reach the child as another variable, and an empty one as none.
    for (const KVEnvironmentVariable& variable : action->environmentVariables()) {
        if (variable.name().isEmpty() || variable.name().contains(QLatin1Char('=')))
            return fail(tr("The environment variable “%1” cannot be set: its name is empty or holds “=”.")
                            .arg(variable.name()));
    }
    m_codeRunner = std::make_unique<ZRCoprocessCodeRunner>(this, QStringList{kPdbPrompt}, QString());
    m_codeRunner->runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        argumentVector, m_host.sourceDirPath(), argumentVector.first(), env, m_underDebugger, breakpoints,
        m_host.runIdentifier());
    // A plain run runs from here on; a debugger run is starting until it leaves its first stop.
    if (!m_underDebugger) {
        setState(KVRunState::Running);
        m_host.setStatusText(tr("Running…"));
    }
}

void KVRunCoordinator::stop() {
    if (m_state == KVRunState::Idle && m_leftProcessesRunning) {
        // The run has ended; its runner ends what the script left running as it goes.
        killCodeRunner();
        if (KVConsoleViewController* console = m_host.consoleViewController()) {
            const QString line = tr("Stopped the processes that the script left running.");
            console->append(currentConsoleString().endsWith(QLatin1Char('\n')) ? line
                                                                               : QLatin1Char('\n') + line);
        }
        return;
    }
    if (m_state == KVRunState::Idle || m_state == KVRunState::Stopping)
        return;
    cancelGatherDebugInfoLater();
    clearDebugInfo();
    m_pendingStop.reset();
    m_gathering = Gathering::None;
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->removePrompt();
    if (!m_codeRunner) {
        // Stopped before the child was asked for.
        setState(KVRunState::Idle);
        m_host.setStatusText(tr("Stopped."));
        return;
    }
    // The runner ends the child and still delivers what it had written; the run ends when it
    // reports the child's end.
    setState(KVRunState::Stopping);
    m_host.setStatusText(tr("Stopping…"));
    m_codeRunner->stop(m_host.runIdentifier());
    m_stopTimeout.start();
}

void KVRunCoordinator::finishStopping() {
    m_lineMap.stop();
    m_stopTimeout.stop();
    m_runningStatusTimer.stop();
    killCodeRunner();
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->removePrompt();
    setState(KVRunState::Idle);
    m_host.setStatusText(tr("Stopped."));
}

void KVRunCoordinator::killCodeRunner() {
    if (!m_codeRunner)
        return;
    m_codeRunner->setDelegate(nullptr);
    m_codeRunner.reset();
    if (std::exchange(m_leftProcessesRunning, false))
        Q_EMIT stateChanged(m_state);
}

void KVRunCoordinator::codeRunnerLeftProcessesRunning(const QString&, bool running) {
    if (std::exchange(m_leftProcessesRunning, running) != running)
        Q_EMIT stateChanged(m_state);
}

void KVRunCoordinator::clear() {
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->clear();
    m_host.setStatusText(QStringLiteral(""));
    m_host.clearSelectedShell();
}

void KVRunCoordinator::stepCommand(const QString& command) {
    if (!canStep() || !m_codeRunner) {
        platform::Presenter::instance().beep();
        return;
    }
    cancelGatherDebugInfoLater();
    clearDebugInfo();
    // The console shows the command after its prompt, as if typed, so what the debugger
    // answers starts a line of its own.
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->append(command + u'\n');
    // The keys go to the console: what is typed while the script runs is its input, never an
    // edit of the source in the editor or of the stack list.
    m_host.activateRunConsole();
    performCommand(command);
}

void KVRunCoordinator::contine() {
    stepCommand(QStringLiteral("c"));
}

void KVRunCoordinator::next() {
    stepCommand(QStringLiteral("n"));
}

void KVRunCoordinator::step() {
    stepCommand(QStringLiteral("s"));
}

void KVRunCoordinator::up() {
    stepCommand(QStringLiteral("u"));
}

void KVRunCoordinator::interrupt() {
    if (!canInterrupt() || !m_codeRunner) {
        platform::Presenter::instance().beep();
        return;
    }
    m_codeRunner->interrupt();
}

// --- The console ---

QString KVRunCoordinator::promptForConsole(KVConsoleViewController*) {
    return kPdbPrompt;
}

bool KVRunCoordinator::isConsoleRunning(KVConsoleViewController*) {
    return canStep();
}

bool KVRunCoordinator::consoleTakesProgramInput(KVConsoleViewController*) {
    return m_state == KVRunState::Running || m_state == KVRunState::Starting;
}

std::optional<KVStyledString> KVRunCoordinator::consoleHighlightedStringForString(KVConsoleViewController*,
                                                                                  const QString& string) {
    LXViewController* editor = m_host.selectedSourceViewController();
    LXSyntaxHighlighter* highlighter = editor ? editor->highlighter() : nullptr;
    // Without a source tab the row still shows its text, unstyled.
    if (!highlighter)
        return KVStyledString{string, {}};
    const std::optional<LXHighlightRuns> runs =
        highlighter->highlightedStringForStringOfGrammar(string, QStringLiteral("py"));
    if (!runs)
        return KVStyledString{string, {}};
    KVStyledString styled{string, {}};
    for (const LXHighlightRun& run : *runs)
        styled.formats.append({int(run.offset), int(run.length), LXCharFormatForStyle(run.style)});
    return styled;
}

// --- Talking to the debugger ---

void KVRunCoordinator::performCommand(const QString& command) {
    m_currentConsoleStrategy = m_strategies.strategyForCommand(command);
    if (!command.isEmpty())
        m_lastCommand = command;
    setState(KVRunState::Running);
    if (m_codeRunner)
        m_codeRunner->performCommandIdentifier(command, m_host.runIdentifier());
    m_runningStatusTimer.start();
}

void KVRunCoordinator::consoleUserIssuedCommand(KVConsoleViewController*, const QString& command) {
    if (!m_codeRunner)
        return;
    if (m_state == KVRunState::Running || m_state == KVRunState::Starting) {
        // The program runs: the line is its own input, exactly as typed.
        m_codeRunner->sendInput(command);
        return;
    }
    if (m_state != KVRunState::AtPrompt)
        return;
    QString toSend = command;
    if (toSend.trimmed().isEmpty() && !m_lastCommand.isEmpty()) {
        toSend = m_lastCommand;
        // The user sees what is repeated, as if typed.
        if (KVConsoleViewController* console = m_host.consoleViewController())
            console->appendSentCommand(toSend);
    }
    // A command that moves the script or the debugger's frame ("u 2" too, and "d", which
    // goes back down) clears what the window shows; the stop it leads to shows the new place.
    static const QStringList movingCommands = {
        QStringLiteral("c"), QStringLiteral("continue"), QStringLiteral("n"), QStringLiteral("next"),
        QStringLiteral("s"), QStringLiteral("step"),     QStringLiteral("u"), QStringLiteral("up"),
        QStringLiteral("d"), QStringLiteral("down")};
    if (movingCommands.contains(toSend.trimmed().section(QLatin1Char(' '), 0, 0)))
        clearDebugInfo();
    performCommand(toSend);
}

void KVRunCoordinator::consoleUserEndedInput(KVConsoleViewController*) {
    if (!m_codeRunner)
        return;
    if (m_state == KVRunState::Running || m_state == KVRunState::Starting) {
        m_codeRunner->sendEndOfInput();
        return;
    }
    if (m_state != KVRunState::AtPrompt)
        return;
    // The debugger quits: what the window shows of its stop goes.
    clearDebugInfo();
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    setState(KVRunState::Running);
    m_codeRunner->sendEndOfInput();
}

// --- The runner's reports ---

QString KVRunCoordinator::nameForCodeRunner(KVCodeRunner*) {
    return QStringLiteral("COMPLETION");
}

void KVRunCoordinator::codeRunnerMessageFromStdout(const QString&, const QString& text) {
    if (m_gathering != Gathering::None) {
        // The debugger's answer to the window's own request: read whole, at the prompt.
        m_answer += text;
        return;
    }
    // After the run's end, what its script left running writes begins below the exit-status line.
    const bool startsLine = m_state != KVRunState::Idle || currentConsoleString().endsWith(QLatin1Char('\n'));
    if (m_currentConsoleStrategy)
        m_currentConsoleStrategy->handleMessagefromStdoutWithPartner(
            startsLine ? text : QLatin1Char('\n') + text, *this);
    // A run without the debugger takes no commands: a traceback it ends with is shown at once.
    if (!m_underDebugger && m_pendingStop && m_state != KVRunState::Stopping)
        showStopInEditor(*std::exchange(m_pendingStop, std::nullopt));
}

void KVRunCoordinator::codeRunnerDidWaitAtPrompt(const QString&) {
    if (!m_underDebugger || m_state == KVRunState::Stopping)
        return;
    if (m_gathering == Gathering::FrameMove) {
        // The debugger stands at the frame shown; its answer (that frame's location) is not.
        m_answer.clear();
        gatherLocalVarsDebugInfo();
        return;
    }
    if (m_gathering != Gathering::None) {
        if (m_currentConsoleStrategy)
            m_currentConsoleStrategy->handleMessagefromStdoutWithPartner(std::exchange(m_answer, QString()),
                                                                         *this);
        return;
    }
    if (const std::optional<Stop> stop = std::exchange(m_pendingStop, std::nullopt)) {
        actOnStop(*stop);
        return;
    }
    // The debugger waits after an answer that shows no stop: its prompt takes the next command.
    m_runningStatusTimer.stop();
    if (m_host.statusText() == tr("Running…") && !m_pausedStatus.isEmpty())
        m_host.setStatusText(m_pausedStatus);
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    showPrompt();
    setState(KVRunState::AtPrompt);
}

void KVRunCoordinator::consoleStrategyPrintProgramOutputToConsole(KVConsoleStrategy*, const QString& text) {
    if (text.isEmpty())
        return;
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->appendOutput(text);
}

void KVRunCoordinator::codeRunnerDidSucceed(const QString&, const QVariant&) {
    if (m_state == KVRunState::Stopping) {
        finishStopping();
        return;
    }
    clearDebugInfo();
    endRun();
    m_host.setStatusText(tr("Finished Running."));
}

void KVRunCoordinator::codeRunnerDidFail(const QString&, const platform::Error& error) {
    if (m_state == KVRunState::Stopping) {
        finishStopping();
        return;
    }
    qCWarning(korvaneRunLog, "%s", qUtf8Printable(error.description()));
    if (error.code == 0) {
        if (KVConsoleViewController* console = m_host.consoleViewController())
            console->append(error.description());
    }
    // The finished runner stays, as after a success: it shows what the script left running,
    // and the next run or the window's end ends that.
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->removePrompt();
    endRun();
    m_host.setStatusText(tr("Failed."));
}

void KVRunCoordinator::endRun() {
    m_lineMap.stop();
    m_runningStatusTimer.stop();
    m_pendingStop.reset();
    m_gathering = Gathering::None;
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    setState(KVRunState::Idle);
    if (LXViewController* editor = m_host.selectedSourceViewController(); editor && editor->textView())
        editor->textView()->setFocus();
}

void KVRunCoordinator::codeRunnerWantsQuit(const QString&) {
    // The script has ended: the debugger would only start it again.
    m_pendingStop.reset();
    m_lastCommand = QStringLiteral("q");
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    setState(KVRunState::Running);
    if (m_codeRunner)
        m_codeRunner->performCommandIdentifier(QStringLiteral("q"), m_host.runIdentifier());
}

// --- The console strategies' questions and reports ---

QString KVRunCoordinator::currentConsoleStringForConsoleStrategy(KVConsoleStrategy*) {
    return currentConsoleString();
}

QString KVRunCoordinator::sourceDirPathForConsoleStrategy(KVConsoleStrategy*) {
    return m_host.sourceDirPath();
}

QString KVRunCoordinator::promptForConsoleStrategy(KVConsoleStrategy*) {
    return kPdbPrompt;
}

QString KVRunCoordinator::currentConsoleString() const {
    // The strategies only look at how the transcript ends.
    KVConsoleViewController* console = m_host.consoleViewController();
    return console ? console->transcriptTail(KVConsoleStrategy::consoleTailLength) : QString();
}

void KVRunCoordinator::consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*,
                                                                         const QString& file,
                                                                         quint64 lineNumber,
                                                                         bool postMortem) {
    // While another frame than the debugger's is chosen in the stack list, stops are not shown.
    if (lineNumber == 0 || lineNumber == quint64(platform::NotFound) ||
        m_stackFrameIndex != m_debuggerFrameIndex)
        return;
    if (m_state == KVRunState::Stopping)
        return;
    // Believed once the debugger waits; a plain run's traceback is shown after its piece.
    m_pendingStop = Stop{file, lineNumber, postMortem};
}

bool KVRunCoordinator::isAtBreakpoint(const Stop& stop) const {
    const std::optional<QVariantList> breakpoints = m_host.allEnabledBreakpointsPlist();
    if (!breakpoints)
        return false;
    const platform::Result<QByteArray> text = platform::readRegularFile(stop.file);
    if (!text)
        return false;
    const QList<QByteArray> lines = text.value().split('\n');
    // A line the debugger refuses a breakpoint on (blank, a comment, a docstring's first line):
    // such a breakpoint stops at the next line it takes.
    const auto refused = [&lines](quint64 line) {
        const QByteArray text = lines.value(qsizetype(line) - 1).trimmed();
        return text.isEmpty() || text.startsWith('#') || text.startsWith("\"\"\"") || text.startsWith("'''");
    };
    for (const QVariant& entry : *breakpoints) {
        const QVariantMap breakpoint = entry.toMap();
        // Stored relative to the source folder, or absolute for a file outside it.
        const QString file = breakpoint.value(QStringLiteral("file")).toString();
        const QString path = QDir::isAbsolutePath(file) ? file : m_host.sourceDirPath() + file;
        if (QDir::cleanPath(path) != QDir::cleanPath(stop.file))
            continue;
        // The debugger runs the text the run started with.
        quint64 line = m_lineMap.runLine(file, breakpoint.value(QStringLiteral("lineNumber")).toULongLong());
        while (line < stop.lineNumber && refused(line))
            ++line;
        if (line == stop.lineNumber)
            return true;
    }
    return false;
}

void KVRunCoordinator::actOnStop(const Stop& stop) {
    // The debugger's stop before the script's first line goes on to the first breakpoint,
    // unless a breakpoint is on that line: the debugger would not stop there again.
    if (!m_hasHitInitialBreakPoint && !stop.postMortem && !isAtBreakpoint(stop)) {
        m_hasHitInitialBreakPoint = true;
        performCommand(QStringLiteral("c"));
        return;
    }
    m_hasHitInitialBreakPoint = true;
    // The run has started (the first stop may be the one shown): the status the stop sets
    // is not taken back by the end of starting.
    if (m_state == KVRunState::Starting)
        setState(KVRunState::Running);
    showStopInEditor(stop);
    gatherDebugInfoLater();
}

void KVRunCoordinator::showStopInEditor(const Stop& stop) {
    m_runningStatusTimer.stop();
    m_shownStop = stop;
    // Once the debugger has entered post-mortem debugging, the run stays there until it ends:
    // Up and Down only move among the frames of the traceback.
    m_postMortem = m_postMortem || stop.postMortem;
    m_pausedStatus = m_postMortem ? tr("Post Mortem Debugging…") : tr("Paused…");
    // Without the debugger nothing pauses: a traceback the program prints and goes on from
    // (one it caught) is marked while the status still says that it runs.
    if (m_underDebugger)
        m_host.setStatusText(m_pausedStatus);
    const QString sourceDir = m_host.sourceDirPath();
    const bool inProject = !sourceDir.isEmpty() && stop.file.startsWith(sourceDir);
    if (!inProject && !stop.postMortem) {
        // A stop inside a library: the stack shows where; the editor keeps the project's file.
        if (LXViewController* editor = m_host.selectedSourceViewController())
            editor->highlightLineNumber(0, false);
        return;
    }
    // The debugger's line is one of the text the run started with: it is shown where that
    // statement stands now.
    const quint64 line = shownLine(stop.file, stop.lineNumber);
    m_host.showStopInEditor(stop.file, line);
    m_host.activateRunConsole();
    if (LXViewController* editor = m_host.selectedSourceViewController())
        editor->highlightLineNumber(line, line > 1);
}

quint64 KVRunCoordinator::shownLine(const QString& file, quint64 line) const {
    return m_lineMap.shownLine(LXBreakpoint::fileForPath(file, m_host.sourceDirPath()), line);
}

void KVRunCoordinator::codeRunnerDidPlaceBreakpoints(const QString&,
                                                     const QList<KVBreakpointPlacement>& placements) {
    if (m_state == KVRunState::Idle || m_state == KVRunState::Stopping)
        return;
    KVConsoleViewController* console = m_host.consoleViewController();
    for (const KVBreakpointPlacement& placement : placements) {
        if (placement.line != 0 || !console)
            continue;
        const QString file = placement.breakpoint.value(QStringLiteral("file")).toString();
        const quint64 asked =
            m_lineMap.shownLine(file, placement.breakpoint.value(QStringLiteral("lineNumber")).toULongLong());
        const QString why =
            placement.refusal.isEmpty() ? tr("no line after it runs in its block") : placement.refusal;
        const QString tail = currentConsoleString();
        console->append((tail.isEmpty() || tail.endsWith(u'\n') ? QString() : QStringLiteral("\n")) +
                        tr("Breakpoint at %1, line %2, not set: %3.\n").arg(file).arg(asked).arg(why));
    }
    m_host.breakpointsPlaced(placements);
}

void KVRunCoordinator::consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) {
    if (text.isEmpty())
        return;
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->append(text);
}
