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
// sends the lines of standard input as commands, one at each prompt. With the console option
// it reads the output through the window's console strategies and does what the window does
// at a stop: passes the debugger's first stop with "c", then asks for the stack and the local
// variables.
class RunnerTool final : public QObject, public KVCodeRunnerDelegate, public KVConsoleStrategyPartner {
public:
    explicit RunnerTool(RunnerToolOptions options);
    ~RunnerTool() override;

    void start();
    int exitCode() const { return m_exitCode; }

    // KVCodeRunnerDelegate
    void codeRunnerDidStartup(const QString&) override {}
    void codeRunnerDidUpdate(const QString&, const QVariant&) override {}
    void codeRunnerDidSucceed(const QString& identifier, const QVariant& result) override;
    void codeRunnerDidFail(const QString& identifier, const platform::Error& error) override;
    void codeRunnerWantsQuit(const QString&) override {}
    void codeRunnerMessageFromStdout(const QString& identifier, const QString& text) override;
    void codeRunnerMessageFromStderr(const QString& identifier, const QString& text) override;

    // KVConsoleStrategyPartner
    QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy*) override { return m_console; }
    QString projectDirPathForConsoleStrategy(KVConsoleStrategy*) override;
    QString sourceDirPathForConsoleStrategy(KVConsoleStrategy*) override { return m_sourceDir; }
    QString promptForConsoleStrategy(KVConsoleStrategy*) override { return QStringLiteral("(Pdb)"); }
    void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString& file, quint64 lineNumber,
                                                           bool postMortem) override;
    void consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) override;
    void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text) override;
    void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text) override;

private:
    struct Stop {
        QString file;
        quint64 lineNumber = 0;
        bool postMortem = false;
    };
    void actOnStop(const Stop& stop);
    void readStandardInput();
    void sendNextLine();
    void send(const QString& command, bool automatic);
    void performCommand(const QString& command);
    void report(const QString& line);
    void write(const QString& text);
    void finish(int code);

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
    int m_quitsSent = 0;

    std::optional<Stop> m_pendingStop;
    bool m_atPrompt = false;
    bool m_sentThisTurn = false;
    bool m_gathering = false;
    bool m_hasHitInitialBreakPoint = false;
    bool m_lastWriteEndedLine = true;
    int m_exitCode = 0;
};
