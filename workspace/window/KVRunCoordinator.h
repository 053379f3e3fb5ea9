// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategyPartner.h"
#include "debug/console/KVConsoleStrategyTable.h"
#include "debug/navigators/KVStackTraceViewControllerDelegate.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "debug/views/KVConsoleViewControllerDelegate.h"
#include "model/locations/KVFileLocation.h"
#include "platform/Error.h"
#include "platform/MainQueue.h"
#include "workspace/window/KVRunLineMap.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class KVCodeRunner;
class KVRunAction;
class KVRunHost;

// Where a run of the project window stands. Idle: no run. Starting: the run was asked for and
// the child starts. Running: the child runs (the program, or the debugger answering). AtPrompt:
// the debugger waits at its prompt for a command. Stopping: Stop was pressed; the child is
// ended and what it had written is still shown.
enum class KVRunState { Idle, Starting, Running, AtPrompt, Stopping };

// The run and debug side of a project window: starts a run of the selected target's script,
// steps and stops it, routes what the run prints through the current console strategy, shows
// each debugger stop in the editor and gathers the stack and the local variables there. One
// state says where the run stands; every command checks it, so a step command is taken only
// while the debugger waits at its prompt. It is the delegate of its code runner, the partner
// of the console strategies, and the delegate of the window's console and stack navigator; the
// menu and the toolbar send it the run and debug commands. It reaches the window only through
// its host. Main thread only.
class KVRunCoordinator : public QObject,
                         public KVCodeRunnerDelegate,
                         public KVConsoleStrategyPartner,
                         public KVConsoleViewControllerDelegate,
                         public KVStackTraceViewControllerDelegate {
    Q_OBJECT

public:
    explicit KVRunCoordinator(KVRunHost& host);
    ~KVRunCoordinator() override;

    KVRunState state() const { return m_state; }
    // Set by the run's events; public so that the window's tests can place a window in a state.
    void setState(KVRunState state);
    // The Run command: no run, or the debugger waits (Run then starts the script again).
    bool canRun() const { return m_state == KVRunState::Idle || m_state == KVRunState::AtPrompt; }
    // A run is under way, or what the last run's script left running still runs: Stop is
    // enabled.
    bool canStop() const { return m_state != KVRunState::Idle || m_leftProcessesRunning; }
    // The toolbar's activity display: the run is starting.
    bool busy() const { return m_state == KVRunState::Starting; }
    // Continue, Next, Step and Up: only while the debugger waits at its prompt.
    bool canStep() const { return m_state == KVRunState::AtPrompt; }
    // Interrupt: while the child runs.
    bool canInterrupt() const { return m_state == KVRunState::Running || m_state == KVRunState::Starting; }
    bool runsUnderDebugger() const { return m_underDebugger; }

    // Commands.
    void run();
    void stop();
    void clear();
    void contine();
    void next();
    void step();
    void up();
    void interrupt();

    // The run's argument vector for a run action: the interpreter (never split), then the
    // script and its arguments from the action's command, split as a POSIX shell splits words.
    QStringList argumentVectorForRunAction(const KVRunAction& action, bool underDebugger) const;
    QString evaluatedCommandString(const QString& string) const;
    // The script a run action runs: the first word of its command, its variables filled in.
    QString scriptPathForRunAction(const KVRunAction& action) const;

    KVCodeRunner* codeRunner() const { return m_codeRunner.get(); }
    // The name the run's commands carry.
    QString runIdentifier() const;
    KVConsoleStrategyTable& strategies() { return m_strategies; }
    KVConsoleStrategy* currentConsoleStrategy() const { return m_currentConsoleStrategy; }
    quint64 stackFrameIndex() const { return m_stackFrameIndex; }
    const QString& lastCommand() const { return m_lastCommand; }
    bool hasHitInitialBreakPoint() const { return m_hasHitInitialBreakPoint; }
    // The edits made during the debug run, between the lines shown and the run's.
    KVRunLineMap& lineMap() { return m_lineMap; }
    const KVRunLineMap& lineMap() const { return m_lineMap; }

    // KVCodeRunnerDelegate
    void codeRunnerDidSucceed(const QString& identifier, const QVariant& result) override;
    void codeRunnerDidFail(const QString& identifier, const platform::Error& error) override;
    void codeRunnerWantsQuit(const QString& identifier) override;
    void codeRunnerMessageFromStdout(const QString& identifier, const QString& text) override;
    void codeRunnerDidWaitAtPrompt(const QString& identifier) override;
    void codeRunnerLeftProcessesRunning(const QString& identifier, bool running) override;
    // A breakpoint the debugger refused is told in the console; the window's markers show where
    // each stops.
    void codeRunnerDidPlaceBreakpoints(const QString& identifier,
                                       const QList<KVBreakpointPlacement>& placements) override;
    QString nameForCodeRunner(KVCodeRunner* runner) override;

    // KVConsoleStrategyPartner
    QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy* strategy) override;
    QString sourceDirPathForConsoleStrategy(KVConsoleStrategy* strategy) override;
    QString promptForConsoleStrategy(KVConsoleStrategy* strategy) override;
    void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy* strategy, const QString& file,
                                                           quint64 lineNumber, bool postMortem) override;
    void consoleStrategyPrintToConsole(KVConsoleStrategy* strategy, const QString& text) override;
    // The program's own output, with every line end it has.
    void consoleStrategyPrintProgramOutputToConsole(KVConsoleStrategy* strategy,
                                                    const QString& text) override;
    void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy* strategy,
                                                     const QString& text) override;
    void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy* strategy,
                                                    const QString& text) override;

    // KVConsoleViewControllerDelegate
    // A line typed in the console.
    void consoleUserIssuedCommand(KVConsoleViewController* console, const QString& command) override;
    QString promptForConsole(KVConsoleViewController* console) override;
    // The console takes a debugger command: the debugger waits at its prompt.
    bool isConsoleRunning(KVConsoleViewController* console) override;
    bool consoleTakesProgramInput(KVConsoleViewController* console) override;
    // Ctrl+D at an empty input. The program's read ends; at the debugger's prompt the debugger
    // quits, and the run ends.
    void consoleUserEndedInput(KVConsoleViewController* console) override;
    std::optional<KVStyledString> consoleHighlightedStringForString(KVConsoleViewController* console,
                                                                    const QString& string) override;

    // KVStackTraceViewControllerDelegate: a project frame was chosen.
    void
    stackTraceViewControllerDidActivateFileLocationStackFrameIndex(KVStackTraceViewController* controller,
                                                                   const KVFileLocation& location,
                                                                   quint64 stackFrameIndex) override;
    QString sourceDirPathForStackTraceViewController(KVStackTraceViewController* controller) override;

    // Detaches the runner at once (the window closes).
    void killCodeRunner();

Q_SIGNALS:
    void stateChanged(KVRunState state);

private:
    struct Stop {
        QString file;
        quint64 lineNumber = 0;
        bool postMortem = false;
    };
    // After a stop: the stack listing, pdb moving to the frame the editor shows (a post-mortem
    // in a library is shown at the project's frame that called it), the local variables.
    enum class Gathering { None, StackTrace, FrameMove, LocalVars };

    // What the console shows last, as far as the strategies look.
    QString currentConsoleString() const;
    void startRunOnNextTurn();
    void performCommand(const QString& command);
    // A step command from the menu, the toolbar or the console's buttons.
    void stepCommand(const QString& command);
    void actOnStop(const Stop& stop);
    // An enabled breakpoint of the project stops the debugger at this line.
    bool isAtBreakpoint(const Stop& stop) const;
    void showStopInEditor(const Stop& stop);
    // The line shown for the run's line `line` of `file` (an absolute path).
    quint64 shownLine(const QString& file, quint64 line) const;
    void clearDebugInfo();
    void clearLocalVarsDebugInfo();
    void cancelGatherDebugInfoLater();
    void gatherDebugInfoLater();
    void gatherStackTraceDebugInfo();
    void gatherLocalVarsDebugInfo();
    // The gathering is over: the console shows the prompt and takes a command.
    void doneGatheringDebugInfo();
    void showPrompt();
    void finishStopping();
    void endRun();

    KVRunHost& m_host;
    KVRunState m_state = KVRunState::Idle;
    // The finished run's runner follows processes its script left running.
    bool m_leftProcessesRunning = false;
    std::unique_ptr<KVCodeRunner> m_codeRunner;
    KVConsoleStrategyTable m_strategies;
    KVConsoleStrategy* m_currentConsoleStrategy = nullptr;
    bool m_underDebugger = false;
    bool m_hasHitInitialBreakPoint = false;
    bool m_postMortem = false; // the run has entered post-mortem debugging
    KVRunLineMap m_lineMap;
    quint64 m_stackFrameIndex = 0;
    // The row of the debugger's own current frame in the stack list: the frame its commands
    // act on. The selected frame's variables are printed relative to it.
    quint64 m_debuggerFrameIndex = 0;
    // The stop the editor shows, until the debug information is cleared.
    std::optional<Stop> m_shownStop;
    // Another frame was chosen while the variables were being printed.
    bool m_localVarsOfOtherFrame = false;
    QString m_lastCommand;
    // A stop the filter found in the last piece: believed when the debugger then waits.
    std::optional<Stop> m_pendingStop;
    Gathering m_gathering = Gathering::None;
    // The debugger's answer to a gathering request, kept until it ends at the prompt.
    QString m_answer;
    platform::MainQueueJob m_gatherDebugInfoJob;
    // Ends a Stop whose runner never reports its end.
    QTimer m_stopTimeout;
    // A step or Continue the debugger has not answered by then shows that the script runs.
    QTimer m_runningStatusTimer;
    QString m_pausedStatus; // what the status said at the last stop
};
