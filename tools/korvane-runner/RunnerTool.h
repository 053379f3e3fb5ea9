// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategyPartner.h"
#include "debug/console/KVConsoleStrategyTable.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

// What one session of the tool was asked to do.
struct RunnerToolOptions {
    QString python;
    QString script;             // empty: the interactive interpreter
    QString workingDirectory;   // the source folder
    QMap<QString, QString> env; // the child's whole environment
    bool debug = false;
    QVariantList breakpoints;
    bool console = false; // read the output the way the window's console does
    bool pieces = false;  // print each delivered piece as one quoted line
};

// Drives a real code runner without the window: prints what it delivers and reports, and
// sends only the user's own lines from standard input: under the debugger or to the
// interpreter one at each of its prompts, or one to each question of the program (output ending
// in "?"); in a run without the debugger each line as it is read. The end of standard input
// is the end of the program's input. Like the window it quits the debugger once the script has
// ended. With the console option it reads the output through the window's console strategies
// and does what the window does at a stop: passes the debugger's first stop with "c", then
// asks for the stack and the local variables. SIGINT or SIGTERM stops the run, which is
// reported as stopped.
class RunnerTool final : public QObject, public KVCodeRunnerDelegate, public KVConsoleStrategyPartner {
public:
    explicit RunnerTool(RunnerToolOptions options);
    ~RunnerTool() override;

    void start();
    int exitCode() const { return m_exitCode; }

    // KVCodeRunnerDelegate
    void codeRunnerDidSucceed(const QString& identifier, const QVariant& result) override;
    void codeRunnerDidFail(const QString& identifier, const platform::Error& error) override;
    void codeRunnerWantsQuit(const QString& identifier) override;
    void codeRunnerMessageFromStdout(const QString& identifier, const QString& text) override;
    void codeRunnerDidWaitAtPrompt(const QString& identifier) override;

    // KVConsoleStrategyPartner
    QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy*) override { return m_console; }
    QString sourceDirPathForConsoleStrategy(KVConsoleStrategy*) override { return m_sourceDir; }
    QString promptForConsoleStrategy(KVConsoleStrategy*) override { return QStringLiteral("(Pdb)"); }
    void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString& file,
                                                           quint64 lineNumber, bool postMortem) override;
    void consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) override;
    void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text) override;
    void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text) override;

private:
    struct Stop {
        QString file;
        quint64 lineNumber = 0;
        bool postMortem = false;
    };
    // What the child waits for: nothing the tool knows of (it runs), a command at its own
    // prompt, or a line for the program's question.
    enum class Waiting { Nothing, Prompt, Question };

    void actOnStop(const Stop& stop);
    void readStandardInput();
    // Gives the child what it waits for: the user's next line, or the end of input once
    // standard input has ended.
    void answer();
    void send(const QString& command, bool automatic);
    void sendEndOfInput();
    void performCommand(const QString& command);
    void report(const QString& line);
    void write(const QString& text);
    void finish(int code);
    // SIGINT and SIGTERM, read from the self-pipe their handler writes to.
    void watchStopSignals();
    void stopRun(int signal);

    RunnerToolOptions m_options;
    QString m_sourceDir;
    QStringList m_prompts;
    std::unique_ptr<ZRCoprocessCodeRunner> m_runner;
    KVConsoleStrategyTable m_strategies;
    KVConsoleStrategy* m_current = nullptr;
    QString m_console;
    QString m_lastCommand;

    std::unique_ptr<QSocketNotifier> m_stdin;
    QByteArray m_stdinPartial;
    QStringList m_lines;
    bool m_stdinEnded = false;
    bool m_stdinIsTerminal = false;
    int m_endsSent = 0;

    std::unique_ptr<QSocketNotifier> m_stopSignals;
    int m_stopSignal = 0; // the signal that stopped the run, 0 while none did

    std::optional<Stop> m_pendingStop;
    Waiting m_waiting = Waiting::Nothing;
    bool m_gathering = false;
    bool m_hasHitInitialBreakPoint = false;
    bool m_lastWriteEndedLine = true;
    int m_exitCode = 0;
};
