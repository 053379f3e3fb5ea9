// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The Python highlighting grammar as the editor runs it: one parser reused for every parse,
// whitespace consumed silently, recovery on, and a delegate that records every rule event
// with the tokens it colours. Full parses of two standard-library modules and of a generated
// 50,000-line file (bytes of UTF-8 source per second), and a parse of a 100-line window from
// the middle of that file.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"
#include "parsing/tokenizer/GMTokenizer.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>

namespace {

QByteArray fileSource(const char* path) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Varied, deterministic Python: classes with and without bases, functions named like
// built-ins, defaults, strings of every form, numbers, comments and operators.
QByteArray generatedSource(int lines) {
    QByteArray out;
    out.reserve(qsizetype(lines) * 40);
    for (int i = 0; i * 13 < lines; ++i) { // thirteen lines a round
        const QByteArray n = QByteArray::number(i);
        out += "class Shape" + n + "(Base, mixins.Printable):\n";
        out += "    \"\"\"A shape with an area.\"\"\"\n";
        out += "    def area_" + n + "(self, width=1.5, height=0x1F, *args, **kw):\n";
        out += "        # compute the area of the shape\n";
        out += "        total = width * height + len(args) - kw.get('scale', 2) // 3\n";
        out += "        if total >= 100 and not self.flag or total != -7:\n";
        out += "            print(r\"large: %d\" % total, file=sys.stderr, end=b'\\n')\n";
        out += "        return [x ** 2 for x in range(10) if x % 2 == 0]\n";
        out += "\n";
        out += "class Plain" + n + ":\n";
        out += "    def get(self, key, default=None):\n";
        out += "        return self.__dict__.get(key, default)  # see http://docs.python.org/3/\n";
        out += "\n";
    }
    return out;
}

const QByteArray& generated50k() {
    static const QByteArray bytes = generatedSource(50000);
    return bytes;
}

// The process's resident memory now and at its peak since the last resetPeakResident(), in bytes.
std::pair<double, double> residentNowAndPeak() {
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
        }
    }
    return {now, peak};
}
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void parseWithRecorder(benchmark::State& state, const QString& text, qsizetype bytes) {
    if (text.isEmpty()) {
        state.SkipWithError("source not found");
        return;
    }
    LXRuleEventRecorder recorder;
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    std::size_t events = 0;
    // What one recorded parse keeps: the peak resident memory above where it started.
    resetPeakResident();
    const double before = residentNowAndPeak().first;
    recorder.finishWithResult(parser.parseStringError(text, nullptr));
    state.counters["resident_growth_MB"] = (residentNowAndPeak().second - before) / 1e6;
    for (auto _ : state) {
        recorder.clear();
        const QVariant result = parser.parseStringError(text, nullptr);
        recorder.finishWithResult(result);
        events = recorder.events().size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["events_per_parse"] = double(events);
    state.counters["tokens_per_parse"] = double(recorder.takenTokens().size());
}

void parseBytes(benchmark::State& state, const QByteArray& bytes) {
    parseWithRecorder(state, QString::fromUtf8(bytes), bytes.size());
}

void BM_ParsePydecimal(benchmark::State& state) {
    static const QByteArray bytes = fileSource("/usr/lib/python3.11/_pydecimal.py");
    parseBytes(state, bytes);
}
BENCHMARK(BM_ParsePydecimal)->Unit(benchmark::kMillisecond);

void BM_ParsePydocTopics(benchmark::State& state) {
    static const QByteArray bytes = fileSource("/usr/lib/python3.11/pydoc_data/topics.py");
    parseBytes(state, bytes);
}
BENCHMARK(BM_ParsePydocTopics)->Unit(benchmark::kMillisecond);

void BM_ParseGenerated50kLines(benchmark::State& state) {
    parseBytes(state, generated50k());
}
BENCHMARK(BM_ParseGenerated50kLines)->Unit(benchmark::kMillisecond);

// The same parse with the events handed on as they happen and nothing kept, as the trace tool
// runs it. The recording parse above keeps every token and event of the file (its
// resident_growth_MB counter says how much; freed and taken again at each iteration), which is
// what made it many times slower on a loaded machine; this one holds only what the parse itself
// does.
void BM_ParseGenerated50kLinesStreamed(benchmark::State& state) {
    const QString text = QString::fromUtf8(generated50k());
    LXRuleEventRecorder recorder;
    std::size_t events = 0;
    std::size_t tokens = 0;
    recorder.setEventSink([&](const LXRuleEventRecorder::Event&, std::span<const GMTokenPtr> coloured) {
        ++events;
        tokens += coloured.size();
    });
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    for (auto _ : state) {
        events = tokens = 0;
        recorder.finishWithResult(parser.parseStringError(text, nullptr));
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * generated50k().size());
    state.counters["events_per_parse"] = double(events);
    state.counters["coloured_tokens_per_parse"] = double(tokens);
}
BENCHMARK(BM_ParseGenerated50kLinesStreamed)->Unit(benchmark::kMillisecond);

// What the editor re-parses after an edit: 100 lines from the middle of the long file.
void BM_ParseWindow100LinesOf50k(benchmark::State& state) {
    static const QByteArray window = [] {
        const QList<QByteArray> lines = generated50k().split('\n');
        const qsizetype first = lines.size() / 2;
        QByteArray out;
        for (qsizetype i = first; i < first + 100; ++i)
            out += lines.at(i) + '\n';
        return out;
    }();
    parseBytes(state, window);
}
BENCHMARK(BM_ParseWindow100LinesOf50k)->Unit(benchmark::kMicrosecond);

// A one-line parse: what every parse costs before its first token, mostly the grammar's
// tokenizer set-up, applied again at each parse.
void BM_ParseOneLine(benchmark::State& state) {
    parseBytes(state, QByteArray("x = 1\n"));
}
BENCHMARK(BM_ParseOneLine)->Unit(benchmark::kMicrosecond);

// The same file with no delegate: the grammar and tokenizer alone.
void BM_ParsePydecimalNoDelegate(benchmark::State& state) {
    static const QByteArray bytes = fileSource("/usr/lib/python3.11/_pydecimal.py");
    const QString text = QString::fromUtf8(bytes);
    LXPythonParser parser;
    parser.setSilentlyConsumesWhitespace(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseStringError(text, nullptr));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParsePydecimalNoDelegate)->Unit(benchmark::kMillisecond);

// The tokenizer alone in the Python set-up (whitespace tokens on, as the parses above have it):
// what the parses cost beyond reading the tokens.
void BM_TokenizePydecimalPythonSetUp(benchmark::State& state) {
    static const QByteArray bytes = fileSource("/usr/lib/python3.11/_pydecimal.py");
    const QString text = QString::fromUtf8(bytes);
    LXPythonParser parser;
    parser.setSilentlyConsumesWhitespace(true);
    parser.parseStringError(QString(), nullptr);
    GMTokenizer& tokenizer = *parser.tokenizer();
    for (auto _ : state) {
        tokenizer.setString(text);
        for (GMTokenPtr t = tokenizer.nextToken(); !t->isEOF(); t = tokenizer.nextToken())
            benchmark::DoNotOptimize(t.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_TokenizePydecimalPythonSetUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // --write-generated FILE: writes the generated 50,000-line file, for timing other tools on
    // the same text.
    if (argc == 3 && std::strcmp(argv[1], "--write-generated") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        return out.open(QIODevice::WriteOnly) && out.write(generated50k()) == generated50k().size() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
