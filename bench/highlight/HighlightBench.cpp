// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Whole-file highlighting as the editor does it: tokenize, parse with the Python grammar and
// build the styled runs with the shipped "Default" theme. Two standard-library modules and a
// generated 50,000-line file (bytes of UTF-8 source per second), and the 100-line window from
// the middle of that file that an editor refreshes while scrolling.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"

#include <QFile>
#include <QGuiApplication>
#include <QList>

#include <benchmark/benchmark.h>

namespace {

class ThemeProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override
    {
        return styles;
    }
    LXThemeStyles styles = KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath()
                                                           + QStringLiteral("/Default.css"))
                               ->attributes();
};

QByteArray readFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Deterministic Python of many shapes: definitions, decorators, strings, numbers, comments.
QByteArray generated(int lines)
{
    QByteArray out;
    for (int i = 0; i * 10 < lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "@decorate(" + n + ")\n";
        out += "def handler_" + n + "(request, retries=3, *rest, **options):\n";
        out += "    '''Answer the request number " + n + ".'''\n";
        out += "    value = options.get(\"scale\", 1.25) * retries ** 2 - 0x" + QByteArray::number(i, 16) + "\n";
        out += "    if value >= 10 and request is not None:  # large ones\n";
        out += "        raise ValueError(f\"too large: {value}\")\n";
        out += "    return [item for item in rest if item % 2 == 0]\n";
        out += "class Handler" + n + "(object):\n";
        out += "    pass\n";
        out += "\n";
    }
    return out;
}

const QByteArray& generated50k()
{
    static const QByteArray bytes = generated(50000);
    return bytes;
}

void highlight(benchmark::State& state, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        state.SkipWithError("source not found");
        return;
    }
    const QString text = QString::fromUtf8(bytes);
    ThemeProvider provider;
    LXSyntaxHighlighter highlighter;
    highlighter.setCacheParsers(true);
    highlighter.setAttributesProvider(&provider);
    qsizetype runs = 0;
    for (auto _ : state) {
        const auto result = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
        runs = result ? result->size() : -1;
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["runs"] = double(runs);
}

void BM_HighlightPydecimal(benchmark::State& state)
{
    highlight(state, readFile("/usr/lib/python3.11/_pydecimal.py"));
}
BENCHMARK(BM_HighlightPydecimal)->Unit(benchmark::kMillisecond);

void BM_HighlightPydocTopics(benchmark::State& state)
{
    highlight(state, readFile("/usr/lib/python3.11/pydoc_data/topics.py"));
}
BENCHMARK(BM_HighlightPydocTopics)->Unit(benchmark::kMillisecond);

void BM_HighlightGenerated50kLines(benchmark::State& state)
{
    highlight(state, generated50k());
}
BENCHMARK(BM_HighlightGenerated50kLines)->Unit(benchmark::kMillisecond);

void BM_HighlightWindow100LinesOf50k(benchmark::State& state)
{
    static const QByteArray window = [] {
        const QList<QByteArray> lines = generated50k().split('\n');
        const qsizetype middle = lines.size() / 2;
        return lines.mid(middle, 100).join('\n');
    }();
    highlight(state, window);
}
BENCHMARK(BM_HighlightWindow100LinesOf50k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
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
