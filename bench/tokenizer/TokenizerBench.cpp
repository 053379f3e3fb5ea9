// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Tokenizer throughput in the standard configuration, on a real module of the Python standard
// library and on a generated 50,000-line Python file. Reports bytes (of UTF-8 source) and
// tokens per second.
#include "parsing/tokenizer/GMTokenizer.h"

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

QByteArray pydecimalSource() {
    QFile f(QStringLiteral("/usr/lib/python3.11/_pydecimal.py"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Varied, deterministic Python: definitions, calls, strings, numbers, comments, operators.
QByteArray generatedSource(int lines) {
    QByteArray out;
    out.reserve(lines * 40);
    for (int i = 0; i * 9 < lines; ++i) { // nine lines a round
        out += "class Shape" + QByteArray::number(i) + "(Base, mixins.Printable):\n";
        out += "    \"\"\"A shape with an area.\"\"\"\n";
        out += "    def area_" + QByteArray::number(i) + "(self, width=1.5, height=0x1F, *args, **kw):\n";
        out += "        # compute the area of the shape\n";
        out += "        total = width * height + len(args) - kw.get('scale', 2) // 3\n";
        out += "        if total >= 100 and not self.flag or total != -7:\n";
        out += "            print(\"large: %d\" % total, file=sys.stderr)\n";
        out += "        return [x ** 2 for x in range(10) if x % 2 == 0]\n";
        out += "\n";
    }
    return out;
}

void tokenize(benchmark::State& state, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        state.SkipWithError("source not found");
        return;
    }
    const QString text = QString::fromUtf8(bytes);
    GMTokenizer tokenizer;
    std::int64_t tokens = 0;
    for (auto _ : state) {
        tokenizer.setString(text);
        for (GMTokenPtr t = tokenizer.nextToken(); !t->isEOF(); t = tokenizer.nextToken()) {
            benchmark::DoNotOptimize(t.get());
            ++tokens;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(tokens);
    state.counters["tokens_per_pass"] = double(tokens) / double(state.iterations());
}

void BM_TokenizePydecimal(benchmark::State& state) {
    static const QByteArray bytes = pydecimalSource();
    tokenize(state, bytes);
}
BENCHMARK(BM_TokenizePydecimal)->Unit(benchmark::kMillisecond);

void BM_TokenizeGenerated50kLines(benchmark::State& state) {
    static const QByteArray bytes = generatedSource(50000);
    tokenize(state, bytes);
}
BENCHMARK(BM_TokenizeGenerated50kLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
