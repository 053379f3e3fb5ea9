// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRCoprocessCodeRunner.h"

#include "debug/process/ZRPttyCoprocess.h"
#include "debug/runner/DebugLog.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "debug/runner/ZRDebuggerCommands.h"
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>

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

void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the child has gone; the reader sees the end of output
        data += n;
        left -= n;
    }
}

} // namespace

ZRCoprocessCodeRunner::ZRCoprocessCodeRunner(KVCodeRunnerDelegate* delegate, QStringList prompts, QString name)
    : m_link(std::make_shared<DelegateLink>()), m_prompts(std::move(prompts)), m_name(std::move(name))
{
    m_link->delegate = delegate;
}

ZRCoprocessCodeRunner::~ZRCoprocessCodeRunner()
{
    m_link->delegate = nullptr;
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

bool ZRCoprocessCodeRunner::isAtPrompt(const QString& text) const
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

void ZRCoprocessCodeRunner::appendApplyingBackspaces(QString& held, const QString& text)
{
    if (!text.contains(QChar(0x08))) {
        held += text;
        return;
    }
    for (const QChar c : text) {
        if (c.unicode() != 0x08)
            held += c;
        else if (!held.isEmpty() && held.back() != QLatin1Char('\n'))
            held.chop(1);
    }
}

QString ZRCoprocessCodeRunner::withoutTerminalControls(const QString& text)
{
    constexpr char16_t escape = 0x1b;
    if (!text.contains(QChar(escape)))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        if (text.at(i).unicode() != escape) {
            out += text.at(i++);
            continue;
        }
        ++i; // the escape
        if (i >= size)
            break;
        const char16_t kind = text.at(i++).unicode();
        if (kind == u'[') {
            // Parameters and intermediates up to the final character.
            while (i < size && !(text.at(i).unicode() >= 0x40 && text.at(i).unicode() <= 0x7e))
                ++i;
            ++i;
        } else if (kind == u']' || kind == u'P' || kind == u'_' || kind == u'^') {
            // A string ended by the bell or by escape and backslash.
            while (i < size && text.at(i).unicode() != 0x07
                   && !(text.at(i).unicode() == escape && i + 1 < size && text.at(i + 1) == u'\\'))
                ++i;
            i += i < size && text.at(i).unicode() == escape ? 2 : 1;
        } else if (kind == u'(' || kind == u')' || kind == u'*' || kind == u'+' || kind == u'#' || kind == u'%') {
            ++i; // a character-set or line-size choice: one character more
        }
        // Any other kind is a two-character sequence, already passed.
    }
    return out;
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
        m_state = ControlState::Waiting;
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
        m_state = ControlState::Waiting;
        if (!m_debugSync.resumeWithInfo({false, QString()})) {
            m_state = ControlState::Ended;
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
        m_state = ControlState::Waiting;
        if (!m_debugSync.resumeWithInfo({true, input})) {
            m_state = ControlState::Ended;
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
        if (!m_debug || m_state != ControlState::AtPrompt) {
            qCInfo(korvaneDebugLog, "breakpoints not sent: no debugger waits at a prompt");
            return;
        }
        m_breakpointsPlist = list;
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
        if (!m_debug || m_state != ControlState::AtPrompt) {
            qCInfo(korvaneDebugLog, "breakpoints not cleared: no debugger waits at a prompt");
            return;
        }
        const bool alive = doClearAllBreakpoints();
        deliverHeldBack();
        if (!alive)
            finish(m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1}));
    });
}

// Any thread.

void ZRCoprocessCodeRunner::killChildProcess()
{
    // The child stays un-reaped until it is marked ended under this lock, so its process
    // identifier cannot have been given to another process yet. The whole process group
    // goes, so programs the script started end too.
    std::lock_guard guard(m_childLock);
    if (m_childPid > 0 && !m_childEnded) {
        ::kill(-m_childPid, SIGKILL);
        ::kill(m_childPid, SIGKILL);
    }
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
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString held;
    QString pendingEcho;
    bool conversationOver = false;
    bool stopping = false;

    // Hands the first `length` characters of the held output over and waits for the answer;
    // false when the conversation is over.
    const auto deliver = [&](bool needsInput, qsizetype length) {
        if (held.isEmpty())
            return true;
        ZRPauseRecord record{withoutTerminalControls(held.left(length)), false, needsInput, std::nullopt};
        held.remove(0, length);
        if (!m_debugSync.pauseWithInfo(std::move(record)))
            return false;
        const std::optional<ZRResumeRecord> resume = m_debugSync.awaitResume();
        if (!resume || !resume->resume)
            return false;
        if (needsInput && !resume->input.isEmpty()) {
            struct termios settings;
            const bool echoes = ::tcgetattr(tty, &settings) == 0 && (settings.c_lflag & ECHO);
            writeAll(tty, resume->input.toUtf8());
            // Only a terminal that echoes sends the input back in front of the answer.
            pendingEcho = echoes ? resume->input.trimmed() : QString();
        }
        return true;
    };

    char buffer[16384];
    for (;;) {
        const QStringView tail = trimmedEnd(held);
        const bool promptLike = pausing && !stopping && !tail.isEmpty()
                                && (tail.endsWith(QLatin1Char('?')) || isAtPrompt(tail.toString()));
        const int timeout = stopping ? stopDrainMilliseconds : promptLike ? promptQuietMilliseconds : -1;
        pollfd ready[2] = {{tty, POLLIN, 0}, {m_wake.fd, POLLIN, 0}};
        const int count = ::poll(ready, stopping ? 1 : 2, timeout);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (count == 0) {
            if (stopping)
                break;
            // Quiet after a prompt: the child waits for input.
            if (!deliver(true, held.size())) {
                conversationOver = true;
                break;
            }
            continue;
        }
        if (!stopping && (ready[1].revents & POLLIN) && !(ready[0].revents & (POLLIN | POLLHUP | POLLERR))) {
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

        appendApplyingBackspaces(held, decoder.decode(QByteArrayView(buffer, got)));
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
            if (!deliver(false, lineEnd >= 0 ? lineEnd + 1 : heldOutputLimit))
                conversationOver = true;
        }
        if (conversationOver)
            break;
    }

    if (!conversationOver && !held.isEmpty()) {
        // Reading is over whatever the answer says.
        if (m_debugSync.pauseWithInfo({withoutTerminalControls(held), false, false, std::nullopt}))
            m_debugSync.awaitResume();
    }
    if (conversationOver || m_stopRequested)
        killChildProcess();
    const int status = waitForChild(pid);
    m_debugSync.pauseWithInfo({QString(), true, false, status});
}

int ZRCoprocessCodeRunner::waitForChild(pid_t pid)
{
    // Wait without reaping, mark the child ended, then reap: Stop never signals a process
    // identifier that the system may already have handed to another process.
    siginfo_t info{};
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
            m_state = ControlState::Ended; // torn down
            return;
        }
        if (record->terminated) {
            finish(*record);
            return;
        }
        if (m_debug && !m_hasSetBreakpoints && record->needsInput) {
            // The debugger's first prompt: its breakpoints go in before its first stop is shown.
            m_hasSetBreakpoints = true;
            const bool alive = doSetAllBreakpoints(m_breakpointsPlist);
            if (!record->output.isNull())
                fireDelegateMessageFromStdout(record->output);
            deliverHeldBack();
            if (!alive) {
                finish(m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1}));
                return;
            }
            m_state = ControlState::AtPrompt;
            return;
        }
        if (!record->output.isNull())
            fireDelegateMessageFromStdout(record->output);
        if (!record->needsInput) {
            if (!m_debugSync.resumeWithInfo({true, QString()})) {
                m_state = ControlState::Ended;
                return;
            }
            continue;
        }
        m_state = ControlState::AtPrompt;
        return;
    }
}

bool ZRCoprocessCodeRunner::exchange(const QString& input)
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
        if (record->needsInput)
            return true; // the debugger's answer, which is never shown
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
        const QVariantMap breakpoint = entry.toMap();
        if (!breakpoint.value(QStringLiteral("enabled")).toBool())
            continue;
        const std::optional<QString> command = ZRDebuggerCommands::breakpointCommand(breakpoint, m_realSourceFolder);
        if (command && !exchange(*command))
            return false;
    }
    return true;
}

void ZRCoprocessCodeRunner::deliverHeldBack()
{
    for (const QString& text : std::exchange(m_heldBack, {}))
        fireDelegateMessageFromStdout(text);
}

void ZRCoprocessCodeRunner::finish(const ZRPauseRecord& record)
{
    m_state = ControlState::Ended;
    m_pendingEnd.reset();
    if (m_reportedEnd)
        return;
    m_reportedEnd = true;
    fireDelegateDidTerminate(record.status.value_or(-1));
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

void ZRCoprocessCodeRunner::fireDelegateMessageFromStdout(const QString& text)
{
    platform::runOnMainQueue([link = m_link, identifier = m_identifier, text = mappedToProjectPaths(text)] {
        if (link->delegate)
            link->delegate->codeRunnerMessageFromStdout(identifier, text);
    });
}

void ZRCoprocessCodeRunner::fireDelegateDidTerminate(int status)
{
    // The exit status a person expects: the value the child ended with, minus the signal's
    // number for a child ended by a signal, -1 when there is no status.
    int exitStatus = -1;
    if (status != -1) {
        if (WIFEXITED(status))
            exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            exitStatus = -WTERMSIG(status);
    }
    platform::runOnMainQueue([link = m_link, identifier = m_identifier, status, exitStatus] {
        if (link->delegate)
            link->delegate->codeRunnerMessageFromStdout(identifier,
                                                        QString::asprintf("\nExit status: %d\n", exitStatus));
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
