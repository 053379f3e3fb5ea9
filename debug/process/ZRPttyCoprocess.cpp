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
#include <termios.h>
#include <unistd.h>

ZRPttyCoprocess::ZRPttyCoprocess(QString workingDirectory, const QStringList& argumentVector,
                                 QMap<QString, QString> envVars)
    : m_workingDirectory(std::move(workingDirectory)), m_envVars(std::move(envVars))
{
    const CommandLine line = commandLineFromArgumentVector(argumentVector);
    m_exePath = line.exePath;
    m_args = line.args;
}

ZRPttyCoprocess::~ZRPttyCoprocess()
{
    if (m_tty >= 0)
        ::close(m_tty);
}

QString ZRPttyCoprocess::standardizedPath(const QString& path)
{
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(expanded);
}

QString ZRPttyCoprocess::trimmedOfQuotes(const QString& text)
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

QStringList ZRPttyCoprocess::splitShellWords(const QString& text)
{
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
            } else if (c == QLatin1Char('\\') && i + 1 < text.size()
                       && QStringLiteral("\"\\$`").contains(text.at(i + 1))) {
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
    return words;
}

ZRPttyCoprocess::CommandLine ZRPttyCoprocess::commandLineFromArgumentVector(const QStringList& argumentVector)
{
    CommandLine line;
    if (argumentVector.isEmpty())
        return line;
    line.exePath = argumentVector.first();
    line.args.append(QFileInfo(line.exePath).fileName());
    for (qsizetype i = 1; i < argumentVector.size(); ++i) {
        const QString& element = argumentVector.at(i);
        const bool absolute = element.startsWith(QLatin1Char('/')) || element.startsWith(QLatin1Char('~'));
        line.args.append(absolute ? standardizedPath(element) : element);
    }
    return line;
}

ZRPttyCoprocess::CommandLine ZRPttyCoprocess::parseArgsFromCommandString(const QString& commandString)
{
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

platform::Error ZRPttyCoprocess::errorWithFormat(const QString& reason)
{
    platform::Error error;
    error.domain = QStringLiteral("ZRPttyCoprocess");
    error.code = -1;
    error.failureReason = reason;
    return error;
}

void ZRPttyCoprocess::writeAll(int fd, const char* data, size_t left)
{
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
    std::string cdFailure;   // "could not cd to working directory : `%s`\n"
    std::string execFailure; // "error while execing : `%s`\n"
    std::vector<std::string> errorTexts; // the system's text per error number
    sigset_t emptyMask;
    struct sigaction defaultAction;
};

constexpr int errorTextCount = 256;

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

std::string errorText(int number)
{
    char buffer[256];
    return std::string(strerror_r(number, buffer, sizeof buffer));
}

[[noreturn]] void failInChild(const ChildPlan& plan, const std::string& message, int number)
{
    writeAll(STDOUT_FILENO, message.data(), message.size());
    if (number > 0 && number < errorTextCount) {
        const std::string& text = plan.errorTexts[static_cast<size_t>(number)];
        writeAll(STDOUT_FILENO, text.data(), text.size());
    }
    writeAll(STDOUT_FILENO, "\n", 1);
    ::_exit(127);
}

// Runs in the child between `fork` and `execve`: async-signal-safe calls only. The child
// leads a new session whose controlling terminal is the new terminal's slave side.
[[noreturn]] void becomeChild(const ChildPlan& plan, int slave)
{
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &plan.defaultAction, nullptr);
    ::sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);

    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        ::dup2(slave, fd);
    if (::close_range(3, ~0U, 0) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (limit > 0 ? limit : 1024); ++fd)
            ::close(fd);
    }

    if (::chdir(plan.workingDirectory.c_str()) != 0)
        failInChild(plan, plan.cdFailure, errno);
    ::execve(plan.exePath.c_str(), plan.argv.data(), plan.envp.data());
    failInChild(plan, plan.execFailure, errno);
}

} // namespace

pid_t ZRPttyCoprocess::spawnWithError(platform::Error* error)
{
    if (m_exePath.isEmpty()) {
        platform::setError(error, errorWithFormat(QStringLiteral("could not fork coprocess, no executable given")));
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
        platform::setError(error, errorWithFormat(QStringLiteral("could not fork coprocess, %1")
                                                      .arg(QString::fromStdString(errorText(number)))));
        return -1;
    }
    if (pid == 0)
        becomeChild(plan, slave);

    ::close(slave);
    if (m_tty >= 0)
        ::close(m_tty);
    m_tty = master;
    return pid;
}
