// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Whole-file highlighting as the editor does it: tokenize, parse with the Python grammar and
// build the styled runs with the shipped "Default" theme. Two standard-library modules and a
// generated 50,000-line file (bytes of UTF-8 source per second), and the 100-line window from
// the middle of that file that an editor refreshes while scrolling. Hostile shapes (10 MB on one
// line, an unterminated 10 MB string, 1,000,000 short lines, 100,000 nested brackets, NUL
// bytes, lone surrogates, invalid UTF-8), made here, with the bytes their runs hold per input
// byte (bench/peers.py shapes gives the whole process's resident memory for the same shapes).
// Reading the "Default" theme, as every highlighting process does at its start.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/KVThemeReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QList>

#include <iterator>

#include <benchmark/benchmark.h>

namespace {

class ThemeProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override {
        return styles;
    }
    LXThemeStyles styles = KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath() +
                                                           QStringLiteral("/Default.css"))
                               ->attributes();
};

QByteArray readFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Deterministic Python of many shapes: definitions, decorators, strings, numbers, comments.
QByteArray generated(int lines) {
    QByteArray out;
    for (int i = 0; i * 10 < lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "@decorate(" + n + ")\n";
        out += "def handler_" + n + "(request, retries=3, *rest, **options):\n";
        out += "    '''Answer the request number " + n + ".'''\n";
        out +=
            "    value = options.get(\"scale\", 1.25) * retries ** 2 - 0x" + QByteArray::number(i, 16) + "\n";
        out += "    if value >= 10 and request is not None:  # large ones\n";
        out += "        raise ValueError(f\"too large: {value}\")\n";
        out += "    return [item for item in rest if item % 2 == 0]\n";
        out += "class Handler" + n + "(object):\n";
        out += "    pass\n";
        out += "\n";
    }
    return out;
}

const QByteArray& generated50k() {
    static const QByteArray bytes = generated(50000);
    return bytes;
}

// `inputBytes`: the size of the text's file, for the figures.
void highlightText(benchmark::State& state, const QString& text, qsizetype inputBytes) {
    if (text.isEmpty()) {
        state.SkipWithError("source not found");
        return;
    }
    ThemeProvider provider;
    LXSyntaxHighlighter highlighter;
    highlighter.setCacheParsers(true);
    highlighter.setAttributesProvider(&provider);
    qsizetype runs = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        const auto result = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
        runs = result ? result->size() : -1;
        held = result ? result->memoryUsed() : 0;
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(state.iterations() * inputBytes);
    state.counters["runs"] = double(runs);
    state.counters["run_bytes_per_input_byte"] = double(held) / double(inputBytes);
}

void highlight(benchmark::State& state, const QByteArray& bytes) {
    highlightText(state, QString::fromUtf8(bytes), bytes.size());
}

void BM_HighlightPydecimal(benchmark::State& state) {
    highlight(state, readFile("/usr/lib/python3.11/_pydecimal.py"));
}
BENCHMARK(BM_HighlightPydecimal)->Unit(benchmark::kMillisecond);

void BM_HighlightPydocTopics(benchmark::State& state) {
    highlight(state, readFile("/usr/lib/python3.11/pydoc_data/topics.py"));
}
BENCHMARK(BM_HighlightPydocTopics)->Unit(benchmark::kMillisecond);

void BM_HighlightGenerated50kLines(benchmark::State& state) {
    highlight(state, generated50k());
}
BENCHMARK(BM_HighlightGenerated50kLines)->Unit(benchmark::kMillisecond);

void BM_HighlightWindow100LinesOf50k(benchmark::State& state) {
    static const QByteArray window = [] {
        const QList<QByteArray> lines = generated50k().split('\n');
        const qsizetype middle = lines.size() / 2;
        return lines.mid(middle, 100).join('\n');
    }();
    highlight(state, window);
}
BENCHMARK(BM_HighlightWindow100LinesOf50k)->Unit(benchmark::kMicrosecond);

// The hostile shapes, as bench/peers.py makes them.
void BM_HighlightShape(benchmark::State& state, int shape) {
    constexpr qsizetype mb = 1 << 20;
    QByteArray bytes;
    switch (shape) {
    case 0:
        bytes = QByteArray("x = 1; ").repeated(10 * mb / 7);
        break;
    case 1:
        bytes = "s = \"" + QByteArray(10 * mb, 'a');
        break;
    case 2:
        bytes = QByteArray("x = 1\n").repeated(1000000);
        break;
    case 3:
        bytes = "x = " + QByteArray(100000, '(') + QByteArray(100000, ')') + "\n";
        break;
    case 4:
        bytes = QByteArray("x = \0\0 + 1\n", 11).repeated(500000);
        break;
    case 5: {
        // Lone surrogates do not survive UTF-8 decoding: the text is made as UTF-16 (the file
        // form has three bytes for each).
        const QChar line[] = {u's', u' ', u'=', u' ', u'\'',         QChar(0xD800), u'\'',
                              u' ', u'+', u' ', u'"', QChar(0xDFFF), u'"',          u'\n'};
        const QString text = QString(line, qsizetype(std::size(line))).repeated(300000);
        highlightText(state, text, text.size() + 2 * 2 * 300000);
        return;
    }
    case 6:
        bytes = QByteArray("x = '\xff\xfe\xc3' # \x80\x80\n").repeated(300000);
        break;
    }
    highlight(state, bytes);
}
BENCHMARK_CAPTURE(BM_HighlightShape, TenMBOnOneLine, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HighlightShape, UnterminatedTenMBString, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_HighlightShape, MillionShortLines, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HighlightShape, HundredThousandNestedBrackets, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_HighlightShape, NulBytes, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HighlightShape, LoneSurrogates, 5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HighlightShape, InvalidUtf8, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading the shipped "Default" theme, which every highlighting process does at its start.
void BM_ReadDefaultTheme(benchmark::State& state) {
    QFile file(KVThemeReader::defaultThemeDirPath() + QStringLiteral("/Default.css"));
    const QString source = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (source.isEmpty()) {
        state.SkipWithError("theme not found");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(KVThemeReader::attributesFromCSSSource(source));
}
BENCHMARK(BM_ReadDefaultTheme)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --write-generated FILE: writes the generated 50,000-line file, for timing other
    // highlighters on the same text.
    if (argc == 3 && qstrcmp(argv[1], "--write-generated") == 0) {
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
