// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The same jedi call, jedi answering in the calling process, timed inside Python by the
// interpreter embedded in this program and by /usr/bin/python3: what the embedding itself costs
// a question. The embedded call uses parso's own name index, as python3's does, in place of the
// program's (which the completion module puts in).
//
//   BM_SameJediCallEmbedded/0|1  the call in this program's interpreter, on the runner's thread
//   BM_SameJediCallPython3/0|1   the call in a /usr/bin/python3 child
#include "bench/completion/CompletionBenchSupport.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

using namespace completionbench;

const char* const sameCallModule = R"PY(
import time
import jedi
from jedi.api.environment import InterpreterEnvironment
from parso.python import tree

_ENVIRONMENT = InterpreterEnvironment()


def timed_complete(source, path, line, column):
    index = tree.Module.get_used_names
    tree.Module.get_used_names = getattr(index, "parsos_own", index)
    try:
        start = time.perf_counter()
        jedi.Script(source, path=path or None, environment=_ENVIRONMENT).complete(line, column)
        return (time.perf_counter() - start) * 1000.0
    finally:
        tree.Module.get_used_names = index
)PY";

const char* const sameCallServer = R"PY(
import json, sys
sys.path.insert(0, sys.argv[1])
import kvsamecall
print("ready", flush=True)
for line in sys.stdin:
    q = json.loads(line)
    print(kvsamecall.timed_complete(q["source"], q["path"], q["line"], q["column"]), flush=True)
)PY";

// The module's folder, written once.
QString sameCallFolder() {
    static const QString folder = [] {
        const QString path = scratchFolder() + QStringLiteral("/samecall");
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/kvsamecall.py"));
        if (file.open(QIODevice::WriteOnly))
            file.write(sameCallModule);
        return path;
    }();
    return folder;
}

// The questions of BM_RunnerAsTheWindowAsks, each differing from the one before.
Question sameCallQuestion(int which, bool flip) {
    QString source =
        which == 0 ? osPathSource() + QStringLiteral("is") : longClassSource() + QStringLiteral("fi");
    if (flip)
        source.insert(source.indexOf(QLatin1Char('\n')), QLatin1Char(' '));
    return questionAtEnd(source, scratchFolder() + (which == 0 ? QStringLiteral("/ospath.py")
                                                               : QStringLiteral("/inventory.py")));
}

void label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "os.path.is" : "self.fi in a 2,000-line class");
}

// One warm-up call, then the question with its text changed and back in turn, as the window asks;
// `timed` answers the call's own milliseconds.
template <typename Timed> void timeAlternately(benchmark::State& state, int which, const Timed& timed) {
    timed(sameCallQuestion(which, false));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        state.SetIterationTime(timed(sameCallQuestion(which, flip)) / 1000);
    }
    label(state);
}

void BM_SameJediCallEmbedded(benchmark::State& state) {
    KVPythonInterpreterRunner& runner = sharedRunner();
    const QString folder = sameCallFolder();
    runner.thread()->performSync([&] {
        runner.evalString(QStringLiteral("import sys\nif %1 not in sys.path: sys.path.insert(0, %1)\n")
                              .arg(QStringLiteral("'%1'").arg(folder)));
    });
    const auto timed = [&](const Question& q) {
        QVariant ms;
        runner.thread()->performSync([&] {
            ms = runner.callFunctionInModuleWithArgs(QStringLiteral("timed_complete"),
                                                     QStringLiteral("kvsamecall"),
                                                     {q.source, q.path, q.line, q.column});
        });
        return ms.toDouble();
    };
    const int which = int(state.range(0));
    timeAlternately(state, which, timed);
}
BENCHMARK(BM_SameJediCallEmbedded)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

void BM_SameJediCallPython3(benchmark::State& state) {
    static auto child = std::make_unique<ServerChild>(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-u"), QStringLiteral("-c"),
                                                        QString::fromUtf8(sameCallServer), sameCallFolder()});
    if (!child->ok()) {
        state.SkipWithError("the python3 child did not start");
        return;
    }
    const int which = int(state.range(0));
    const auto timed = [&](const Question& q) {
        return child->exchange(questionLine(q)).trimmed().toDouble();
    };
    timeAlternately(state, which, timed);
}
BENCHMARK(BM_SameJediCallPython3)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

} // namespace
