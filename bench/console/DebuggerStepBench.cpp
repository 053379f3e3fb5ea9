// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A debugger step, "next" to the next prompt, with a real /usr/bin/python3 -m pdb: through
// Korvane's code runner (the command, its answer and the prompt recognised), the same step with
// the stack and the local variables the window asks for after it, and, for comparison, plain pdb
// on a pseudo-terminal read directly. Each reports its p50 and p95 in milliseconds.
#include "bench/console/StepTiming.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/runner/ZRDebuggerCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const python = "/usr/bin/python3";

// A loop the debugger can step through for ever, with a few local variables.
const QByteArray kScript = "total = 0\n"
                           "n = 1\n"
                           "while True:\n"
                           "    total += n\n"
                           "    n = n + 1\n";

QString scriptPath(QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("main.py"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(kScript);
    return path;
}

// Counts the prompts the runner reports.
class StepProbe : public KVIgnoringCodeRunnerDelegate {
public:
    int prompts = 0;
    void codeRunnerDidWaitAtPrompt(const QString&) override { ++prompts; }
};

bool waitForPrompts(StepProbe& probe, int count) {
    return stepbench::waitUntil([&] { return probe.prompts >= count; }, 10000);
}

// "n", or "n" and then what the window asks after each stop: the stack and the locals.
void runnerStep(benchmark::State& state, bool gather) {
    QTemporaryDir dir;
    const QString script = scriptPath(dir);
    StepProbe probe;
    ZRCoprocessCodeRunner runner(&probe, {QStringLiteral("(Pdb)")}, QString());
    runner.runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        {QString::fromLatin1(python), QStringLiteral("-m"), QStringLiteral("pdb"), script}, dir.path(),
        QString::fromLatin1(python), {}, true, QVariantList(), QStringLiteral("bench"));
    if (!waitForPrompts(probe, 1)) {
        state.SkipWithError("the debugger did not start");
        return;
    }
    stepbench::StepTimes times(state);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QStringList commands = gather ? QStringList{QStringLiteral("n"), QStringLiteral("w"),
                                                          ZRDebuggerCommands::localVariablesCommand(0)}
                                            : QStringList{QStringLiteral("n")};
        for (const QString& command : commands) {
            const int before = probe.prompts;
            runner.performCommandIdentifier(command, QStringLiteral("bench"));
            if (!waitForPrompts(probe, before + 1)) {
                state.SkipWithError("no prompt after the step");
                return;
            }
        }
        times.add(timer);
    }
    runner.stop(QString());
}

void BM_KorvaneRunnerStep(benchmark::State& state) {
    runnerStep(state, false);
}

void BM_KorvaneRunnerStepWithStackAndLocals(benchmark::State& state) {
    runnerStep(state, true);
}

// Plain pdb on a pseudo-terminal: write the command, read until the prompt comes back.
void BM_PlainPdbStepOnPty(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray script = scriptPath(dir).toUtf8();
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::setenv("TERM", "dumb", 1);
        ::execl(python, python, "-m", "pdb", script.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct termios settings;
    if (::tcgetattr(master, &settings) == 0) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(master, TCSANOW, &settings);
    }
    const auto readToPrompt = [master] {
        QByteArray seen;
        char buffer[4096];
        while (!seen.endsWith("(Pdb) ")) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0)
                return false;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            seen.append(buffer, n);
        }
        return true;
    };
    if (!readToPrompt()) {
        state.SkipWithError("pdb did not start");
        return;
    }
    stepbench::StepTimes times(state);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (::write(master, "n\n", 2) != 2 || !readToPrompt()) {
            state.SkipWithError("no prompt after the step");
            break;
        }
        times.add(timer);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(master);
}

} // namespace

BENCHMARK(BM_PlainPdbStepOnPty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KorvaneRunnerStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KorvaneRunnerStepWithStackAndLocals)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
