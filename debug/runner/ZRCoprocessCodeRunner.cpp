// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRCoprocessCodeRunner.h"

#include "debug/process/ZRPttyCoprocess.h"
#include "debug/runner/DebugLog.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "debug/runner/ZRDebuggerCommands.h"
#include "debug/runner/ZRTerminalOutput.h"
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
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

ZRCoprocessCodeRunner::WakeFd::~WakeFd()
{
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
std::optional<ZRPttyCoprocess::StatusRecord> readStatusRecord(int fd)
{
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

QString withTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The text before trailing whitespace and line ends.
QStringView trimmedEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return QStringView(text).left(end);
}

// The length of the held output up to its last line end; all of it when it has none.
qsizetype wholeLinesLength(const QString& held)
{
    const qsizetype lastLineEnd = held.lastIndexOf(QLatin1Char('\n'));
    return lastLineEnd < 0 ? held.size() : lastLineEnd + 1;
}

// The child's terminal is out of line mode: a line editor reads keys, so the child waits for
// input at the prompt it has just written.
bool readsKeys(int tty)
{
    struct termios settings;
    return ::tcgetattr(tty, &settings) == 0 && !(settings.c_lflag & ICANON);
}

// What the debugger says when the script has ended and it would start it again.
const QString restartNotice = QStringLiteral("will be restarted");
const QString exitNotice = QStringLiteral("The program exited via sys.exit()");
// How much of the output since the last prompt is kept to find the debugger's notices in.
constexpr qsizetype noticeTail = 4096;

// An operating-system command sequence with a number of its own and a random word: the
// terminal output reader removes it, and no program prints it by chance.
QByteArray newPromptMark()
{
    QByteArray word(8, Qt::Uninitialized);
    QRandomGenerator::system()->generate(word.begin(), word.end());
    return QByteArrayLiteral("\x1b]7717;") + word.toHex() + QByteArrayLiteral("\x07");
}

} // namespace

ZRCoprocessCodeRunner::ZRCoprocessCodeRunner(KVCodeRunnerDelegate* delegate, QStringList prompts, QString name)
    : m_link(std::make_shared<DelegateLink>()), m_prompts(std::move(prompts)), m_name(std::move(name)),
      m_promptMark(newPromptMark())
{
    m_link->delegate = delegate;
}

ZRCoprocessCodeRunner::~ZRCoprocessCodeRunner()
{
    m_link->delegate = nullptr;
    m_tearingDown = true;
    m_stopRequested = true;
    killChildProcess();
    wakeReader();
    m_debugSync.close();
    // The queues are destroyed next: each runs what it was handed, which now ends at once,
    // and is joined.
}

KVCodeRunnerDelegate* ZRCoprocessCodeRunner::delegate() const
{
    return m_link->delegate;
}

void ZRCoprocessCodeRunner::setDelegate(KVCodeRunnerDelegate* delegate)
{
    m_link->delegate = delegate;
}

pid_t ZRCoprocessCodeRunner::childPid() const
{
    std::lock_guard guard(m_childLock);
    return m_childPid;
}

bool ZRCoprocessCodeRunner::isAtPrompt(QStringView text) const
{
    for (const QString& prompt : m_prompts) {
        if (!prompt.isEmpty() && text.endsWith(prompt))
            return true;
    }
    return false;
}

platform::Range ZRCoprocessCodeRunner::rangeOfPromptInLine(const QString& line) const
{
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
    const QMap<QString, QString>& env, bool breakpointsEnabled, const std::optional<QVariantList>& breakpoints,
    const QString& identifier)
{
    Q_UNUSED(exePath);
    if (m_started) {
        qCWarning(korvaneDebugLog, "a code runner serves one run; the second start is ignored");
        return;
    }
    m_started = true;
    m_controlThread.async([=, this] {
        m_debug = breakpoints.has_value();
        m_hasSetBreakpoints = false;
        m_identifier = identifier;
        m_breakpointsPlist = breakpoints.value_or(QVariantList());
        m_sourceFolder = withTrailingSlash(QDir::cleanPath(workingDirectory));
        m_realSourceFolder = withTrailingSlash(ZRDebuggerCommands::realFolderPath(workingDirectory));
        setControlState(ControlState::Waiting);
        m_executeThread.async(
            [=, this] { doRun(argumentVector, workingDirectory, env, breakpointsEnabled); });
        await();
    });
}

void ZRCoprocessCodeRunner::stop(const QString& identifier)
{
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

void ZRCoprocessCodeRunner::performCommandIdentifier(const QString& command, const QString& identifier)
{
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
                                                        const QString& identifier)
{
    Q_UNUSED(identifier);
    m_controlThread.async([this, list = breakpoints.value_or(QVariantList())] {
        if (!m_debug)
            return;
        m_breakpointsPlist = list;
        if (m_state != ControlState::AtPrompt || !m_atDebuggerPrompt) {
            // Set at the debugger's next prompt, before its output is shown.
            m_breakpointsChanged = true;
            return;
        }
        m_breakpointsChanged = false;
        const bool alive = doSetAllBreakpoints(list);
        deliverHeldBack();
        if (!alive)
            finish(m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1}));
    });
}

void ZRCoprocessCodeRunner::clearAllBreakpoints(const QString& identifier)
{
    Q_UNUSED(identifier);
    m_controlThread.async([this] {
        if (!m_debug || m_state != ControlState::AtPrompt || !m_atDebuggerPrompt) {
            qCInfo(korvaneDebugLog, "breakpoints not cleared: no debugger waits at a prompt");
            return;
        }
        const bool alive = doClearAllBreakpoints();
        deliverHeldBack();
        if (!alive)
            finish(m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1}));
    });
}

void ZRCoprocessCodeRunner::sendInput(const QString& line)
{
    m_input.queueLine(line);
    m_controlThread.async([this] { resumeForQueuedInput(); });
}

void ZRCoprocessCodeRunner::sendEndOfInput()
{
    // The control queue waits inside the conversation while the program runs, so the end of
    // input is queued for the execute queue from here, as input is; only the debugger waiting
    // at its prompt, with the control queue idle, takes it as its answer there.
    if (m_debuggerWaitsAtPrompt) {
        m_controlThread.async([this] {
            if (m_state != ControlState::AtPrompt || !m_debug || !m_atDebuggerPrompt) {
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
        return;
    }
    m_input.queueEndOfInput();
    m_controlThread.async([this] { resumeForQueuedInput(); });
}

void ZRCoprocessCodeRunner::setControlState(ControlState state)
{
    m_state = state;
    m_debuggerWaitsAtPrompt = state == ControlState::AtPrompt && m_debug && m_atDebuggerPrompt;
}

void ZRCoprocessCodeRunner::resumeForQueuedInput()
{
    // A child that waits at a prompt is let go on, so the execute queue writes the input. The
    // debugger's prompt takes commands, not input: a line that reaches it came while the
    // program ran, and has been written already.
    if (m_state != ControlState::AtPrompt || (m_debug && m_atDebuggerPrompt))
        return;
    setControlState(ControlState::Waiting);
    if (!m_debugSync.resumeWithInfo({true, QString()})) {
        setControlState(ControlState::Ended);
        return;
    }
    await();
}

void ZRCoprocessCodeRunner::interrupt()
{
    std::lock_guard guard(m_childLock);
    if (m_childPid > 0 && !m_childEnded)
        ::kill(-m_childPid, SIGINT);
}

// Any thread.

void ZRCoprocessCodeRunner::killChildProcess()
{
    // The child stays un-reaped until it is marked ended under this lock, so its process
    // identifier cannot have been given to another process yet. The child is the guard: it
    // ends every process the script started, wherever they went, and then itself.
    std::lock_guard guard(m_childLock);
    if (m_childPid > 0 && !m_childEnded)
        ::kill(m_childPid, SIGTERM);
}

void ZRCoprocessCodeRunner::wakeReader()
{
    const std::uint64_t one = 1;
    if (m_wake.fd >= 0)
        [[maybe_unused]] const ssize_t n = ::write(m_wake.fd, &one, sizeof one);
}

// Execute queue.

void ZRCoprocessCodeRunner::doRun(const QStringList& argumentVector, const QString& workingDirectory,
                                  const QMap<QString, QString>& env, bool pausing)
{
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
    ZRTerminalOutput terminal;
    QString held;
    QString pendingEcho;
    QElapsedTimer heldFor;
    bool conversationOver = false;
    bool stopping = false;
    // Seen once a prompt arrived with the terminal out of line mode: from then on, output
    // that looks like a prompt while the terminal is in line mode is the program's own.
    bool lineEditorSeen = false;
    // Once the debugger marks its prompts, a prompt without the mark in front is a program's.
    bool promptsMarked = false;
    bool markSinceDelivery = false;
    QByteArray rawTail; // the end of the last read, for a mark cut by a read

    // Hands the first `length` characters of the held output over and waits for the answer;
    // false when the conversation is over.
    const auto deliver = [&](bool needsInput, qsizetype length) {
        if (held.isEmpty())
            return true;
        ZRPauseRecord record{held.left(length), false, needsInput, std::nullopt};
        held.remove(0, length);
        heldFor.restart();
        // A mark seen since the last delivery may stand in front of a prompt still held.
        if (held.isEmpty())
            markSinceDelivery = false;
        if (!m_debugSync.pauseWithInfo(std::move(record)))
            return false;
        const std::optional<ZRResumeRecord> resume = m_debugSync.awaitResume();
        if (!resume || !resume->resume)
            return false;
        if (needsInput && !resume->input.isEmpty())
            ZRChildInput::write(tty, resume->input, &pendingEcho);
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
        } else if (!held.isEmpty()) {
            const QStringView tail = trimmedEnd(held);
            promptLike = pausing && !tail.isEmpty()
                         && (tail.endsWith(QLatin1Char('?'))
                             || (isAtPrompt(tail) && (!promptsMarked || markSinceDelivery)));
            if (promptLike && readsKeys(tty)) {
                // The child's line editor waits: the prompt is the child's, now.
                lineEditorSeen = true;
                if (!deliver(true, held.size())) {
                    conversationOver = true;
                    break;
                }
                continue;
            }
            if (promptLike && lineEditorSeen)
                promptLike = false; // the program's own text, not a prompt
            const int age = int(heldFor.elapsed());
            timeout = promptLike ? promptQuietMilliseconds
                                 : std::clamp(outputLatencyMilliseconds - age, 0, outputQuietMilliseconds);
        }
        pollfd ready[4] = {
            {tty, POLLIN, 0}, {statusPipe, POLLIN, 0}, {m_input.wakeDescriptor(), POLLIN, 0}, {m_wake.fd, POLLIN, 0}};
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
            // Output that streams goes in whole lines where it has a line end, so a line the
            // terminal hands over in two parts is not shown, or read for a stop, in two.
            if (!deliver(promptLike, promptLike ? held.size() : wholeLinesLength(held))) {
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
            m_input.writeQueued(tty, &pendingEcho);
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

        if (held.isEmpty())
            heldFor.start();
        if (pausing) {
            rawTail.append(buffer, got);
            if (rawTail.contains(m_promptMark)) {
                promptsMarked = true;
                markSinceDelivery = true;
                rawTail.clear();
            } else {
                rawTail = rawTail.right(m_promptMark.size() - 1);
            }
        }
        terminal.appendTo(held, QByteArrayView(buffer, got));
        if (!pendingEcho.isEmpty()) {
            if (held.startsWith(pendingEcho)) {
                held.remove(0, pendingEcho.size());
                pendingEcho.clear();
            } else if (!pendingEcho.startsWith(held)) {
                pendingEcho.clear();
            }
        }
        while (held.size() > heldOutputLimit && !conversationOver) {
            const qsizetype lineEnd = held.lastIndexOf(QLatin1Char('\n'), heldOutputLimit - 1);
            const qsizetype cut = lineEnd >= 0 ? lineEnd + 1 : ZRTerminalOutput::characterBoundary(held, heldOutputLimit);
            if (!deliver(false, cut))
                conversationOver = true;
        }
        if (conversationOver)
            break;
    }

    held += terminal.finish();
    if (scriptEnd && scriptEnd->leftRunning > 0 && !m_stopRequested) {
        held += scriptEnd->leftRunning == 1
                    ? QStringLiteral("\n1 process that the script started still runs.\n")
                    : QStringLiteral("\n%1 processes that the script started still run.\n").arg(scriptEnd->leftRunning);
    }
    if (!conversationOver && !held.isEmpty()) {
        // Reading is over whatever the answer says.
        if (m_debugSync.pauseWithInfo({held, false, false, std::nullopt}))
            m_debugSync.awaitResume();
    }
    if (conversationOver || m_stopRequested)
        killChildProcess();
    // The guard ends as the script did.
    const int status = waitForChild(pid);
    m_debugSync.pauseWithInfo({QString(), true, false, status});
}

int ZRCoprocessCodeRunner::waitForChild(pid_t pid)
{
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

// Control queue.

void ZRCoprocessCodeRunner::await()
{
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
        // A prompt of the debugger's own, not a program's question.
        m_atDebuggerPrompt = record->needsInput && isAtPrompt(trimmedEnd(record->output));
        if (!record->output.isNull())
            noteDebuggerNotices(record->output);
        if (m_debug && m_atDebuggerPrompt && !m_promptMarkAsked) {
            // From the debugger's first prompt on, it marks each prompt of its own. Should it not
            // take the command, prompts are recognised by their text as before.
            m_promptMarkAsked = true;
            if (!exchange(ZRDebuggerCommands::promptMarkCommand(m_promptMark))
                || !exchange(ZRDebuggerCommands::interruptHandlerCommand())) {
                if (!record->output.isNull())
                    fireDelegateMessageFromStdout(record->output, false);
                deliverHeldBack();
                finish(m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1}));
                return;
            }
        }
        if (m_debug && m_atDebuggerPrompt && (!m_hasSetBreakpoints || m_breakpointsChanged)) {
            // The debugger's first prompt, or the first since the breakpoints changed: they go
            // in before its stop is shown.
            m_hasSetBreakpoints = true;
            m_breakpointsChanged = false;
            const bool alive = doSetAllBreakpoints(m_breakpointsPlist);
            if (!alive) {
                if (!record->output.isNull())
                    fireDelegateMessageFromStdout(record->output, false);
                deliverHeldBack();
                finish(m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1}));
                return;
            }
        }
        if (m_atDebuggerPrompt && m_debug
            && (m_sincePrompt.contains(restartNotice) || m_sincePrompt.contains(exitNotice))) {
            // The script has ended and the debugger would start it again: the run ends here,
            // and the notice that it will be restarted is not shown.
            m_sincePrompt.clear();
            if (!record->output.isNull())
                fireDelegateMessageFromStdout(withoutRestartNotices(record->output), false);
            deliverHeldBack();
            setControlState(ControlState::AtPrompt);
            fireDelegateWantsQuit();
            return;
        }
        if (m_atDebuggerPrompt)
            m_sincePrompt.clear();
        // The notice may come in a piece of its own before the prompt that ends the run.
        if (!record->output.isNull())
            fireDelegateMessageFromStdout(m_debug ? withoutRestartNotices(record->output) : record->output,
                                          m_atDebuggerPrompt);
        deliverHeldBack();
        if (!record->needsInput) {
            if (!m_debugSync.resumeWithInfo({true, QString()})) {
                setControlState(ControlState::Ended);
                return;
            }
            continue;
        }
        setControlState(ControlState::AtPrompt);
        return;
    }
}

QString ZRCoprocessCodeRunner::withoutRestartNotices(const QString& output)
{
    if (!output.contains(restartNotice))
        return output;
    // The notice with its line end; output the program left without a line end in front of
    // it stays.
    static const QRegularExpression notice(
        QStringLiteral("(?:The program finished and will be restarted|Post mortem debugger finished\\. "
                       "The [^\\r\\n]* will be restarted)(?:\\r?\\n|\\r?$)"));
    return QString(output).remove(notice);
}

void ZRCoprocessCodeRunner::noteDebuggerNotices(const QString& output)
{
    m_sincePrompt += output;
    if (m_sincePrompt.size() > noticeTail)
        m_sincePrompt.remove(0, m_sincePrompt.size() - noticeTail);
    if (!m_debug)
        return;
    // "The program exited via sys.exit(). Exit status: 3": the script's own status, which the
    // run reports when it ends instead of the debugger's.
    static const QRegularExpression exited(QStringLiteral("The program exited via sys\\.exit\\(\\)\\. Exit status: ([^\\r\\n]*)"));
    QRegularExpressionMatchIterator it = exited.globalMatch(output);
    while (it.hasNext()) {
        const QString value = it.next().captured(1).trimmed();
        bool number = false;
        const int status = value.toInt(&number);
        m_scriptExitStatus = number ? status : (value == QLatin1String("None") ? 0 : 1);
    }
    if (output.contains(QLatin1String("Entering post mortem debugging")))
        m_scriptExitStatus = 1;
    if (output.contains(QLatin1String("The program finished and will be restarted")))
        m_scriptExitStatus = m_scriptExitStatus.value_or(0);
}

bool ZRCoprocessCodeRunner::exchange(const QString& input, QString* answer)
{
    if (!m_debugSync.resumeWithInfo({true, input}))
        return false;
    for (;;) {
        const std::optional<ZRPauseRecord> record = m_debugSync.awaitPause();
        if (!record)
            return false;
        if (record->terminated) {
            m_pendingEnd = *record;
            return false;
        }
        if (record->needsInput) {
            // The debugger's answer, which is never shown.
            if (answer)
                *answer = record->output;
            return true;
        }
        // Not an answer: output that came because the child's output ended or grew long.
        if (!record->output.isNull())
            m_heldBack.append(record->output);
        if (!m_debugSync.resumeWithInfo({true, QString()}))
            return false;
    }
}

bool ZRCoprocessCodeRunner::doClearAllBreakpoints()
{
    return exchange(QStringLiteral("clear\n")) && exchange(QStringLiteral("yes\n"));
}

bool ZRCoprocessCodeRunner::doSetAllBreakpoints(const QVariantList& breakpoints)
{
    if (!doClearAllBreakpoints())
        return false;
    for (const QVariant& entry : breakpoints) {
        QVariantMap breakpoint = entry.toMap();
        if (!breakpoint.value(QStringLiteral("enabled")).toBool())
            continue;
        // The debugger refuses a line that is blank or a comment: the breakpoint then stops at
        // the first line after it that it takes, as the line that runs next.
        for (int line = 0; line <= blankLinesSkipped; ++line) {
            const std::optional<QString> command = ZRDebuggerCommands::breakpointCommand(breakpoint, m_realSourceFolder);
            if (!command)
                break;
            QString answer;
            if (!exchange(*command, &answer))
                return false;
            if (!answer.contains(QLatin1String("*** Blank or comment")))
                break;
            breakpoint.insert(QStringLiteral("lineNumber"), breakpoint.value(QStringLiteral("lineNumber")).toULongLong() + 1);
        }
    }
    return true;
}

void ZRCoprocessCodeRunner::deliverHeldBack()
{
    for (const QString& text : std::exchange(m_heldBack, {}))
        fireDelegateMessageFromStdout(text, false);
}

void ZRCoprocessCodeRunner::finish(const ZRPauseRecord& record)
{
    setControlState(ControlState::Ended);
    m_pendingEnd.reset();
    if (m_reportedEnd)
        return;
    m_reportedEnd = true;
    int status = record.status.value_or(-1);
    // The debugger left because the script had ended: the run ends with the script's status.
    if (m_quitRequested && m_scriptExitStatus && status == 0)
        status = (*m_scriptExitStatus & 0xff) << 8;
    fireDelegateDidTerminate(status);
}

QString ZRCoprocessCodeRunner::mappedToProjectPaths(const QString& text) const
{
    // The debugger names files with symbolic links resolved; the window knows them by the
    // project's own path.
    if (m_realSourceFolder == m_sourceFolder || m_realSourceFolder.isEmpty() || !text.contains(m_realSourceFolder))
        return text;
    QString mapped = text;
    return mapped.replace(m_realSourceFolder, m_sourceFolder);
}

void ZRCoprocessCodeRunner::waitForRoomOnMainQueue()
{
    // Polled, since the main queue has no way to wake this queue; a piece takes the main
    // thread far less than a millisecond to hand on, so the wait is short.
    while (m_piecesInFlight->load() >= piecesInFlightLimit && !m_stopRequested && !m_tearingDown)
        ::usleep(500);
}

void ZRCoprocessCodeRunner::fireDelegateMessageFromStdout(const QString& text, bool atPrompt)
{
    waitForRoomOnMainQueue();
    m_piecesInFlight->fetch_add(1);
    platform::runOnMainQueue([link = m_link, inFlight = m_piecesInFlight, identifier = m_identifier,
                              text = mappedToProjectPaths(text), atPrompt] {
        inFlight->fetch_sub(1);
        if (link->delegate)
            link->delegate->codeRunnerMessageFromStdout(identifier, text);
        if (atPrompt && link->delegate)
            link->delegate->codeRunnerDidWaitAtPrompt(identifier);
    });
}

void ZRCoprocessCodeRunner::fireDelegateWantsQuit()
{
    m_quitRequested = true;
    platform::runOnMainQueue([link = m_link, identifier = m_identifier] {
        if (link->delegate)
            link->delegate->codeRunnerWantsQuit(identifier);
    });
}

QString ZRCoprocessCodeRunner::exitStatusLine(int status)
{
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

void ZRCoprocessCodeRunner::fireDelegateDidTerminate(int status)
{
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
