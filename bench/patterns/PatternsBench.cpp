// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The exclude test of the file navigator and find in project: every directory entry's name is
// matched against each exclude pattern.
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/patterns/KVWildcardPattern.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times two small checks made on files: matching names against wildcard excludes, and testing
// whether a buffer looks like UTF-8. The names are a fixed mix of five forms, 200 of each, so runs
// are comparable. They and the patterns are built before the timed loop, which measures matching
// alone.
QStringList entryNames() {
    QStringList names;
    for (int i = 0; i < 1000; ++i) {
        switch (i % 5) {
        case 0:
            names.append(QStringLiteral("module_%1.py").arg(i));
            break;
        case 1:
            names.append(QStringLiteral("module_%1.cpython-311.pyc").arg(i));
            break;
        case 2:
            names.append(QStringLiteral("package_%1").arg(i));
            break;
        case 3:
            names.append(QStringLiteral("__pycache__"));
            break;
        default:
            names.append(QStringLiteral("README_%1.md").arg(i));
            break;
        }
    }
    return names;
}

void BM_DefaultExcludePatternsOverThousandNames(benchmark::State& state) {
    std::vector<std::unique_ptr<KVWildcardPattern>> patterns;
    // Order affects the time: `__pycache__` is settled by the first pattern and a .pyc name by the
    // second, while a name that is kept is tried against all six.
    for (const char* entry : {"__pycache__", "*.pyc", "*.pyo", "venv", ".venv", "env"})
        patterns.push_back(std::make_unique<KVWildcardPattern>(QString::fromLatin1(entry)));
    const QStringList names = entryNames();
    for (auto _ : state) {
        int excluded = 0;
        for (const QString& name : names) {
            for (const auto& pattern : patterns) {
                if (pattern->isMatch(name)) {
                    ++excluded;
                    // One match is enough, so a name counts once: the 200 .pyc names and 200
                    // `__pycache__` entries make 400 excluded.
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(excluded);
    }
    // Items are names, not pattern tests, so adding a pattern lowers the rate.
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_DefaultExcludePatternsOverThousandNames);

void BM_UTF8TestOfAFilePrefix(benchmark::State& state) {
    // Sixteen bytes mixing ASCII with three two-byte characters, the last one complete.
    const QByteArray prefix("# caf\xC3\xA9 = 1 \xD0\xBF\xD1\x80");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            KVFileEncodingDetector::isBufferProbablyValidUTF8(prefix.constData(), prefix.size(), true));
}
BENCHMARK(BM_UTF8TestOfAFilePrefix);

} // namespace

BENCHMARK_MAIN();
