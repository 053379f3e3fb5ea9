// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Proves the benchmark wiring: building a path string the way the settings code does.
#include "platform/AppPaths.h"

#include <benchmark/benchmark.h>

static void BM_ConfigFolder(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::configFolder());
}
BENCHMARK(BM_ConfigFolder);

BENCHMARK_MAIN();
