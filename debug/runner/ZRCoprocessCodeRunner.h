// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/channels/ZRInterpreterSync.h"
#include "debug/runner/KVCodeRunner.h"
#include "debug/runner/ZRChildInput.h"
#include "debug/runner/ZRDebuggerConversation.h"
#include "debug/runner/ZRHeldOutput.h"
#include "platform/NotFound.h"
#include "platform/SerialQueue.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

// Runs one script in a child on a pseudo-terminal and talks to it. The execute queue owns
// the child (it reads, writes and waits) and holds its output by the rules of ZRHeldOutput;
// the control queue drives the conversation (ZRDebuggerConversation: the debugger's prompts,
// its breakpoints, its end) and hands each finished piece of output to the delegate and writes
// commands when the child waits at a prompt. The two hand records to each other through
// one-slot channels. Every report reaches the delegate on the main queue.
//
// A runner serves one run. It ends when the script ends; what the script left running is
// followed until it ends, and destroying the runner ends it. Destroying it ends the child and
// joins both queues.
class ZRCoprocessCodeRunner final : public KVCodeRunner {
public:
    ZRCoprocessCodeRunner(KVCodeRunnerDelegate* delegate, QStringList prompts, QString name);
    ~ZRCoprocessCodeRunner() override;
    ZRCoprocessCodeRunner(const ZRCoprocessCodeRunner&) = delete;
    ZRCoprocessCodeRunner& operator=(const ZRCoprocessCodeRunner&) = delete;

    // Pieces handed to the main queue and not yet taken there; the reading waits beyond it, so
    // a program that prints without end never floods the window.
    static constexpr int piecesInFlightLimit = 4;

    // KVCodeRunner, on the main thread.
    KVCodeRunnerDelegate* delegate() const override;
    void setDelegate(KVCodeRunnerDelegate* delegate) override;
    void stop(const QString& identifier) override;
    void performCommandIdentifier(const QString& command, const QString& identifier) override;
    void setAllBreakpointsIdentifier(const std::optional<QVariantList>& breakpoints,
                                     const QString& identifier) override;
    void clearAllBreakpoints(const QString& identifier) override;
    // Writes `line` and a line end as the program's own input, at once, whether or not the
    // child waits at a prompt; it takes no part in the conversation with the debugger.
    void sendInput(const QString& line) override;
    // Writes the terminal's end-of-input character, at once while the program runs, or as the
    // answer when the debugger or the interpreter waits at its prompt (it then quits).
    void sendEndOfInput() override;
    // Sends SIGINT to the child's process group, as Ctrl+C on a terminal does.
    void interrupt() override;
    // `exePath` is not used: the argument vector names the executable. `breakpointsEnabled`
    // turns prompt pausing on; without it all output is held until the end of the run.
    void runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        const QStringList& argumentVector, const QString& workingDirectory, const QString& exePath,
        const QMap<QString, QString>& env, bool breakpointsEnabled,
        const std::optional<QVariantList>& breakpoints, const QString& identifier) override;

    // The text ends with one of the prompts. Looks at the end only, so the reader can ask it
    // of everything it holds at every read.
    bool isAtPrompt(QStringView text) const;
    // Where the first prompt followed by one blank occurs in the line; not found when none.
    platform::Range rangeOfPromptInLine(const QString& line) const;

    // The line that ends a run's output: "Exit status: 3", or for a child ended by a signal its
    // negated number and name, "Exit status: -11 (Segmentation fault)"; -1 without a status.
    static QString exitStatusLine(int waitStatus);

    const QStringList& prompts() const { return m_prompts; }
    const QString& name() const { return m_name; }
    // 0 before the start, -1 after a failed start, else the child's process identifier.
    pid_t childPid() const;

private:
    struct DelegateLink;
    enum class ControlState { NotStarted, Waiting, AtPrompt, Ended };

    // Execute queue.
    void doRun(const QStringList& argumentVector, const QString& workingDirectory,
               const QMap<QString, QString>& env, bool pausing);
    int waitForChild(pid_t pid);
    // The answer to a prompt the child waits at. Should the script end meanwhile (another of
    // its threads ended it), the prompt is let go on without input, so that the reading goes
    // on to the script's last output and its end.
    std::optional<ZRResumeRecord> awaitAnswerAtPrompt(int statusPipe);
    // After the run's end: hands on what the processes the script left running write, until
    // the last of them has ended, or a stop or the tear-down ends them.
    void followLeftBehind(int tty, int statusPipe, ZRHeldOutput& output);
    // Control queue.
    void await();
    void deliverHeldBack();
    void finish(const ZRPauseRecord& record);
    // Also the execute queue's, once the run's end has been reported: it reads only what the
    // start set.
    void fireDelegateMessageFromStdout(const QString& text, bool atPrompt);
    // Where the breakpoints just set stop, for the delegate.
    void fireDelegateDidPlaceBreakpoints();
    void fireDelegateWantsQuit();
    void fireDelegateLeftProcessesRunning(bool running);
    void fireDelegateDidTerminate(int status);
    // Any thread.
    void killChildProcess();
    void wakeReader();
    // Lets a child that waits at a program's question go on, so the execute queue writes the
    // queued input, or reads what an interrupt made the child write (control queue).
    void resumeForQueuedInput();
    // Lets the child that waits at a prompt go on without input (control queue).
    void resumeWithoutInput();
    // Control queue.
    void setControlState(ControlState state);
    // Waits while too many pieces are on their way to the main queue (the queue that hands
    // them on).
    void waitForRoomOnMainQueue();

    std::shared_ptr<DelegateLink> m_link;
    const QStringList m_prompts;
    const QString m_name;
    // Written by the debugger in front of each of its own prompts once the control queue has
    // asked it to (random per run, so no program prints it); read by both queues.
    const QByteArray m_promptMark;
    bool m_started = false; // main thread

    // Shared between the main thread and the execute queue, under m_childLock.
    mutable std::mutex m_childLock;
    pid_t m_childPid = 0;
    bool m_childEnded = false;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_tearingDown = false;
    // The run's end has been handed to the main queue (set by the control queue).
    std::atomic<bool> m_endReported = false;

    // Wakes the execute queue's reader at Stop and at tear-down.
    struct WakeFd {
        WakeFd();
        ~WakeFd();
        int fd = -1;
    };
    WakeFd m_wake;
    // The program's own input, queued by the main thread and written by the execute queue.
    ZRChildInput m_input;
    // Pieces on their way to the main queue.
    std::shared_ptr<std::atomic<int>> m_piecesInFlight = std::make_shared<std::atomic<int>>(0);

    ZRInterpreterSync m_debugSync;

    // Control queue only.
    ControlState m_state = ControlState::NotStarted;
    bool m_reportedEnd = false;
    // The debugger waits at its own prompt (written by the control queue, read by any thread).
    std::atomic<bool> m_debuggerWaitsAtPrompt = false;
    // How many prompts the child has waited at, so that work queued for one prompt is not
    // done at the next.
    std::atomic<std::uint64_t> m_promptsWaitedAt = 0;
    QString m_identifier;
    ZRDebuggerConversation m_conversation{m_debugSync, m_prompts, m_promptMark};

    // Declared last: destroyed first, so their jobs finish while everything above still lives.
    platform::SerialQueue m_executeThread{QStringLiteral("EXECUTE-THREAD")};
    platform::SerialQueue m_controlThread{QStringLiteral("CONTROL-THREAD")};
};
