// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// One megabyte piece of run output through every console strategy, a long printout of local
// variables in the pieces the terminal delivers, and, for comparison, the whole-text location
// and traceback patterns on smaller pieces.
#include "debug/console/KVConsoleStrategyEcho.h"
#include "debug/console/KVConsoleStrategyFilter.h"
#include "debug/console/KVConsoleStrategyLocalVars.h"
#include "debug/console/KVConsoleStrategyPartner.h"
#include "debug/console/KVConsoleStrategyStackTrace.h"

#include <QStringList>

#include <benchmark/benchmark.h>
#include <unicode/regex.h>

#include <memory>

namespace {

class CountingPartner : public KVConsoleStrategyPartner {
public:
    qsizetype printed = 0;
    int reports = 0;
    QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy*) override {
        return QStringLiteral("(Pdb) c\n");
    }
    QString sourceDirPathForConsoleStrategy(KVConsoleStrategy*) override { return QStringLiteral("/p/src/"); }
    QString promptForConsoleStrategy(KVConsoleStrategy*) override { return QStringLiteral("(Pdb)"); }
    void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString&, quint64,
                                                           bool) override {
        ++reports;
    }
    void consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) override {
        printed += text.size();
    }
    void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString&) override {
        ++reports;
    }
    void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString&) override {
        ++reports;
    }
};

// Program output that is close to every pattern: "> ", parentheses, quotes, "File", ".py(".
QString noise(qsizetype size) {
    QString text;
    int n = 0;
    while (text.size() < size)
        text +=
            QStringLiteral("> step %1 (x) a > b File \"data\" line / c.py( Breakpoint at x.py:%1 ...?\r\n")
                .arg(++n);
    return text;
}

enum Tail { Plain, Location, Traceback, LocalVars };

QString piece(qsizetype size, Tail tail) {
    QString text = noise(size);
    switch (tail) {
    case Plain:
        break;
    case Location:
        text += QStringLiteral("> /p/src/main.py(12)<module>()\r\n-> x = 1\r\n(Pdb) ");
        break;
    case Traceback:
        text += QStringLiteral("  File \"/p/src/main.py\", line 4, in f\r\nValueError\r\n");
        break;
    case LocalVars:
        text += QStringLiteral("___START___a=1___SEP___b=2___END___\r\n(Pdb) ");
        break;
    }
    return text;
}

constexpr qsizetype megabyte = 1024 * 1024;

template <typename Strategy> void runStrategy(benchmark::State& state, Tail tail) {
    const QString text = piece(megabyte, tail);
    CountingPartner partner;
    Strategy strategy;
    for (auto _ : state) {
        strategy.reset();
        strategy.handleMessagefromStdoutWithPartner(text, partner);
        benchmark::DoNotOptimize(partner.printed);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_FilterPlain(benchmark::State& s) {
    runStrategy<KVConsoleStrategyFilter>(s, Plain);
}
void BM_FilterLocation(benchmark::State& s) {
    runStrategy<KVConsoleStrategyFilter>(s, Location);
}
void BM_FilterTraceback(benchmark::State& s) {
    runStrategy<KVConsoleStrategyFilter>(s, Traceback);
}
void BM_Echo(benchmark::State& s) {
    runStrategy<KVConsoleStrategyEcho>(s, Plain);
}
void BM_LocalVars(benchmark::State& s) {
    runStrategy<KVConsoleStrategyLocalVars>(s, LocalVars);
}
void BM_StackTrace(benchmark::State& s) {
    runStrategy<KVConsoleStrategyStackTrace>(s, Location);
}
// A printout of `state.range(0)` characters of local variables as the terminal delivers it, in
// 4 KiB pieces: the cost should grow with the printout, not with its square.
void BM_LocalVarsInPieces(benchmark::State& state) {
    QString text = QStringLiteral("___START___big=[");
    for (int n = 0; text.size() < state.range(0); ++n)
        text += QString::number(n) + QStringLiteral(", ");
    text += QStringLiteral("0]___END___\r\n(Pdb) ");
    QStringList pieces;
    for (qsizetype at = 0; at < text.size(); at += 4096)
        pieces.append(text.mid(at, 4096));
    CountingPartner partner;
    KVConsoleStrategyLocalVars strategy;
    for (auto _ : state) {
        strategy.reset();
        for (const QString& piece : pieces)
            strategy.handleMessagefromStdoutWithPartner(piece, partner);
    }
    if (partner.reports != int(state.iterations()))
        state.SkipWithError("the printout was not reported once per run");
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LocalVarsInPieces)
    ->Arg(64 * 1024)
    ->Arg(1024 * 1024)
    ->Arg(8 * 1024 * 1024)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FilterPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLocation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTraceback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Echo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalVars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackTrace)->Unit(benchmark::kMillisecond);

// The same questions asked of the whole text at once, the way a single pattern over the
// piece does it; its cost grows much faster than the piece.
void wholeTextPattern(benchmark::State& state, const char16_t* pattern, Tail tail) {
    const QString text = piece(state.range(0), tail);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), UREGEX_DOTALL, status));
    const icu::UnicodeString subject(false, reinterpret_cast<const UChar*>(text.utf16()),
                                     static_cast<int32_t>(text.size()));
    for (auto _ : state) {
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
        benchmark::DoNotOptimize(matcher->find(status));
    }
}

void BM_WholeTextLocationPattern(benchmark::State& s) {
    wholeTextPattern(s, uR"(^(?:(.*)\n?>\s+)?((?:[^\(]+)(?:/(?:[^.]+\.py)))\((\d+)\)(?:.+)?)", Plain);
}
void BM_WholeTextTracebackPattern(benchmark::State& s) {
    wholeTextPattern(s, uR"((?:.+)(File ["'](.+)["'], line (\d+).*))", Plain);
}
BENCHMARK(BM_WholeTextLocationPattern)
    ->Arg(4 * 1024)
    ->Arg(16 * 1024)
    ->Arg(38 * 1024)
    ->Unit(benchmark::kMillisecond);
// About 2.4 s at 4 KiB and 150 s at 16 KiB on the machine that wrote it: only the small size is run.
BENCHMARK(BM_WholeTextTracebackPattern)
    ->Arg(2 * 1024)
    ->Arg(4 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
