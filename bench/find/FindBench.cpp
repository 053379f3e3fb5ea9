// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Find in project over a real tree: the Python standard library (/usr/lib/python3.11), with the
// default exclude of compiled files; searched as the find pane drives the engine (the first
// 20,000 hits made, the others counted, as the pane shows them), or (the "Bytes" cases) as
// korvane-find does, every hit made. Both read each file's bytes and search a UTF-8 file as
// they are. The "TenCopies"
// cases search ten copies of the whole library folder (sources, compiled files, libraries and data,
// links kept as links), made in a temporary folder when they first run, as korvane-find searches a
// large project: no excludes, each file read by the search itself.
#include "model/patterns/KVPattern.h"
#include "workspace/find/KVFindEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

const QString root = QStringLiteral("/usr/lib/python3.11");

// Searches `folder` for `text` as the window does (with the pane's limit of hits made) or as
// korvane-find does (every hit made), counting the hits (made or counted) and the files with
// hits made.
void searchFolder(benchmark::State& state, const QString& folder, const QString& text, bool matchCase,
                  bool regex, const KVPatternList& excludes, bool fromWindow) {
    const KVFindParameters parameters =
        KVFindParameters::findParametersWithRootPathSearchTextReplaceTextMatchCaseUseRegex(
            folder, text, QString(), matchCase, regex);
    qint64 hits = 0;
    qint64 filesWithHits = 0;
    for (auto _ : state) {
        hits = filesWithHits = 0;
        KVFindEngine::SearchCallbacks callbacks;
        if (fromWindow) {
            callbacks.threads = KVFindEngine::paneThreads();
            callbacks.hitLimit = KVFindEngine::ShownHitLimit;
            callbacks.notShown = [&](const QString&, qsizetype more) { hits += more; };
        }
        callbacks.deliver = [&](const QString&, const QList<KVFileLocation>& found) {
            ++filesWithHits;
            hits += found.size();
        };
        KVFindEngine::search(parameters, excludes, callbacks);
    }
    state.counters["files with hits"] = double(filesWithHits);
    state.counters["hits"] = double(hits);
}

void searchStandardLibrary(benchmark::State& state, const QString& text, bool regex, bool fromWindow = true) {
    KVPatternList excludes;
    for (const char* pattern : {"*.pyc", "__pycache__", "*.so"})
        excludes.append(
            std::shared_ptr<const KVPattern>(KVPattern::patternWithString(QString::fromLatin1(pattern))));
    searchFolder(state, root, text, false, regex, excludes, fromWindow);
}

// A common word: many hits, so preview building dominates.
void BM_FindLiteralCommon(benchmark::State& state) {
    searchStandardLibrary(state, QStringLiteral("self"), false);
}
// A rare word: reading and scanning dominate.
void BM_FindLiteralRare(benchmark::State& state) {
    searchStandardLibrary(state, QStringLiteral("frobnicate"), false);
}
void BM_FindRegex(benchmark::State& state) {
    searchStandardLibrary(state, QStringLiteral("def \\w+_\\w+\\("), true);
}

void BM_FindLiteralCommonBytes(benchmark::State& state) {
    searchStandardLibrary(state, QStringLiteral("self"), false, false);
}
void BM_FindRegexBytes(benchmark::State& state) {
    searchStandardLibrary(state, QStringLiteral("def \\w+_\\w+\\("), true, false);
}

// Ten copies of the library folder, made once for the whole run and removed at its end.
const QString& tenCopies() {
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        namespace fs = std::filesystem;
        for (int i = 0; i < 10; ++i)
            fs::copy(root.toStdString(), (made->path() + QStringLiteral("/copy%1").arg(i)).toStdString(),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        return made;
    }();
    static const QString path = folder->path();
    return path;
}

void searchTenCopies(benchmark::State& state, const QString& text, bool regex) {
    searchFolder(state, tenCopies(), text, true, regex, {}, false);
}

// The literal of korvane-find's measure beside ripgrep: hits in most source files.
void BM_FindTenCopiesLiteral(benchmark::State& state) {
    searchTenCopies(state, QStringLiteral("import"), false);
}
// An expression that begins with a class, tried at each capital letter.
void BM_FindTenCopiesRegex(benchmark::State& state) {
    searchTenCopies(state, QStringLiteral("[A-Z]\\w+Error"), true);
}

BENCHMARK(BM_FindLiteralCommon)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindLiteralRare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindRegex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindLiteralCommonBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindRegexBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindTenCopiesLiteral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindTenCopiesRegex)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the search draws nothing: no GUI
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
