// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "RunnerTool.h"

#include "debug/process/ZRPttyCoprocess.h"
#include "debug/runner/ZRDebuggerCommands.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The text as a JSON string literal, so a check can read it back exactly.
QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QString::asprintf("\\u%04x", c.unicode());
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

RunnerTool::RunnerTool(RunnerToolOptions options) : m_options(std::move(options)) {
    m_sourceDir = QDir::cleanPath(m_options.workingDirectory) + QLatin1Char('/');
    m_prompts = m_options.script.isEmpty() ? QStringList{QStringLiteral(">>>"), QStringLiteral("...")}
                                           : QStringList{QStringLiteral("(Pdb)")};
    m_current = &m_strategies.filterConsoleStrategy();
    m_stdinIsTerminal = ::isatty(STDIN_FILENO);
}

RunnerTool::~RunnerTool() = default;

void RunnerTool::start() {
    QStringList argv{m_options.python};
    if (!m_options.script.isEmpty()) {
        if (m_options.debug)
            argv << QStringLiteral("-m") << QStringLiteral("pdb");
        argv << m_options.script;
    }
    const bool pausing = m_options.debug || m_options.script.isEmpty();
    m_runner = std::make_unique<ZRCoprocessCodeRunner>(this, m_prompts, QString());
    const ZRPttyCoprocess::CommandLine line = ZRPttyCoprocess::commandLineFromArgumentVector(argv);
    QStringList shown;
    for (const QString& arg : line.args)
        shown.append(quoted(arg));
    report(
        QStringLiteral("exec %1 as [%2] in %3")
            .arg(quoted(line.exePath), shown.join(QStringLiteral(", ")), quoted(m_options.workingDirectory)));

    watchStopSignals();
    m_stdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(m_stdin.get(), &QSocketNotifier::activated, this, [this] { readStandardInput(); });

    m_runner->runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        argv, m_options.workingDirectory, m_options.python, m_options.env, pausing,
        m_options.debug ? std::optional(m_options.breakpoints) : std::nullopt,
        QStringLiteral("korvane-runner"));
}

void RunnerTool::readStandardInput() {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        m_stdin->setEnabled(false);
        m_stdinEnded = true;
        if (!m_stdinPartial.isEmpty())
            m_lines.append(QString::fromUtf8(std::exchange(m_stdinPartial, {})));
    } else {
        m_stdinPartial.append(buffer, n);
        qsizetype end;
        while ((end = m_stdinPartial.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_stdinPartial.left(end)));
            m_stdinPartial.remove(0, end + 1);
        }
    }
    // A run without the debugger has no prompts: each line goes to the program as its input
    // as soon as it is read, the way typing in the console does, and the end of standard input
    // ends the program's.
    if (!m_options.debug && !m_options.script.isEmpty()) {
        while (!m_lines.isEmpty()) {
            const QString line = m_lines.takeFirst();
            if (!m_stdinIsTerminal)
                report(QStringLiteral("input: ") + line);
            m_runner->sendInput(line);
        }
        if (m_stdinEnded)
            sendEndOfInput();
        return;
    }
    // Typed at a terminal while the program runs: the program's input, as in the console.
    if (m_stdinIsTerminal && m_waiting == Waiting::Nothing && !m_gathering && m_options.debug) {
        while (!m_lines.isEmpty())
            m_runner->sendInput(m_lines.takeFirst());
        return;
    }
    if (m_waiting != Waiting::Nothing)
        answer();
}

void RunnerTool::answer() {
    const Waiting waiting = std::exchange(m_waiting, Waiting::Nothing);
    if (!m_lines.isEmpty()) {
        QString line = m_lines.takeFirst();
        if (waiting == Waiting::Question) {
            // The program's own input, exactly as the user gave it.
            if (!m_stdinIsTerminal)
                report(QStringLiteral("input: ") + line);
            m_runner->sendInput(line);
            return;
        }
        if (line.trimmed().isEmpty() && m_options.console && !m_lastCommand.isEmpty())
            line = m_lastCommand; // a blank command repeats the last one, as in the console
        send(line, false);
        return;
    }
    if (!m_stdinEnded) {
        m_waiting = waiting; // the next line answers
        return;
    }
    // No more input: its end, which ends the program's read, or quits the debugger or the
    // interpreter at its prompt. Should they not end, the run is stopped.
    if (++m_endsSent > 3) {
        report(QStringLiteral("the run does not end at the end of its input"));
        stopRun(SIGTERM);
        return;
    }
    sendEndOfInput();
}

void RunnerTool::send(const QString& command, bool automatic) {
    if (automatic || !m_stdinIsTerminal)
        report(QStringLiteral("sent: ") + command);
    if (m_options.console)
        performCommand(command);
    else
        m_runner->performCommandIdentifier(command, QStringLiteral("korvane-runner"));
}

void RunnerTool::sendEndOfInput() {
    report(QStringLiteral("end of input"));
    m_runner->sendEndOfInput();
}

void RunnerTool::watchStopSignals() {
    static int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = [](int signal) {
        const char number = char(signal);
        [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &number, 1);
    };
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    m_stopSignals = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(m_stopSignals.get(), &QSocketNotifier::activated, this, [this] {
        char number = 0;
        while (::read(pipeEnds[0], &number, 1) == 1)
            stopRun(number);
    });
}

void RunnerTool::stopRun(int signal) {
    if (m_stopSignal)
        return;
    m_stopSignal = signal;
    m_runner->stop(QStringLiteral("korvane-runner"));
}

void RunnerTool::performCommand(const QString& command) {
    m_current = m_strategies.strategyForCommand(command);
    if (!command.isEmpty())
        m_lastCommand = command;
    m_runner->performCommandIdentifier(command, QStringLiteral("korvane-runner"));
}

void RunnerTool::report(const QString& line) {
    write((m_lastWriteEndedLine ? QString() : QStringLiteral("\n")) + QStringLiteral("== ") + line +
          QLatin1Char('\n'));
}

void RunnerTool::write(const QString& text) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    m_lastWriteEndedLine = text.endsWith(QLatin1Char('\n'));
}

void RunnerTool::finish(int code) {
    m_exitCode = code;
    m_stdin.reset();
    QCoreApplication::exit(code);
}

void RunnerTool::codeRunnerDidSucceed(const QString&, const QVariant&) {
    if (m_stopSignal) {
        report(QStringLiteral("stopped"));
        finish(128 + m_stopSignal);
        return;
    }
    report(QStringLiteral("succeeded"));
    finish(0);
}

void RunnerTool::codeRunnerDidFail(const QString&, const platform::Error& error) {
    // A run the user stopped has not failed: it ends as they asked.
    if (m_stopSignal) {
        report(QStringLiteral("stopped"));
        finish(128 + m_stopSignal);
        return;
    }
    report(QStringLiteral("failed: %1 (code %2)").arg(error.domain).arg(error.code));
    finish(1);
}

void RunnerTool::codeRunnerWantsQuit(const QString&) {
    // The script has ended and the debugger would start it again: the run ends, as in the
    // window.
    m_pendingStop.reset();
    m_waiting = Waiting::Nothing;
    m_current = &m_strategies.filterConsoleStrategy();
    send(QStringLiteral("q"), true);
}

void RunnerTool::codeRunnerMessageFromStdout(const QString&, const QString& text) {
    if (m_options.pieces)
        report(QStringLiteral("piece: ") + quoted(text));
    if (m_options.console)
        m_current->handleMessagefromStdoutWithPartner(text, *this);
    else if (!m_options.pieces)
        write(text);

    // A run without the debugger takes no commands: a traceback it ends with is its last stop.
    if (!m_options.debug) {
        if (const std::optional<Stop> stop = std::exchange(m_pendingStop, std::nullopt))
            actOnStop(*stop);
    }
    if (!m_options.debug && !m_options.script.isEmpty())
        return; // a plain run: its input goes as it is read, never at what looks like a question
    // A question of the program's own (the debugger's or the interpreter's prompt is told
    // apart by the runner, after this piece).
    const QStringView tail = QStringView(text).trimmed();
    bool prompt = false;
    for (const QString& p : std::as_const(m_prompts))
        prompt = prompt || tail.endsWith(p);
    if (!prompt && tail.endsWith(QLatin1Char('?')) && !m_gathering) {
        m_waiting = Waiting::Question;
        answer();
    }
}

void RunnerTool::codeRunnerDidWaitAtPrompt(const QString&) {
    // Stops are believed once the debugger waits at its prompt.
    if (const std::optional<Stop> stop = std::exchange(m_pendingStop, std::nullopt)) {
        actOnStop(*stop);
        return;
    }
    if (m_gathering)
        return; // the window's own questions after a stop
    m_waiting = Waiting::Prompt;
    answer();
}

void RunnerTool::consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString& file,
                                                                   quint64 lineNumber, bool postMortem) {
    // Acted on once the strategy has printed the piece, so the output reads in order.
    if (lineNumber != 0)
        m_pendingStop = Stop{file, lineNumber, postMortem};
}

void RunnerTool::actOnStop(const Stop& stop) {
    if (m_options.debug && !m_hasHitInitialBreakPoint && !stop.postMortem) {
        m_hasHitInitialBreakPoint = true;
        report(QStringLiteral("initial stop: %1:%2").arg(stop.file).arg(stop.lineNumber));
        send(QStringLiteral("c"), true);
        return;
    }
    report(QStringLiteral("stop: %1:%2%3")
               .arg(stop.file)
               .arg(stop.lineNumber)
               .arg(stop.postMortem ? QStringLiteral(" (post mortem)") : QString()));
    if (!m_options.debug)
        return; // the run is over: nothing to ask
    m_gathering = true;
    m_current = &m_strategies.stackTraceConsoleStrategy();
    m_current->reset();
    report(QStringLiteral("sent: w"));
    m_runner->performCommandIdentifier(QStringLiteral("w"), QStringLiteral("korvane-runner"));
}

void RunnerTool::consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) {
    if (text.isEmpty())
        return;
    m_console += text;
    if (!m_options.pieces)
        write(text);
}

void RunnerTool::consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text) {
    QStringList frames;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line = it->trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("->")))
            continue;
        if (line.startsWith(QLatin1String("> ")))
            line.remove(0, 2);
        frames.append(line);
    }
    report(QStringLiteral("stack (innermost first):"));
    for (const QString& frame : frames)
        write(QStringLiteral("   ") + frame + QLatin1Char('\n'));
    m_current = &m_strategies.localVarsConsoleStrategy();
    report(QStringLiteral("sent: (local variables)"));
    m_runner->performCommandIdentifier(ZRDebuggerCommands::localVariablesCommand(0),
                                       QStringLiteral("korvane-runner"));
}

void RunnerTool::consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text) {
    QStringList rows;
    for (const QString& part : text.split(QStringLiteral("___SEP___"))) {
        const QString row = part.trimmed();
        if (row.contains(QLatin1Char('=')))
            rows.append(row);
    }
    report(QStringLiteral("locals: ") + rows.join(QStringLiteral(", ")));
    const QString prompt = QStringLiteral("\n(Pdb) ");
    if (!m_console.endsWith(prompt))
        consoleStrategyPrintToConsole(nullptr, prompt);
    m_current = &m_strategies.filterConsoleStrategy();
    // The debugger's prompt after the answer takes the next line.
    m_gathering = false;
}
