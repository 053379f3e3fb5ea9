// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Key-to-repaint in a source editor: a key press typed in the middle of a 50,000-line Python
// file, the re-highlighting it causes, the deferred work of that turn and a repaint of the
// visible lines, timed one key at a time (the p50 and p95 counters are milliseconds per key).
// And opening a large file (1,000,000 short lines, 6 MB): the text set, shown and painted, in
// one go as the main thread does it, then a key typed into it. (10 MB on one line is left out:
// the editor's layout of that line takes gigabytes today.)
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <vector>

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

// Deterministic Python of many shapes, ten lines a round.
QString generated(int lines)
{
    QString out;
    for (int i = 0; i * 10 < lines; ++i) {
        const QString n = QString::number(i);
        out += QStringLiteral("@decorate(") + n + QStringLiteral(")\n");
        out += QStringLiteral("def handler_") + n + QStringLiteral("(request, retries=3, *rest, **options):\n");
        out += QStringLiteral("    '''Answer the request number ") + n + QStringLiteral(".'''\n");
        out += QStringLiteral("    value = options.get(\"scale\", 1.25) * retries ** 2 - 0x") + QString::number(i, 16)
            + QStringLiteral("\n");
        out += QStringLiteral("    if value >= 10 and request is not None:  # large ones\n");
        out += QStringLiteral("        raise ValueError(f\"too large: {value}\")\n");
        out += QStringLiteral("    return [item for item in rest if item % 2 == 0]\n");
        out += QStringLiteral("class Handler") + n + QStringLiteral("(object):\n");
        out += QStringLiteral("    pass\n");
        out += QStringLiteral("\n");
    }
    return out;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void typeKey(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void BM_KeyToRepaint50kLines(benchmark::State& state)
{
    ThemeProvider provider;
    LXViewController editor;
    editor.setGrammarNameAttributeProvider(QStringLiteral("py"), &provider);
    editor.setSourceString(generated(50000), 4);
    LXTextView* textView = editor.textView();
    editor.view()->resize(900, 700);
    editor.view()->show();
    // The caret at the end of the code on line 25,003 ("    value = ..."), in view.
    QTextCursor cursor(textView->document()->findBlockByNumber(25002));
    cursor.movePosition(QTextCursor::EndOfBlock);
    textView->setTextCursor(cursor);
    textView->centerCursor();
    QCoreApplication::processEvents();

    std::vector<double> milliseconds;
    QElapsedTimer timer;
    int i = 0;
    for (auto _ : state) {
        const char letter = char('a' + (i++ % 26));
        timer.start();
        typeKey(textView, Qt::Key(Qt::Key_A + (letter - 'a')), QString(QChar::fromLatin1(letter)));
        QCoreApplication::processEvents(); // the deferred work of the key's turn
        editor.view()->repaint();
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}

void BM_OpenMillionShortLines(benchmark::State& state)
{
    const QString text = QStringLiteral("x = 1\n").repeated(1000000);
    ThemeProvider provider;
    double keyMilliseconds = 0;
    for (auto _ : state) {
        LXViewController editor;
        editor.setGrammarNameAttributeProvider(QStringLiteral("py"), &provider);
        editor.view()->resize(900, 700);
        editor.setSourceString(text, 4);
        editor.view()->show();
        QCoreApplication::processEvents();
        editor.view()->repaint();
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        typeKey(editor.textView(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents();
        editor.view()->repaint();
        keyMilliseconds = double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["key_ms"] = keyMilliseconds;
}

} // namespace

BENCHMARK(BM_OpenMillionShortLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToRepaint50kLines)->Iterations(400)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home, so the benchmark never reads or writes the user's settings.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
