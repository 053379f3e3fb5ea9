// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRCoprocessCodeRunner.h"

#include "debug/process/ZRPttyCoprocess.h"
#include "debug/runner/DebugLog.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The delegate as the main queue sees it when a report runs; shared with queued reports, so
// that a report made before the owner cleared the delegate reaches nobody.
struct ZRCoprocessCodeRunner::DelegateLink {
    KVCodeRunnerDelegate* delegate = nullptr;
};

ZRCoprocessCodeRunner::WakeFd::WakeFd() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ZRCoprocessCodeRunner::WakeFd::~WakeFd() {
    if (fd >= 0)
        ::close(fd);
}

namespace {

// After Stop, output still arriving is read until the terminal closes or stays quiet this long.
constexpr int stopDrainMilliseconds = 200;
// After the script's end, what is still on its way is read for at most this long: a process
// the script left running may keep the terminal open and write to it without end.
constexpr int endDrainMilliseconds = 500;
// A guard told to stop that has not ended by then is killed with its process group.
constexpr int guardStopMilliseconds = 6000;

// The guard's report from its status pipe; none when the pipe ended without one.
std::optional<ZRPttyCoprocess::StatusRecord> readStatusRecord(int fd) {
    ZRPttyCoprocess::StatusRecord record{};
    char* at = reinterpret_cast<char*>(&record);
    size_t left = sizeof record;
    while (left > 0) {
        const ssize_t got = ::read(fd, at, left);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        at += got;
        left -= size_t(got);
    }
    return record;
}

// The child's terminal is out of line mode: a line editor reads keys, so the child waits for
// input at the prompt it has just written.
bool readsKeys(int tty) {
    struct termios settings;
    return ::tcgetattr(tty, &settings) == 0 && !(settings.c_lflag & ICANON);
}

// An operating-system command sequence with a number of its own and a random word: the
// terminal output reader removes it, and no program prints it by chance.
QByteArray newPromptMark() {
    QByteArray word(8, Qt::Uninitialized);
    QRandomGenerator::system()->generate(word.begin(), word.end());
    return QByteArrayLiteral("\x1b]7717;") + word.toHex() + QByteArrayLiteral("\x07");
}

} // namespace

ZRCoprocessCodeRunner::ZRCoprocessCodeRunner(KVCodeRunnerDelegate* delegate, QStringList prompts,
                                             QString name)
    : m_link(std::make_shared<DelegateLink>()), m_prompts(std::move(prompts)), m_name(std::move(name)),
      m_promptMark(newPromptMark()) {
    m_link->delegate = delegate;
}

ZRCoprocessCodeRunner::~ZRCoprocessCodeRunner() {
    m_link->delegate = nullptr;
    m_tearingDown = true;
    m_stopRequested = true;
    killChildProcess();
    wakeReader();
    m_debugSync.close();
    // The queues are destroyed next: each runs what it was handed, which now ends at once,
    // and is joined.
}

KVCodeRunnerDelegate* ZRCoprocessCodeRunner::delegate() const {
    return m_link->delegate;
}

void ZRCoprocessCodeRunner::setDelegate(KVCodeRunnerDelegate* delegate) {
    m_link->delegate = delegate;
}

pid_t ZRCoprocessCodeRunner::childPid() const {
    std::lock_guard guard(m_childLock);
    return m_childPid;
}

bool ZRCoprocessCodeRunner::isAtPrompt(QStringView text) const {
    return ZRHeldOutput::endsWithPrompt(text, m_prompts);
}

platform::Range ZRCoprocessCodeRunner::rangeOfPromptInLine(const QString& line) const {
    if (line.isEmpty())
        return {};
    for (const QString& prompt : m_prompts) {
        const QString withBlank = prompt + QLatin1Char(' ');
        const qsizetype at = line.indexOf(withBlank);
        if (at >= 0)
            return {static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(withBlank.size())};
    }
    return {};
}

// Main thread.

void ZRCoprocessCodeRunner::runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
    const QStringList& argumentVector, const QString& workingDirectory, const QString& exePath,
    const QMap<QString, QString>& env, bool breakpointsEnabled,
    const std::optional<QVariantList>& breakpoints, const QString& identifier) {
    Q_UNUSED(exePath);
    if (m_started) {
        qCWarning(korvaneDebugLog, "a code runner serves one run; the second start is ignored");
        return;
    }
    m_started = true;
    m_controlThread.async([=, this] {
        m_identifier = identifier;
        m_conversation.start(breakpoints, workingDirectory);
        setControlState(ControlState::Waiting);
        m_executeThread.async(
            [=, this] { doRun(argumentVector, workingDirectory, env, breakpointsEnabled); });
        await();
    });
}

void ZRCoprocessCodeRunner::stop(const QString& identifier) {
    Q_UNUSED(identifier);
    m_stopRequested = true;
    killChildProcess();
    wakeReader();
    m_controlThread.async([this] {
        if (m_state != ControlState::AtPrompt)
            return; // the end of the run is on its way, or has been reported already
        setControlState(ControlState::Waiting);
        if (!m_debugSync.resumeWithInfo({false, QString()})) {
            setControlState(ControlState::Ended);
            return;
        }
        await();
    });
}

void ZRCoprocessCodeRunner::performCommandIdentifier(const QString& command, const QString& identifier) {
    Q_UNUSED(identifier);
    const QString input = command + QLatin1Char('\n');
    m_controlThread.async([this, input] {
        if (m_state != ControlState::AtPrompt) {
            qCInfo(korvaneDebugLog, "command dropped: the child does not wait at a prompt");
            return;
        }
        setControlState(ControlState::Waiting);
        if (!m_debugSync.resumeWithInfo({true, input})) {
            setControlState(ControlState::Ended);
            return;
        }
        await();
    });
}

void ZRCoprocessCodeRunner::setAllBreakpointsIdentifier(const std::optional<QVariantList>& breakpoints,
                                                        const QString& identifier) {
    Q_UNUSED(identifier);
    m_controlThread.async([this, list = breakpoints.value_or(QVariantList()), deactivated = !breakpoints] {
        if (!m_conversation.isDebugging())
            return;
        // Set at the debugger's next prompt, before its output is shown, unless it waits at one.
        m_conversation.setBreakpoints(list, deactivated);
        if (m_state != ControlState::AtPrompt || !m_conversation.atDebuggerPrompt())
            return;
        const bool alive = m_conversation.sendBreakpoints();
        fireDelegateDidPlaceBreakpoints();
        deliverHeldBack();
        if (!alive)
            finish(m_conversation.takeEnd());
    });
}

void ZRCoprocessCodeRunner::clearAllBreakpoints(const QString& identifier) {
    Q_UNUSED(identifier);
    m_controlThread.async([this] {
        if (!m_conversation.isDebugging() || m_state != ControlState::AtPrompt ||
            !m_conversation.atDebuggerPrompt()) {
            qCInfo(korvaneDebugLog, "breakpoints not cleared: no debugger waits at a prompt");
            return;
        }
        const bool alive = m_conversation.clearBreakpoints();
        deliverHeldBack();
        if (!alive)
            finish(m_conversation.takeEnd());
    });
}

void ZRCoprocessCodeRunner::sendInput(const QString& line) {
    m_input.queueLine(line);
    m_controlThread.async([this] { resumeForQueuedInput(); });
}

void ZRCoprocessCodeRunner::sendEndOfInput() {
    // The control queue waits inside the conversation while the program runs, so the end of
    // input is queued for the execute queue from here, as input is; only the debugger waiting
    // at its prompt, with the control queue idle, takes it as its answer there. The debugger
    // may come to its prompt between the two: the control queue then takes the end back from
    // the execute queue, which no longer reads it, and gives it to the debugger.
    if (!m_debuggerWaitsAtPrompt)
        m_input.queueEndOfInput();
    m_controlThread.async([this, queued = !m_debuggerWaitsAtPrompt] {
        const bool atDebuggerPrompt = m_state == ControlState::AtPrompt && m_conversation.isDebugging() &&
                                      m_conversation.atDebuggerPrompt();
        if (!atDebuggerPrompt || (queued && !m_input.withdrawEndOfInput())) {
            if (!queued)
                m_input.queueEndOfInput();
            resumeForQueuedInput();
            return;
        }
        // The debugger quits.
        setControlState(ControlState::Waiting);
        if (!m_debugSync.resumeWithInfo({true, QString(), true})) {
            setControlState(ControlState::Ended);
            return;
        }
        await();
    });
}

void ZRCoprocessCodeRunner::setControlState(ControlState state) {
    if (state == ControlState::AtPrompt && m_state != ControlState::AtPrompt)
        ++m_promptsWaitedAt;
    m_state = state;
    m_debuggerWaitsAtPrompt =
        state == ControlState::AtPrompt && m_conversation.isDebugging() && m_conversation.atDebuggerPrompt();
}

void ZRCoprocessCodeRunner::resumeForQueuedInput() {
    // A child that waits at a prompt is let go on, so the execute queue writes the input. The
    // debugger's prompt takes commands, not input: a line that reaches it came while the
    // program ran, and has been written already.
    if (m_conversation.isDebugging() && m_conversation.atDebuggerPrompt())
        return;
    resumeWithoutInput();
}

void ZRCoprocessCodeRunner::resumeWithoutInput() {
    if (m_state != ControlState::AtPrompt)
        return;
    setControlState(ControlState::Waiting);
    if (!m_debugSync.resumeWithInfo({true, QString()})) {
        setControlState(ControlState::Ended);
        return;
    }
    await();
}

void ZRCoprocessCodeRunner::interrupt() {
    {
        std::lock_guard guard(m_childLock);
        if (m_childPid <= 0 || m_childEnded)
            return;
        ::kill(-m_childPid, SIGINT);
    }
    // A child interrupted at its own question answers with output and a new prompt: the
    // reading goes on to show them, as it does for input.
    m_controlThread.async([this, prompt = m_promptsWaitedAt.load()] {
        if (m_promptsWaitedAt.load() == prompt)
            resumeForQueuedInput();
    });
}

// Any thread.

void ZRCoprocessCodeRunner::killChildProcess() {
    // The child stays un-reaped until it is marked ended under this lock, so its process
    // identifier cannot have been given to another process yet. The child is the guard: it
    // ends every process the script started, wherever they went, and then itself.
    std::lock_guard guard(m_childLock);
    if (m_childPid > 0 && !m_childEnded)
        ::kill(m_childPid, SIGTERM);
}

void ZRCoprocessCodeRunner::wakeReader() {
    const std::uint64_t one = 1;
    if (m_wake.fd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(m_wake.fd, &one, sizeof one);
}

// Execute queue.

void ZRCoprocessCodeRunner::doRun(const QStringList& argumentVector, const QString& workingDirectory,
                                  const QMap<QString, QString>& env, bool pausing) {
    // The console shows no terminal's screen: a child told nothing else is told it writes to
    // a dumb terminal, so that help() and other pagers print their text instead of waiting
    // for keys that never come.
    QMap<QString, QString> childEnv = env;
    if (!childEnv.contains(QStringLiteral("TERM")))
        childEnv.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    ZRPttyCoprocess child(workingDirectory, argumentVector, childEnv);
    platform::Error error;
    const pid_t pid = child.spawnWithError(&error);
    {
        std::lock_guard guard(m_childLock);
        m_childPid = pid > 0 ? pid : -1;
    }
    if (pid <= 0) {
        qCWarning(korvaneDebugLog, "error while spawning: %s", qUtf8Printable(error.description()));
        // The reason is the run's only output, so the console says why nothing ran.
        if (m_debugSync.pauseWithInfo({error.failureReason + QLatin1Char('\n'), false, false, std::nullopt}))
            m_debugSync.awaitResume();
        m_debugSync.pauseWithInfo({QString(), true, false, -1});
        return;
    }
    if (m_stopRequested)
        killChildProcess();

    const int tty = child.tty();
    int statusPipe = child.statusPipe();
    // The guard's report that the script has ended: from then on the output still on its way
    // is read for a short while, and the run ends even if something the script left holds
    // the terminal open.
    std::optional<ZRPttyCoprocess::StatusRecord> scriptEnd;
    bool scriptEnded = false;
    QElapsedTimer endedFor;
    // One steady clock for the held output's rules.
    QElapsedTimer clock;
    clock.start();
    ZRHeldOutput output(m_prompts, m_promptMark, pausing);
    bool conversationOver = false;
    bool stopping = false;

    // Hands the first `length` characters of the held output over and waits for the answer;
    // false when the conversation is over.
    const auto deliver = [&](bool needsInput, qsizetype length) {
        if (output.isEmpty())
            return true;
        ZRPauseRecord record{output.take(length, clock.elapsed()), false, needsInput, std::nullopt};
        if (!m_debugSync.pauseWithInfo(std::move(record)))
            return false;
        const std::optional<ZRResumeRecord> resume =
            needsInput ? awaitAnswerAtPrompt(statusPipe) : m_debugSync.awaitResume();
        if (!resume || !resume->resume)
            return false;
        if (needsInput && !resume->input.isEmpty())
            ZRChildInput::write(tty, resume->input, output.pendingEcho());
        if (needsInput && resume->endOfInput)
            ZRChildInput::writeEndOfInput(tty);
        return true;
    };

    char buffer[16384];
    for (;;) {
        int timeout = -1;
        bool promptLike = false;
        if (scriptEnded) {
            const int left = endDrainMilliseconds - int(endedFor.elapsed());
            if (left <= 0)
                break;
            timeout = std::min(left, stopDrainMilliseconds);
        } else if (stopping) {
            timeout = stopDrainMilliseconds;
        } else if (!output.isEmpty()) {
            const ZRHeldOutput::Wait wait = output.wait(clock.elapsed(), [tty] { return readsKeys(tty); });
            if (wait.deliverNow) {
                if (!deliver(true, output.text().size())) {
                    conversationOver = true;
                    break;
                }
                continue;
            }
            promptLike = wait.atPrompt;
            timeout = wait.timeoutMilliseconds;
        }
        pollfd ready[4] = {{tty, POLLIN, 0},
                           {statusPipe, POLLIN, 0},
                           {m_input.wakeDescriptor(), POLLIN, 0},
                           {m_wake.fd, POLLIN, 0}};
        const bool draining = stopping || scriptEnded;
        const int count = ::poll(ready, draining ? 2 : 4, timeout);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (count == 0) {
            if (draining)
                break;
            // Quiet: the output so far is shown; after a prompt, the child waits for input.
            if (!deliver(promptLike, output.quietPieceLength(promptLike))) {
                conversationOver = true;
                break;
            }
            continue;
        }
        if (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            scriptEnd = readStatusRecord(statusPipe);
            statusPipe = -1; // poll leaves it out from now on
            scriptEnded = true;
            endedFor.start();
        }
        if (!draining && (ready[2].revents & POLLIN))
            m_input.writeQueued(tty, output.pendingEcho());
        if (!draining && (ready[3].revents & POLLIN) && !(ready[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            stopping = true;
            continue;
        }
        if (!(ready[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t got = ::read(tty, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break; // the end of output: Linux answers EIO once the child's side has closed

        output.append(QByteArrayView(buffer, got), clock.elapsed());
        while (!conversationOver) {
            const std::optional<qsizetype> piece = output.pieceOverLimit();
            if (!piece)
                break;
            if (!deliver(false, *piece))
                conversationOver = true;
        }
        if (conversationOver)
            break;
    }

    // What the script left running goes on below the guard: the run ends with the script, and
    // their output follows until they end, or until the runner goes (the next run, the window
    // closing), which ends them.
    const bool leftBehind = scriptEnd && scriptEnd->leftRunning > 0 && !m_stopRequested && !conversationOver;
    QString notice;
    if (leftBehind) {
        notice = scriptEnd->leftRunning == 1
                     ? QStringLiteral("\n1 process that the script started still runs.\n")
                     : QStringLiteral("\n%1 processes that the script started still run.\n")
                           .arg(scriptEnd->leftRunning);
    }
    output.finish(notice);
    if (!conversationOver && !output.isEmpty()) {
        // Reading is over whatever the answer says.
        if (m_debugSync.pauseWithInfo(
                {output.take(output.text().size(), clock.elapsed()), false, false, std::nullopt}))
            m_debugSync.awaitResume();
    }
    if (leftBehind) {
        m_debugSync.pauseWithInfo({QString(), true, false, scriptEnd->scriptStatus});
        followLeftBehind(tty, child.statusPipe(), output);
        killChildProcess();
        waitForChild(pid);
        return;
    }
    if (conversationOver || m_stopRequested)
        killChildProcess();
    // The guard ends as the script did.
    const int status = waitForChild(pid);
    m_debugSync.pauseWithInfo({QString(), true, false, status});
}

void ZRCoprocessCodeRunner::followLeftBehind(int tty, int statusPipe, ZRHeldOutput& output) {
    // What follows comes after the run's end in the console.
    while (!m_endReported && !m_stopRequested && !m_tearingDown)
        ::usleep(500);
    fireDelegateLeftProcessesRunning(true);
    const auto handOver = [&](qsizetype length) {
        if (length > 0)
            fireDelegateMessageFromStdout(output.take(length, 0), false);
    };
    char buffer[16384];
    while (!m_stopRequested && !m_tearingDown) {
        pollfd ready[3] = {{tty, POLLIN, 0}, {statusPipe, POLLIN, 0}, {m_wake.fd, POLLIN, 0}};
        const int count = ::poll(ready, 3, output.isEmpty() ? -1 : ZRHeldOutput::outputQuietMilliseconds);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || (ready[2].revents & POLLIN))
            break;
        if (count == 0) {
            handOver(output.text().size());
            continue;
        }
        if (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(tty, buffer, sizeof buffer);
            if (got > 0) {
                output.append(QByteArrayView(buffer, got), 0);
                while (const std::optional<qsizetype> piece = output.pieceOverLimit())
                    handOver(*piece);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                tty = -1; // none of them holds the terminal any more; poll leaves it out
            }
        }
        if (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            // The guard has ended: the last of them has.
            if (::read(statusPipe, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    output.finish(QString());
    if (!m_stopRequested && !m_tearingDown)
        handOver(output.text().size());
    fireDelegateLeftProcessesRunning(false);
}

void ZRCoprocessCodeRunner::fireDelegateLeftProcessesRunning(bool running) {
    platform::runOnMainQueue([link = m_link, identifier = m_identifier, running] {
        if (link->delegate)
            link->delegate->codeRunnerLeftProcessesRunning(identifier, running);
    });
}

int ZRCoprocessCodeRunner::waitForChild(pid_t pid) {
    // Wait without reaping, mark the child ended, then reap: Stop never signals a process
    // identifier that the system may already have handed to another process.
    siginfo_t info{};
    if (m_stopRequested) {
        // The guard ends the tree and then itself; should it not, its group goes at once.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            info = {};
            const int got = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG);
            if ((got == 0 && info.si_pid != 0) || (got < 0 && errno != EINTR))
                break;
            if (waited.elapsed() > guardStopMilliseconds) {
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                break;
            }
            ::usleep(2000);
        }
    }
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard guard(m_childLock);
        m_childEnded = true;
    }
    int status = -1;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == pid ? status : -1;
}

std::optional<ZRResumeRecord> ZRCoprocessCodeRunner::awaitAnswerAtPrompt(int statusPipe) {
    if (statusPipe < 0)
        return m_debugSync.awaitResume();
    // The answer ends the wait at once; the guard's report of the script's end is looked for
    // between waits this long.
    constexpr auto endLookInterval = std::chrono::milliseconds(50);
    ZRBoundedBuffer<ZRResumeRecord>& answers = m_debugSync.resumeChannel();
    for (;;) {
        if (std::optional<ZRResumeRecord> resume =
                answers.takeBeforeDate(ZRSemaphore::Clock::now() + endLookInterval))
            return resume;
        if (answers.isClosed())
            return std::nullopt;
        pollfd ended{statusPipe, POLLIN, 0};
        if (::poll(&ended, 1, 0) > 0) {
            m_controlThread.async([this] { resumeWithoutInput(); });
            return m_debugSync.awaitResume();
        }
    }
}

// Control queue.

void ZRCoprocessCodeRunner::await() {
    for (;;) {
        const std::optional<ZRPauseRecord> record = m_debugSync.awaitPause();
        if (!record) {
            setControlState(ControlState::Ended); // torn down
            return;
        }
        if (record->terminated) {
            finish(*record);
            return;
        }
        const ZRDebuggerConversation::Turn turn = m_conversation.takePause(*record);
        fireDelegateDidPlaceBreakpoints();
        for (const ZRDebuggerConversation::Turn::Piece& piece : turn.output)
            fireDelegateMessageFromStdout(piece.text, piece.atPrompt);
        switch (turn.next) {
        case ZRDebuggerConversation::Turn::Next::End:
            finish(m_conversation.takeEnd());
            return;
        case ZRDebuggerConversation::Turn::Next::Quit:
            setControlState(ControlState::AtPrompt);
            fireDelegateWantsQuit();
            return;
        case ZRDebuggerConversation::Turn::Next::WaitAtPrompt:
            setControlState(ControlState::AtPrompt);
            return;
        case ZRDebuggerConversation::Turn::Next::Resume:
            break;
        }
        if (!m_debugSync.resumeWithInfo({true, QString()})) {
            setControlState(ControlState::Ended);
            return;
        }
    }
}

void ZRCoprocessCodeRunner::deliverHeldBack() {
    for (const QString& text : m_conversation.takeHeldBack())
        fireDelegateMessageFromStdout(text, false);
}

void ZRCoprocessCodeRunner::finish(const ZRPauseRecord& record) {
    setControlState(ControlState::Ended);
    if (m_reportedEnd)
        return;
    m_reportedEnd = true;
    fireDelegateDidTerminate(m_conversation.runStatus(record.status.value_or(-1)));
    m_endReported = true;
}

void ZRCoprocessCodeRunner::waitForRoomOnMainQueue() {
    // Polled, since the main queue has no way to wake this queue; a piece takes the main
    // thread far less than a millisecond to hand on, so the wait is short.
    while (m_piecesInFlight->load() >= piecesInFlightLimit && !m_stopRequested && !m_tearingDown)
        ::usleep(500);
}

void ZRCoprocessCodeRunner::fireDelegateMessageFromStdout(const QString& text, bool atPrompt) {
    waitForRoomOnMainQueue();
    m_piecesInFlight->fetch_add(1);
    platform::runOnMainQueue([link = m_link, inFlight = m_piecesInFlight, identifier = m_identifier,
                              text = m_conversation.mappedToProjectPaths(text), atPrompt] {
        inFlight->fetch_sub(1);
        if (link->delegate)
            link->delegate->codeRunnerMessageFromStdout(identifier, text);
        if (atPrompt && link->delegate)
            link->delegate->codeRunnerDidWaitAtPrompt(identifier);
    });
}

void ZRCoprocessCodeRunner::fireDelegateDidPlaceBreakpoints() {
    QList<KVBreakpointPlacement> placements = m_conversation.takePlacements();
    if (placements.isEmpty())
        return;
    platform::runOnMainQueue([link = m_link, identifier = m_identifier, placements = std::move(placements)] {
        if (link->delegate)
            link->delegate->codeRunnerDidPlaceBreakpoints(identifier, placements);
    });
}

void ZRCoprocessCodeRunner::fireDelegateWantsQuit() {
    platform::runOnMainQueue([link = m_link, identifier = m_identifier] {
        if (link->delegate)
            link->delegate->codeRunnerWantsQuit(identifier);
    });
}

QString ZRCoprocessCodeRunner::exitStatusLine(int status) {
    // The exit status a person expects: the value the child ended with; for a child ended by
    // a signal, minus the signal's number and the signal's name; -1 when there is no status.
    if (status != -1 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigdescr_np(signal);
        return name ? QString::asprintf("\nExit status: %d (%s)\n", -signal, name)
                    : QString::asprintf("\nExit status: %d\n", -signal);
    }
    const int exitStatus = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return QString::asprintf("\nExit status: %d\n", exitStatus);
}

void ZRCoprocessCodeRunner::fireDelegateDidTerminate(int status) {
    platform::runOnMainQueue([link = m_link, identifier = m_identifier, status] {
        if (link->delegate)
            link->delegate->codeRunnerMessageFromStdout(identifier, exitStatusLine(status));
        // The delegate may have been cleared by the line above.
        if (!link->delegate)
            return;
        if (status == 0) {
            link->delegate->codeRunnerDidSucceed(identifier, QVariant());
        } else {
            platform::Error error;
            error.domain = QCoreApplication::translate("ZRCoprocessCodeRunner", "Python Runtime Error.");
            error.code = 1;
            link->delegate->codeRunnerDidFail(identifier, error);
        }
    });
}
