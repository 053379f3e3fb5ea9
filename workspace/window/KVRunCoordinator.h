// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategyTable.h"
#include "model/locations/KVFileLocation.h"
#include "platform/Error.h"
#include "platform/MainQueue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class KVCodeRunner;
class KVMainWindowController;
class KVRunAction;

// Where a run of the project window stands. Idle: no run. Starting: the run was asked for and
// the child starts. Running: the child runs (the program, or the debugger answering). AtPrompt:
// the debugger waits at its prompt for a command. Stopping: Stop was pressed; the child is
// ended and what it had written is still shown.
enum class KVRunState { Idle, Starting, Running, AtPrompt, Stopping };

// The run and debug side of a project window: starts a run of the selected target's script,
// steps and stops it, routes what the run prints through the current console strategy, shows
// each debugger stop in the editor and gathers the stack and the local variables there. One
// state says where the run stands; every command checks it, so a step command is taken only
// while the debugger waits at its prompt. The window controller owns one, keeps the commands
// and the delegate answers, and forwards them here. Main thread only.
class KVRunCoordinator : public QObject {
    Q_OBJECT

public:
    explicit KVRunCoordinator(KVMainWindowController& window);
    ~KVRunCoordinator() override;

    KVRunState state() const { return m_state; }
    // Set by the run's events; public so that the window's tests can place a window in a state.
    void setState(KVRunState state);
    // The Run command: no run, or the debugger waits (Run then starts the script again).
    bool canRun() const { return m_state == KVRunState::Idle || m_state == KVRunState::AtPrompt; }
    // A run is under way: Stop is enabled.
    bool canStop() const { return m_state != KVRunState::Idle; }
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

    KVCodeRunner* codeRunner() const { return m_codeRunner.get(); }
    KVConsoleStrategyTable& strategies() { return m_strategies; }
    KVConsoleStrategy* currentConsoleStrategy() const { return m_currentConsoleStrategy; }
    quint64 stackFrameIndex() const { return m_stackFrameIndex; }
    const QString& lastCommand() const { return m_lastCommand; }
    bool hasHitInitialBreakPoint() const { return m_hasHitInitialBreakPoint; }

    // The runner's reports.
    void codeRunnerDidSucceed();
    void codeRunnerDidFail(const platform::Error& error);
    void codeRunnerWantsQuit();
    void codeRunnerMessageFromStdout(const QString& text);
    void codeRunnerMessageFromStderr(const QString& text);
    void codeRunnerDidWaitAtPrompt();

    // The console strategies' reports.
    QString currentConsoleString() const;
    void didBreakInFile(const QString& file, quint64 lineNumber, bool postMortem);
    void printToConsole(const QString& text);
    // The program's own output, with every line end it has.
    void printProgramOutputToConsole(const QString& text);
    void didGatherStackTraceDebugInfo(const QString& text);
    void didGatherLocalVarsDebugInfo(const QString& text);

    // The console: a line typed there.
    void consoleUserIssuedCommand(const QString& command);
    // The console: Ctrl+D at an empty input. The program's read ends; at the debugger's prompt
    // the debugger quits, and the run ends.
    void consoleUserEndedInput();
    // The console takes a debugger command: the debugger waits at its prompt.
    bool isConsoleRunning() const { return canStep(); }

    // The stack navigator: a project frame was chosen.
    void didActivateStackFrame(const KVFileLocation& location, quint64 stackFrameIndex);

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

    void startRunOnNextTurn();
    void performCommand(const QString& command);
    // A step command from the menu, the toolbar or the console's buttons.
    void stepCommand(const QString& command);
    void actOnStop(const Stop& stop);
    // An enabled breakpoint of the project stops the debugger at this line.
    bool isAtBreakpoint(const Stop& stop) const;
    void showStopInEditor(const Stop& stop);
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

    KVMainWindowController& m_window;
    KVRunState m_state = KVRunState::Idle;
    std::unique_ptr<KVCodeRunner> m_codeRunner;
    KVConsoleStrategyTable m_strategies;
    KVConsoleStrategy* m_currentConsoleStrategy = nullptr;
    bool m_underDebugger = false;
    bool m_hasHitInitialBreakPoint = false;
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
