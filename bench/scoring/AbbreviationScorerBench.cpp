// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The completion list scores every candidate on each keystroke: a few hundred names from the
// interpreter and the snippet table, against a short typed prefix.
#include "platform/AbbreviationScorer.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Times the abbreviation scorer over a fixed set of generated names. Each benchmark picks a prefix
// and an option and hands them to one shared loop, which builds the names before timing starts, so
// that only the scoring is measured.
QStringList candidates() {
    QStringList names;
    const char* const stems[] = {"get",  "set",   "is",     "has",    "make",
                                 "read", "write", "update", "remove", "find"};
    const char* const nouns[] = {"Name",  "_value", "Path", "item_count",
                                 "Index", "buffer", "Line", "attribute"};
    // Ten stems, eight nouns and four digits give 10 * 8 * 4 names, from "getName0" to
    // "findattribute3".
    for (const char* stem : stems)
        for (const char* noun : nouns)
            for (int i = 0; i < 4; ++i)
                names << QString::fromLatin1(stem) + QString::fromLatin1(noun) + QString::number(i);
    return names; // 320 names
}

void scoreCandidates(benchmark::State& state, const QString& prefix,
                     platform::AbbreviationScoreOptions options) {
    const QStringList names = candidates();
    for (auto _ : state) {
        double total = 0;
        for (const QString& name : names)
            total += platform::scoreAbbreviation(name, prefix, 0.9, options);
        // Without a visible use of the sum the compiler could drop the scoring calls.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

void BM_ScorePrefix(benchmark::State& state) {
    scoreCandidates(state, QStringLiteral("getn"), platform::AbbreviationScoreOption::None);
}
void BM_ScoreScattered(benchmark::State& state) {
    scoreCandidates(state, QStringLiteral("gic"), platform::AbbreviationScoreOption::None);
}
// Of the nouns only "Index" holds an x, and just a digit follows it, so no candidate contains the
// letters of "xupd" in order.
void BM_ScoreMissingLongCandidates(benchmark::State& state) {
    scoreCandidates(state, QStringLiteral("xupd"),
                    platform::AbbreviationScoreOption::LongCandidatesPenalisedLess);
}

} // namespace

BENCHMARK(BM_ScorePrefix);
BENCHMARK(BM_ScoreScattered);
BENCHMARK(BM_ScoreMissingLongCandidates);
BENCHMARK_MAIN();
