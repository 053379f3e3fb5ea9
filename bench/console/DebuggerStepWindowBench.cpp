// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A debugger step as a person sees it in the project window (offscreen): Next pressed at a
// breakpoint until the window shows the new line, the stack and the local variables and its
// console takes a command at "(Pdb) ", with the variables pane shown and hidden, and with a very
// large list among the variables. And Stop
// pressed while a plain run prints without end: until the window is idle again. And output
// without a line end: until the console shows all of it, and Stop while it streams. Each
// reports its p50 and p95 in milliseconds.
#include "app/BuiltIns.h"
#include "bench/console/StepTiming.h"
#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVShellTextView.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "model/settings/KVUserDefaults.h"
#include "workspace/window/KVMainWindowController.h"
#include "workspace/window/KVRunCoordinator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

// A loop the debugger steps through for ever; line 4 holds the breakpoint.
const QByteArray kStepScript = "total = 0\n"
                               "n = 1\n"
                               "while True:\n"
                               "    total += n\n"
                               "    n = n + 1\n";
// The same loop under a list of `size` numbers, which the variables pane shows at every stop.
QByteArray largeVariableStepScript(qint64 size) {
    return "big = list(range(" + QByteArray::number(size) +
           "))\n"
           "n = 1\n"
           "while True:\n"
           "    n += 1\n"
           "    n = n + 1\n";
}
const QByteArray kPrintScript = "i = 0\n"
                                "while True:\n"
                                "    print('line', i)\n"
                                "    i += 1\n";

// A saved project whose main.py is the given script, opened in a shown window with its tab.
class ProjectWindow {
public:
    ProjectWindow(const QByteArray& script, quint64 breakpointLine) {
        const QString project = m_dir.filePath(QStringLiteral("Demo"));
        QDir().mkpath(project + QStringLiteral("/source"));
        const QString path = project + QStringLiteral("/source/main.py");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(script);
        file.close();
        m_document = std::make_unique<KVDocument>();
        m_document->setSourceDirName(QStringLiteral("source"));
        m_document->selectedTarget()->scheme()->runAction()->setPythonExePath(
            QStringLiteral("/usr/bin/python3"));
        if (breakpointLine > 0) {
            m_document->breakpoints()->addBreakpoint(
                LXBreakpoint(0, QStringLiteral("main.py"), QString(), breakpointLine, true));
            m_document->setBreakpointsEnabled(true);
        }
        m_document->moveToPath(project + QStringLiteral("/Demo.korvane"));
        m_window = new KVMainWindowController;
        m_document->addWindowController(m_window);
        m_window->showWindow();
        platform::Error error;
        m_window->addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error);
        QCoreApplication::processEvents();
    }
    ~ProjectWindow() {
        m_window->runCoordinator()->stop();
        stepbench::waitUntil([this] { return m_window->runCoordinator()->state() == KVRunState::Idle; });
        m_document->close();
        QCoreApplication::processEvents();
    }
    KVMainWindowController* window() const { return m_window; }
    quint64 markedLine() const {
        LXViewController* editor = m_window->selectedSourceViewController();
        return editor && editor->gutterView() ? editor->gutterView()->highlightedLineNumber() : 0;
    }
    // The debugger waits and the window has shown all it gathers.
    bool atPrompt() const {
        KVConsoleViewController* console = m_window->consoleViewController();
        return m_window->runCoordinator()->state() == KVRunState::AtPrompt && console &&
               console->textView()->toPlainText().endsWith(QStringLiteral("(Pdb) "));
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/korvane-bench-step-XXXXXX")};
    std::unique_ptr<KVDocument> m_document;
    KVMainWindowController* m_window = nullptr; // owned by the document
};

void windowStep(benchmark::State& state, bool variablesShown, const QByteArray& script = kStepScript) {
    KVUserDefaults::instance().setDebugLocalVariablesVisible(variablesShown);
    ProjectWindow project(script, 4);
    KVMainWindowController* window = project.window();
    window->runCoordinator()->run();
    if (!stepbench::waitUntil([&] { return project.atPrompt() && project.markedLine() == 4; })) {
        state.SkipWithError("the debugger did not stop at the breakpoint");
        return;
    }
    stepbench::StepTimes times(state);
    for (auto _ : state) {
        // The loop's lines come in turn: 3, 4, 5.
        const quint64 to = (project.markedLine() - 2) % 3 + 3;
        QElapsedTimer timer;
        timer.start();
        window->runCoordinator()->next();
        if (!stepbench::waitUntil([&] { return project.markedLine() == to && project.atPrompt(); })) {
            state.SkipWithError("no prompt after the step");
            return;
        }
        times.add(timer);
    }
}

void BM_WindowStepWithVariables(benchmark::State& state) {
    windowStep(state, true);
}

void BM_WindowStepVariablesHidden(benchmark::State& state) {
    windowStep(state, false);
}

// A step whose frame holds a very large list: until the variables pane shows it again.
void BM_WindowStepWithLargeVariable(benchmark::State& state) {
    windowStep(state, true, largeVariableStepScript(state.range(0)));
}

// Stop while the script prints as fast as it can, after `state.range(0)` lines have been shown.
void BM_WindowStopWhilePrinting(benchmark::State& state) {
    stepbench::StepTimes times(state);
    const qint64 printed = state.range(0);
    for (auto _ : state) {
        ProjectWindow project(kPrintScript, 0);
        KVMainWindowController* window = project.window();
        window->runCoordinator()->run();
        KVConsoleViewController* console = window->consoleViewController();
        qint64 seen = 0;
        if (!stepbench::waitUntil(
                [&] {
                    const QString last = console->textView()->document()->lastBlock().previous().text();
                    seen = last.startsWith(QStringLiteral("line ")) ? last.mid(5).toLongLong() : 0;
                    return seen >= printed;
                },
                600000)) {
            state.SkipWithError("the script did not print");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        window->runCoordinator()->stop();
        if (!stepbench::waitUntil([&] { return window->runCoordinator()->state() == KVRunState::Idle; })) {
            state.SkipWithError("Stop did not end the run");
            return;
        }
        times.add(timer);
    }
}

// A script that writes `megabytes` MB without a line end, then "END", and waits for its input.
QByteArray noLineEndScript(qint64 megabytes) {
    return "import sys\n"
           "for _ in range(" +
           QByteArray::number(megabytes) +
           "):\n"
           "    sys.stdout.write('x' * 1_000_000)\n"
           "sys.stdout.write('END')\n"
           "sys.stdout.flush()\n"
           "sys.stdin.read()\n";
}

// Output of `state.range(0)` MB without a line end: the time from Run until the console shows
// all of it; "first_text_ms" is until it shows its first characters.
void BM_WindowOutputWithoutLineEnd(benchmark::State& state) {
    stepbench::StepTimes times(state);
    double firstText = 0;
    for (auto _ : state) {
        ProjectWindow project(noLineEndScript(state.range(0)), 0);
        KVMainWindowController* window = project.window();
        QTextDocument* document = window->consoleViewController()->textView()->document();
        QElapsedTimer timer;
        timer.start();
        window->runCoordinator()->run();
        if (!stepbench::waitUntil([&] { return document->characterCount() > 1; }, 600000)) {
            state.SkipWithError("nothing was shown");
            return;
        }
        firstText = std::max(firstText, double(timer.nsecsElapsed()) / 1e6);
        if (!stepbench::waitUntil(
                [&] { return document->lastBlock().text().endsWith(QStringLiteral("END")); }, 600000)) {
            state.SkipWithError("the output was not all shown");
            return;
        }
        times.add(timer);
    }
    state.counters["first_text_ms"] = firstText;
}

// Stop while a script writes without a line end, once the console shows a megabyte of it: until
// the window is idle again.
void BM_WindowStopWhileWritingWithoutLineEnd(benchmark::State& state) {
    stepbench::StepTimes times(state);
    for (auto _ : state) {
        ProjectWindow project("import sys\nwhile True:\n    sys.stdout.write('y' * 65536)\n", 0);
        KVMainWindowController* window = project.window();
        window->runCoordinator()->run();
        QTextDocument* document = window->consoleViewController()->textView()->document();
        if (!stepbench::waitUntil([&] { return document->characterCount() > 1'000'000; }, 600000)) {
            state.SkipWithError("the script did not write");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        window->runCoordinator()->stop();
        if (!stepbench::waitUntil([&] { return window->runCoordinator()->state() == KVRunState::Idle; },
                                  600000)) {
            state.SkipWithError("Stop did not end the run");
            return;
        }
        times.add(timer);
    }
}

} // namespace

BENCHMARK(BM_WindowOutputWithoutLineEnd)
    ->Arg(5)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WindowStopWhileWritingWithoutLineEnd)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_WindowStepWithVariables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WindowStepVariablesHidden)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WindowStepWithLargeVariable)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_WindowStopWhilePrinting)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Ten million lines take a while to print; one run.
BENCHMARK(BM_WindowStopWhilePrinting)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home, so nothing reads or writes the user's settings.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX"));
    const QString root = home.path();
    for (const auto& [name, sub] :
         {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
          std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CACHE_HOME", "/.cache"},
          std::pair{"XDG_RUNTIME_DIR", "/runtime"}}) {
        QDir().mkpath(root + QString::fromLatin1(sub));
        qputenv(name, QFile::encodeName(root + QString::fromLatin1(sub)));
    }
    ::chmod(QFile::encodeName(root + QStringLiteral("/runtime")).constData(), 0700);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    registerBuiltIns();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
