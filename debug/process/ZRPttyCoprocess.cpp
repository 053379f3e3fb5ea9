// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/process/ZRPttyCoprocess.h"

#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWordState.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

ZRPttyCoprocess::ZRPttyCoprocess(QString workingDirectory, const QStringList& argumentVector,
                                 QMap<QString, QString> envVars)
    : m_workingDirectory(std::move(workingDirectory)), m_envVars(std::move(envVars)) {
    const CommandLine line = commandLineFromArgumentVector(argumentVector);
    m_exePath = line.exePath;
    m_args = line.args;
}

ZRPttyCoprocess::~ZRPttyCoprocess() {
    if (m_tty >= 0)
        ::close(m_tty);
    if (m_statusPipe >= 0)
        ::close(m_statusPipe);
}

QString ZRPttyCoprocess::standardizedPath(const QString& path) {
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(expanded);
}

QString ZRPttyCoprocess::trimmedOfQuotes(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
    while (begin < end && isQuote(text.at(begin)))
        ++begin;
    while (end > begin && isQuote(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList ZRPttyCoprocess::splitShellWords(const QString& text, QChar* unclosedQuote) {
    QStringList words;
    QString word;
    bool inWord = false;
    enum class Quote { None, Single, Double } quote = Quote::None;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (quote) {
        case Quote::Single:
            if (c == QLatin1Char('\''))
                quote = Quote::None;
            else
                word += c;
            continue;
        case Quote::Double:
            if (c == QLatin1Char('"')) {
                quote = Quote::None;
            } else if (c == QLatin1Char('\\') && i + 1 < text.size() &&
                       QStringLiteral("\"\\$`").contains(text.at(i + 1))) {
                word += text.at(++i);
            } else {
                word += c;
            }
            continue;
        case Quote::None:
            break;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('\'')) {
            quote = Quote::Single;
        } else if (c == QLatin1Char('"')) {
            quote = Quote::Double;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < text.size() && text.at(i + 1) != QLatin1Char('\n'))
                word += text.at(++i);
            else if (i + 1 < text.size())
                ++i; // a backslash before a line end joins the lines
        } else {
            word += c;
        }
    }
    if (inWord)
        words.append(word);
    if (unclosedQuote)
        *unclosedQuote = quote == Quote::Single   ? QLatin1Char('\'')
                         : quote == Quote::Double ? QLatin1Char('"')
                                                  : QChar();
    return words;
}

ZRPttyCoprocess::CommandLine
ZRPttyCoprocess::commandLineFromArgumentVector(const QStringList& argumentVector) {
    CommandLine line;
    if (argumentVector.isEmpty())
        return line;
    line.exePath = argumentVector.first();
    // Element 0 is the executable's path as given, not its last component: an interpreter finds
    // its home from it (a venv's python named only "python", with the venv's bin folder not on
    // the PATH, would run as the base interpreter, without the venv's packages).
    // The later elements are the caller's words, passed as they are: one that looks like a path
    // ("/api/v1/", "//", "a/../b") is the script's to read, and tidying it would change it. Only a
    // leading "~" of the user's home folder is filled in, as a shell would.
    line.args = argumentVector;
    for (qsizetype i = 1; i < line.args.size(); ++i) {
        QString& element = line.args[i];
        if (element == QLatin1String("~") || element.startsWith(QLatin1String("~/")))
            element.replace(0, 1, QDir::homePath());
    }
    return line;
}

ZRPttyCoprocess::CommandLine ZRPttyCoprocess::parseArgsFromCommandString(const QString& commandString) {
    GMTokenizer tokenizer(commandString);
    tokenizer.setTokenizerStateFromTo(tokenizer.wordStatePtr(), '-', '-');
    GMWordState* words = tokenizer.wordState();
    words->setWordCharsFromTo(true, '-', '-');
    words->setWordCharsFromTo(true, '_', '_');
    words->setWordCharsFromTo(true, '.', '.');
    words->setWordCharsFromTo(false, '\'', '\'');

    QStringList elements;
    for (const GMTokenPtr& token : tokenizer)
        elements.append(trimmedOfQuotes(token->stringValue()));
    return commandLineFromArgumentVector(elements);
}

platform::Error ZRPttyCoprocess::errorWithFormat(const QString& reason) {
    platform::Error error;
    error.domain = QStringLiteral("ZRPttyCoprocess");
    error.code = -1;
    error.failureReason = reason;
    return error;
}

void ZRPttyCoprocess::writeAll(int fd, const char* data, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

namespace {

using WriteAll = void (*)(int, const char*, size_t);
const WriteAll writeAll = &ZRPttyCoprocess::writeAll;

// Everything the child needs, made before the fork: after `fork` in a threaded process the
// child may only call async-signal-safe functions, so it allocates and formats nothing.
struct ChildPlan {
    std::string workingDirectory;
    std::string exePath;
    std::vector<std::string> argStore;
    std::vector<std::string> envStore;
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::string cdFailure;               // "could not cd to working directory : `%s`\n"
    std::string execFailure;             // "error while execing : `%s`\n"
    std::string forkFailure;             // "could not fork coprocess, "
    std::vector<std::string> errorTexts; // the system's text per error number
    sigset_t emptyMask;
    struct sigaction defaultAction;
};

constexpr int errorTextCount = 256;

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

std::string errorText(int number) {
    char buffer[256];
    return std::string(strerror_r(number, buffer, sizeof buffer));
}

[[noreturn]] void failInChild(const ChildPlan& plan, const std::string& message, int number) {
    writeAll(STDOUT_FILENO, message.data(), message.size());
    if (number > 0 && number < errorTextCount) {
        const std::string& text = plan.errorTexts[static_cast<size_t>(number)];
        writeAll(STDOUT_FILENO, text.data(), text.size());
    }
    writeAll(STDOUT_FILENO, "\n", 1);
    ::_exit(127);
}

// The guard: the process between the application and the script. It leads the terminal's
// session, is the reaper of every process the script starts (also of those that leave the
// session with setsid()), reports the script's end at once on the status pipe, and ends the
// whole tree when it is asked to stop. Everything here runs after `fork` in a threaded
// process, so it calls async-signal-safe functions only, and it keeps its state in these
// globals of its own copy of the program.
namespace guard {

volatile pid_t script = 0;
volatile int scriptStatus = -1;
int statusFd = -1;
char childrenPath[64];

void appendNumber(char*& at, long value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        *at++ = digits[--count];
}

// The guard's children, read from the kernel's list; at most `capacity`. -1 when the list
// cannot be read.
int children(pid_t* out, int capacity) {
    const int fd = ::open(childrenPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buffer[4096];
    int count = 0;
    long value = -1;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            } else if (value >= 0) {
                if (count < capacity)
                    out[count++] = pid_t(value);
                value = -1;
            }
        }
    }
    if (value >= 0 && count < capacity)
        out[count++] = pid_t(value);
    ::close(fd);
    return count;
}

volatile bool reported = false;

// Once only: SIGTERM may come after the script's end was reported.
void report(int leftRunning, int status) {
    if (reported)
        return;
    reported = true;
    const ZRPttyCoprocess::StatusRecord record{leftRunning, status};
    ZRPttyCoprocess::writeAll(statusFd, reinterpret_cast<const char*>(&record), sizeof record);
}

// Ends the guard the way the script ended, so that whoever waits for the guard sees the
// script's own status: its exit code, or the signal that ended it (without a core file).
[[noreturn]] void endAs(int status) {
    if (status != -1 && WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(sig, &standard, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::kill(::getpid(), sig);
    }
    ::_exit(status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// Ends every process below the guard: each child is killed, its own children come to the
// guard as it dies and are killed in the next round, until none is left.
void endTree(int* scriptStatus) {
    for (int round = 0; round < 5000; ++round) {
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (reaped == script)
                *scriptStatus = status;
        }
        if (reaped < 0 && errno == ECHILD)
            return;
        pid_t list[512];
        const int count = children(list, 512);
        if (count < 0) {
            // No list: the script's process group and the script at least.
            ::kill(-script, SIGKILL);
            ::kill(script, SIGKILL);
        }
        for (int i = 0; i < count; ++i)
            ::kill(list[i], SIGKILL);
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

void stopRequested(int) {
    int status = scriptStatus;
    endTree(&status);
    report(0, status);
    endAs(status);
}

// After the script's end: the processes it left running, which the guard ends only when it is
// asked to stop.
int leftBehind() {
    int status = 0;
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
    pid_t list[512];
    const int count = children(list, 512);
    return count < 0 ? 0 : count;
}

} // namespace guard

// Runs in the child between `fork` and `execve`: async-signal-safe calls only. The child
// leads a new session whose controlling terminal is the new terminal's slave side; it
// becomes the guard above and starts the script as its own child.
[[noreturn]] void becomeChild(const ChildPlan& plan, int slave, int statusFd) {
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &plan.defaultAction, nullptr);
    ::sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);

    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        ::dup2(slave, fd);
    // The status pipe becomes descriptor 3; everything else above 2 is closed.
    if (statusFd != 3) {
        ::dup2(statusFd, 3);
    }
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    if (::close_range(4, ~0U, 0) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 4; fd < (limit > 0 ? limit : 1024); ++fd)
            ::close(fd);
    }
    guard::statusFd = 3;

    if (::chdir(plan.workingDirectory.c_str()) != 0)
        failInChild(plan, plan.cdFailure, errno);

    // The terminal's signals are the script's: the guard lets Ctrl+C and its kin pass by.
    struct sigaction ignore = plan.defaultAction;
    ignore.sa_handler = SIG_IGN;
    for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        ::sigaction(sig, &ignore, nullptr);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    {
        char* at = guard::childrenPath;
        const pid_t self = ::getpid();
        for (const char* part = "/proc/"; *part; ++part)
            *at++ = *part;
        guard::appendNumber(at, self);
        for (const char* part = "/task/"; *part; ++part)
            *at++ = *part;
        guard::appendNumber(at, self);
        for (const char* part = "/children"; *part; ++part)
            *at++ = *part;
        *at = '\0';
    }
    // Stop (SIGTERM), and the terminal going away (SIGHUP), end the whole tree. Both are
    // blocked until the script exists, so the handler always knows it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    struct sigaction stop = plan.defaultAction;
    stop.sa_handler = guard::stopRequested;
    stop.sa_mask = stopSignals;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGHUP, &stop, nullptr);

    const pid_t script = ::fork();
    if (script < 0)
        failInChild(plan, plan.forkFailure, errno);
    if (script == 0) {
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &plan.defaultAction, nullptr);
        ::sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);
        ::close(3);
        ::execve(plan.exePath.c_str(), plan.argv.data(), plan.envp.data());
        failInChild(plan, plan.execFailure, errno);
    }
    guard::script = script;
    ::sigprocmask(SIG_UNBLOCK, &stopSignals, nullptr);

    // Waits for the script; orphans of the tree that end on the way are reaped.
    int status = -1;
    for (;;) {
        int childStatus = 0;
        const pid_t reaped = ::waitpid(-1, &childStatus, 0);
        if (reaped == script) {
            status = childStatus;
            guard::scriptStatus = childStatus;
            break;
        }
        if (reaped < 0 && errno != EINTR)
            break;
    }
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int left = guard::leftBehind();
    guard::report(left, status);
    if (left > 0) {
        // What the script left running stays below the guard, which reaps each of them as it
        // ends, until the last has gone or a stop ends them all.
        ::sigprocmask(SIG_UNBLOCK, &stopSignals, nullptr);
        for (;;) {
            int childStatus = 0;
            if (::waitpid(-1, &childStatus, 0) < 0 && errno != EINTR)
                break;
        }
        ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    }
    guard::endAs(status);
}

} // namespace

pid_t ZRPttyCoprocess::spawnWithError(platform::Error* error) {
    if (m_exePath.isEmpty()) {
        platform::setError(
            error, errorWithFormat(QStringLiteral("nothing was run: no interpreter or program is set")));
        return -1;
    }

    ChildPlan plan;
    plan.workingDirectory = utf8(m_workingDirectory);
    plan.exePath = utf8(m_exePath);
    for (const QString& arg : m_args)
        plan.argStore.push_back(utf8(arg));
    for (auto it = m_envVars.cbegin(); it != m_envVars.cend(); ++it)
        plan.envStore.push_back(utf8(it.key() + QLatin1Char('=') + it.value()));
    for (std::string& arg : plan.argStore)
        plan.argv.push_back(arg.data());
    plan.argv.push_back(nullptr);
    for (std::string& entry : plan.envStore)
        plan.envp.push_back(entry.data());
    plan.envp.push_back(nullptr);
    plan.cdFailure = "could not cd to working directory : `" + plan.workingDirectory + "`\n";
    plan.execFailure = "error while execing : `" + plan.exePath + "`\n";
    plan.forkFailure = "could not fork coprocess, ";
    plan.errorTexts.reserve(errorTextCount);
    for (int number = 0; number < errorTextCount; ++number)
        plan.errorTexts.push_back(errorText(number));
    sigemptyset(&plan.emptyMask);
    std::memset(&plan.defaultAction, 0, sizeof plan.defaultAction);
    plan.defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&plan.defaultAction.sa_mask);

    // The terminal is made (what forkpty does, in steps) so that it can be set up before the
    // child exists: with echo off from the start, no command written early is ever sent back,
    // and an echo cut sideways by the child's line editor never has to be removed.
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        const int number = errno;
        platform::setError(error, errorWithFormat(QStringLiteral("could not fork coprocess, %1")
                                                      .arg(QString::fromStdString(errorText(number)))));
        return -1;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // The guard's report of the script's end. Its writing side is moved above the standard
    // descriptors, so that the child's set-up of 0 to 3 never closes it.
    int statusPipe[2] = {-1, -1};
    if (::pipe2(statusPipe, O_CLOEXEC) != 0) {
        const int number = errno;
        ::close(master);
        ::close(slave);
        platform::setError(error, errorWithFormat(QStringLiteral("could not fork coprocess, %1")
                                                      .arg(QString::fromStdString(errorText(number)))));
        return -1;
    }
    const int statusWrite = ::fcntl(statusPipe[1], F_DUPFD_CLOEXEC, 10);
    ::close(statusPipe[1]);
    struct termios settings;
    if (::tcgetattr(slave, &settings) == 0) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        ::tcsetattr(slave, TCSANOW, &settings);
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int number = errno;
        ::close(master);
        ::close(slave);
        ::close(statusPipe[0]);
        ::close(statusWrite);
        platform::setError(error, errorWithFormat(QStringLiteral("could not fork coprocess, %1")
                                                      .arg(QString::fromStdString(errorText(number)))));
        return -1;
    }
    if (pid == 0)
        becomeChild(plan, slave, statusWrite);

    ::close(slave);
    ::close(statusWrite);
    if (m_tty >= 0)
        ::close(m_tty);
    if (m_statusPipe >= 0)
        ::close(m_statusPipe);
    m_tty = master;
    m_statusPipe = statusPipe[0];
    return pid;
}
