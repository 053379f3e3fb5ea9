// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Key-to-repaint in a source editor: a key press typed in the middle of a 50,000-line Python
// file, the re-highlighting it causes, the deferred work of that turn and a repaint of the
// visible lines, timed one key at a time (the p50 and p95 counters are milliseconds per key).
// And opening hostile shapes (1,000,000 short lines, 10 MB on one line, 100,000 nested brackets):
// the text set, shown and painted as the main thread does it, with the memory the process grew
// by and its peak, then keys typed into it. Opening a file as the project window does (bytes
// decoded as the window decodes them, then handed to the editor, which may take several turns of
// the event loop for a large text): the time until the whole text is in, the longest turn of the
// main thread meanwhile, the keys typed afterwards and the process's peak memory; and the keys
// that look at the text around the caret (a quote, a bracket, word moves) deep in a large file.
// And what the window pays for a key: keys typed through the window at line 25,000 of 50,000
// lines of the standard library's own code, each timed (wall and CPU) until the repaint it
// causes is done, with the area each part of the editor repainted; and the same for keys typed
// in the middle and at the end of one line of 10 MB of real code.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/settings/KVUserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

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

// Deterministic Python of many shapes, ten lines a round.
QString generated(int lines) {
    QString out;
    for (int i = 0; i * 10 < lines; ++i) {
        const QString n = QString::number(i);
        out += QStringLiteral("@decorate(") + n + QStringLiteral(")\n");
        out +=
            QStringLiteral("def handler_") + n + QStringLiteral("(request, retries=3, *rest, **options):\n");
        out += QStringLiteral("    '''Answer the request number ") + n + QStringLiteral(".'''\n");
        out += QStringLiteral("    value = options.get(\"scale\", 1.25) * retries ** 2 - 0x") +
               QString::number(i, 16) + QStringLiteral("\n");
        out += QStringLiteral("    if value >= 10 and request is not None:  # large ones\n");
        out += QStringLiteral("        raise ValueError(f\"too large: {value}\")\n");
        out += QStringLiteral("    return [item for item in rest if item % 2 == 0]\n");
        out += QStringLiteral("class Handler") + n + QStringLiteral("(object):\n");
        out += QStringLiteral("    pass\n");
        out += QStringLiteral("\n");
    }
    return out;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void typeKey(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void BM_KeyToRepaint50kLines(benchmark::State& state) {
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

    // The whole, and its three steps: the key itself, the deferred work of its turn (with the
    // paint of what the key made dirty), and the repaint of the whole editor.
    std::vector<double> milliseconds, key, events, paint;
    QElapsedTimer timer;
    int i = 0;
    for (auto _ : state) {
        const char letter = char('a' + (i++ % 26));
        timer.start();
        typeKey(textView, Qt::Key(Qt::Key_A + (letter - 'a')), QString(QChar::fromLatin1(letter)));
        const double typed = double(timer.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents(); // the deferred work of the key's turn
        const double handled = double(timer.nsecsElapsed()) / 1e6;
        editor.view()->repaint();
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        key.push_back(typed);
        events.push_back(handled - typed);
        paint.push_back(milliseconds.back() - handled);
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
    state.counters["key_p50_ms"] = percentile(key, 0.50);
    state.counters["events_p50_ms"] = percentile(events, 0.50);
    state.counters["repaint_p50_ms"] = percentile(paint, 0.50);
}

// The first `lines` lines of the standard library's modules, read one after another in the
// order of their names: real code, as a user's file is.
QString standardLibraryLines(int lines) {
    QStringList names = QDir(QStringLiteral("/usr/lib/python3.11"))
                            .entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& name : names) {
        QFile file(QStringLiteral("/usr/lib/python3.11/") + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            out.append(line);
            if (out.size() == lines)
                return out.join(u'\n') + u'\n';
        }
    }
    return out.join(u'\n') + u'\n';
}

double processCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The area repainted in each part of an editor: its text, its gutter, and the rest of it (the
// frame, the scroll bars, the container).
class PaintedArea : public QObject {
public:
    explicit PaintedArea(LXViewController& editor) : m_editor(editor) { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }
    double text = 0;
    double gutter = 0;
    double other = 0;
    int paints = 0;
    void clear() { text = gutter = other = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_editor.view()->window())
            return false;
        double area = 0;
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
            area += double(rect.width()) * double(rect.height());
        ++paints;
        if (widget == m_editor.textView()->viewport())
            text += area;
        else if (widget == m_editor.gutterView())
            gutter += area;
        else
            other += area;
        return false;
    }

private:
    LXViewController& m_editor;
};

// Runs the event loop until two turns in a row paint nothing: a turn's deferred work may ask
// for a repaint that the next turn does.
void settleTurns(const PaintedArea& painted) {
    for (int quiet = 0; quiet < 2;) {
        const int before = painted.paints;
        QCoreApplication::processEvents();
        quiet = painted.paints == before ? quiet + 1 : 0;
    }
}

// One key through the window and everything it causes, repaints included (a function of its
// own, so a profiler can be told to look at it alone).
[[gnu::noinline]] void typeThroughWindow(QWindow* window, char key, const PaintedArea& painted) {
    if (key == '\b')
        QTest::keyClick(window, Qt::Key_Backspace);
    else
        QTest::keyClick(window, key);
    settleTurns(painted);
}

// Keys typed through the window (as the window system hands them over, shortcuts looked at
// first) at the end of line 25,000 of 50,000 lines of real code; each key is timed until the
// turns it causes are over and the last repaint they asked for is done. Nothing else repaints:
// what the counters show is what the window pays for the key (the styles, too, come from the
// theme manager, as the window's do).
// An editor of `text` in a window, the caret placed at `caretIn(document)` and in view, and
// the keys of the benchmark typed through the window: twenty letters, then twenty backspaces,
// so that the line keeps about its length. `onKey` hears each key's wall and CPU time in
// milliseconds and the area it repainted.
template <typename Place, typename Heard>
void timeKeysThroughWindow(benchmark::State& state, const QString& text, Place caretIn, Heard onKey) {
    LXViewController editor;
    editor.setGrammarNameAttributeProvider(QStringLiteral("py"), &KVThemeManager::instance());
    editor.view()->resize(1000, 800);
    editor.setSourceString(text, 4);
    editor.view()->show();
    while (editor.isLoadingText())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    LXTextView* textView = editor.textView();
    textView->setTextCursor(caretIn(textView->document()));
    textView->centerCursor();
    textView->setFocus();
    QWindow* window = editor.view()->windowHandle();
    PaintedArea painted(editor);
    settleTurns(painted);
    int i = 0;
    for (auto _ : state) {
        painted.clear();
        const bool letter = i % 40 < 20;
        const char key = char('a' + (i++ % 20));
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuMilliseconds();
        typeThroughWindow(window, letter ? key : '\b', painted);
        onKey(letter, double(timer.nsecsElapsed()) / 1e6, processCpuMilliseconds() - cpuBefore, painted);
    }
}

// Keys typed through the window (as the window system hands them over, shortcuts looked at
// first) at the end of line 25,000 of 50,000 lines of real code; each key is timed until the
// turns it causes are over and the last repaint they asked for is done. Nothing else repaints:
// what the counters show is what the window pays for the key (the styles, too, come from the
// theme manager, as the window's do). The line never becomes the text's widest.
void BM_KeyInWindow50kLines(benchmark::State& state) {
    std::vector<double> wall, cpu, text, gutter, other;
    timeKeysThroughWindow(
        state, standardLibraryLines(50000),
        [](QTextDocument* document) {
            QTextCursor cursor(document->findBlockByNumber(24999));
            cursor.movePosition(QTextCursor::EndOfBlock);
            return cursor;
        },
        [&](bool, double ms, double cpuMs, const PaintedArea& painted) {
            wall.push_back(ms);
            cpu.push_back(cpuMs);
            text.push_back(painted.text);
            gutter.push_back(painted.gutter);
            other.push_back(painted.other);
        });
    state.counters["p50_ms"] = percentile(wall, 0.50);
    state.counters["p95_ms"] = percentile(wall, 0.95);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.50);
    state.counters["cpu_p95_ms"] = percentile(cpu, 0.95);
    state.counters["text_px_p50"] = percentile(text, 0.50);
    state.counters["gutter_px_p50"] = percentile(gutter, 0.50);
    state.counters["other_px_p50"] = percentile(other, 0.50);
}

// About `characters` of the standard library's own code on one line: its lines, without their
// indentation and blank ones, joined by "; " (a minified bundle or a generated data line is as
// varied as this, not one short statement repeated).
QString standardLibraryOnOneLine(qsizetype characters) {
    QString out;
    out.reserve(characters + 256);
    const QStringList lines = standardLibraryLines(400000).split(u'\n');
    while (out.size() < characters) {
        for (const QString& line : lines) {
            const QString code = line.trimmed();
            if (code.isEmpty())
                continue;
            if (!out.isEmpty())
                out += QStringLiteral("; ");
            out += code;
            if (out.size() >= characters)
                break;
        }
    }
    return out;
}

// Keys typed through the window into a line of 10 MB of real code, in its middle (argument 0)
// or at its end (1): twenty letters, then twenty backspaces, each timed (wall and CPU) until
// the turns it causes are over and the last repaint they asked for is done.
void BM_KeyInWindowTenMegabyteLine(benchmark::State& state) {
    const bool atEnd = state.range(0) != 0;
    std::vector<double> wall, cpu, letters, backspaces;
    timeKeysThroughWindow(
        state, standardLibraryOnOneLine(10 * 1000 * 1000) + u'\n',
        [atEnd](QTextDocument* document) {
            const QTextBlock line = document->firstBlock();
            QTextCursor cursor(document);
            cursor.setPosition(line.position() + (atEnd ? line.length() - 1 : line.length() / 2));
            return cursor;
        },
        [&](bool letter, double ms, double cpuMs, const PaintedArea&) {
            wall.push_back(ms);
            cpu.push_back(cpuMs);
            (letter ? letters : backspaces).push_back(ms);
        });
    state.counters["p50_ms"] = percentile(wall, 0.50);
    state.counters["p95_ms"] = percentile(wall, 0.95);
    state.counters["max_ms"] = percentile(wall, 1.0);
    state.counters["letter_p95_ms"] = percentile(letters, 0.95);
    state.counters["backspace_p95_ms"] = percentile(backspaces, 0.95);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.50);
    state.counters["cpu_p95_ms"] = percentile(cpu, 0.95);
}

// Resident memory of the process, in bytes.
double residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4096.0;
}

// The most the process's resident memory has been, in bytes.
double peakResidentBytes() {
    double peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kilobytes = 0;
            if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1)
                peak = double(kilobytes) * 1024.0;
        }
        std::fclose(f);
    }
    return peak;
}

// Places the caret in the middle of the editor's text and types `keyCount` keys there, one at a
// time, each with the turn and the repaint it causes; answers each key's milliseconds.
std::vector<double> typeInTheMiddle(LXViewController& editor, int keyCount) {
    LXTextView* textView = editor.textView();
    QTextCursor cursor(textView->document());
    cursor.setPosition(int(textView->textLength() / 2));
    textView->setTextCursor(cursor);
    textView->centerCursor();
    QCoreApplication::processEvents();
    editor.view()->repaint();
    std::vector<double> keys;
    for (int i = 0; i < keyCount; ++i) {
        QElapsedTimer timer;
        timer.start();
        typeKey(textView, Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents();
        editor.view()->repaint();
        keys.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return keys;
}

// Opens `text` in an editor (set, shown, painted: what the main thread does before the user
// sees it), then types keys in the middle of it; the counters are the keys' p50 and p95, the
// process's growth in bytes per character of the text and its peak resident size, the opening
// time and the longest of its steps (the longest the window stays unanswering while it opens).
void openAndType(benchmark::State& state, const QString& text, int keyCount = 40) {
    ThemeProvider provider;
    std::vector<double> keys;
    double openMilliseconds = 0;
    double longestStepMilliseconds = 0;
    double grownPerCharacter = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        QElapsedTimer open;
        open.start();
        double stepStart = 0;
        const auto stepDone = [&] {
            const double now = double(open.nsecsElapsed()) / 1e6;
            longestStepMilliseconds = std::max(longestStepMilliseconds, now - stepStart);
            stepStart = now;
        };
        auto editor = std::make_unique<LXViewController>();
        editor->setGrammarNameAttributeProvider(QStringLiteral("py"), &provider);
        editor->view()->resize(900, 700);
        stepDone();
        editor->setSourceString(text, 4);
        stepDone();
        editor->view()->show();
        stepDone();
        // The first turns of the event loop and those that bring in the rest of a large text, each one step.
        for (int turn = 0; turn < 3 || editor->isLoadingText(); ++turn) {
            QCoreApplication::processEvents();
            stepDone();
        }
        editor->view()->repaint();
        stepDone();
        openMilliseconds = double(open.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const std::vector<double> typed = typeInTheMiddle(*editor, keyCount);
        keys.insert(keys.end(), typed.begin(), typed.end());
        grownPerCharacter = (residentBytes() - before) / double(text.size());
        editor.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["open_ms"] = openMilliseconds;
    state.counters["key_p50_ms"] = percentile(keys, 0.50);
    state.counters["key_p95_ms"] = percentile(keys, 0.95);
    state.counters["grown_bytes_per_char"] = grownPerCharacter;
    state.counters["open_longest_step_ms"] = longestStepMilliseconds;
    state.counters["peak_resident_mb"] = peakResidentBytes() / (1024.0 * 1024.0);
}

void BM_OpenMillionShortLines(benchmark::State& state) {
    openAndType(state, QStringLiteral("x = 1\n").repeated(1000000));
}

void BM_OpenTenMegabytesOnOneLine(benchmark::State& state) {
    // Each key lays the long line out once: a few keys tell.
    openAndType(state, QStringLiteral("x = 1; ").repeated(10 * 1024 * 1024 / 7), 5);
}

void BM_OpenThreeHundredThousandCharactersOnOneLine(benchmark::State& state) {
    openAndType(state, QStringLiteral("x = 1; ").repeated(300000 / 7), 20);
}

void BM_OpenHundredThousandNestedBrackets(benchmark::State& state) {
    openAndType(state, QStringLiteral("x = ") + QStringLiteral("[").repeated(100000) +
                           QStringLiteral("]").repeated(100000) + QStringLiteral("\n"));
}

// The text the project window hands the editor for a file of `bytes`: decoded in the encoding
// the detector finds, or as ISO 8859-1 (the encoding sheet's usual choice for bytes that are
// no UTF-8) when it finds none or the bytes do not decode.
QString decodedAsTheWindowDoes(const QByteArray& bytes) {
    const platform::StringEncoding encoding =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, QString());
    if (encoding != 0)
        if (const platform::Result<QString> text = KVDecodeText(bytes, encoding))
            return text.value();
    return QString::fromLatin1(bytes);
}

// Opens `text` as the project window does and runs the event loop until the whole text is in;
// the longest turn is the longest the window could not answer. Keys are then typed in the
// middle of the text.
void openWholeAndType(benchmark::State& state, const QString& text, int keyCount = 40) {
    ThemeProvider provider;
    std::vector<double> keys;
    double openMilliseconds = 0;
    double firstScreenMilliseconds = 0;
    double longestTurnMilliseconds = 0;
    double peakPerCharacter = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        QElapsedTimer open;
        open.start();
        auto editor = std::make_unique<LXViewController>();
        editor->setGrammarNameAttributeProvider(QStringLiteral("py"), &provider);
        editor->view()->resize(900, 700);
        editor->setSourceString(text, 4);
        editor->view()->show();
        QCoreApplication::processEvents();
        editor->view()->repaint();
        firstScreenMilliseconds = double(open.nsecsElapsed()) / 1e6;
        longestTurnMilliseconds = firstScreenMilliseconds;
        // The rest of the text comes in over later turns; each turn is timed.
        while (editor->textView()->textLength() + 1 < std::uint64_t(text.size()) && editor->isLoadingText()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestTurnMilliseconds = std::max(longestTurnMilliseconds, double(turn.nsecsElapsed()) / 1e6);
        }
        editor->view()->repaint();
        openMilliseconds = double(open.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const std::vector<double> typed = typeInTheMiddle(*editor, keyCount);
        keys.insert(keys.end(), typed.begin(), typed.end());
        peakPerCharacter = (peakResidentBytes() - before) / double(text.size());
        editor.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["open_ms"] = openMilliseconds;
    state.counters["first_screen_ms"] = firstScreenMilliseconds;
    state.counters["longest_turn_ms"] = longestTurnMilliseconds;
    state.counters["key_p50_ms"] = percentile(keys, 0.50);
    state.counters["key_p95_ms"] = percentile(keys, 0.95);
    state.counters["peak_bytes_per_char"] = peakPerCharacter;
}

void BM_OpenFileMillionShortLines(benchmark::State& state) {
    openWholeAndType(state, decodedAsTheWindowDoes(QByteArray("x = 1\n").repeated(1000000)));
}

void BM_OpenFileHundredThousandNestedBrackets(benchmark::State& state) {
    openWholeAndType(
        state, decodedAsTheWindowDoes("x = " + QByteArray(100000, '(') + QByteArray(100000, ')') + "\n"));
}

void BM_OpenFileNulBytes(benchmark::State& state) {
    openWholeAndType(state, decodedAsTheWindowDoes(QByteArray("x = \0\0 + 1\n", 13).repeated(500000)));
}

void BM_OpenFileLoneSurrogates(benchmark::State& state) {
    // "s = '\ud800' + \"\udfff\"", each surrogate written as UTF-8 would write it alone.
    openWholeAndType(state, decodedAsTheWindowDoes(
                                QByteArray("s = '\xed\xa0\x80' + \"\xed\xbf\xbf\"\n").repeated(300000)));
}

void BM_OpenFileInvalidUtf8(benchmark::State& state) {
    openWholeAndType(state,
                     decodedAsTheWindowDoes(QByteArray("x = '\xff\xfe\xc3' # \x80\x80\n").repeated(300000)));
}

// Keys that read the text around the caret, at line 500,000 of the 1,000,000 short lines: a
// quote and an opening bracket typed (each undone again, so the line stays as it was), and word
// moves right and left; p50 and p95 per kind, in milliseconds.
void BM_CaretKeysAtLineHalfMillion(benchmark::State& state) {
    ThemeProvider provider;
    LXViewController editor;
    editor.setGrammarNameAttributeProvider(QStringLiteral("py"), &provider);
    editor.view()->resize(900, 700);
    editor.setSourceString(QStringLiteral("x = 1\n").repeated(1000000), 4);
    editor.view()->show();
    while (editor.isLoadingText())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    LXTextView* textView = editor.textView();
    QTextCursor cursor(textView->document()->findBlockByNumber(499999));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4); // "x = |1"
    textView->setTextCursor(cursor);
    textView->centerCursor();
    QCoreApplication::processEvents();
    std::vector<double> quote, bracket, word;
    const auto timed = [&](std::vector<double>& into, const std::function<void()>& key) {
        QElapsedTimer timer;
        timer.start();
        key();
        QCoreApplication::processEvents();
        into.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (auto _ : state) {
        const int at = textView->textCursor().position();
        timed(quote, [&] { typeKey(textView, Qt::Key_QuoteDbl, QStringLiteral("\"")); });
        textView->undo();
        timed(bracket, [&] { typeKey(textView, Qt::Key_ParenLeft, QStringLiteral("(")); });
        textView->undo();
        QTextCursor back = textView->textCursor();
        back.setPosition(at);
        textView->setTextCursor(back);
        timed(word, [&] { textView->moveWordRight(); });
        timed(word, [&] { textView->moveWordLeft(); });
        back.setPosition(at);
        textView->setTextCursor(back);
    }
    state.counters["quote_p50_ms"] = percentile(quote, 0.50);
    state.counters["quote_p95_ms"] = percentile(quote, 0.95);
    state.counters["bracket_p50_ms"] = percentile(bracket, 0.50);
    state.counters["bracket_p95_ms"] = percentile(bracket, 0.95);
    state.counters["word_move_p50_ms"] = percentile(word, 0.50);
    state.counters["word_move_p95_ms"] = percentile(word, 0.95);
}

} // namespace

BENCHMARK(BM_OpenFileMillionShortLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFileHundredThousandNestedBrackets)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFileNulBytes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFileLoneSurrogates)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFileInvalidUtf8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretKeysAtLineHalfMillion)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMillionShortLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTenMegabytesOnOneLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThreeHundredThousandCharactersOnOneLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenHundredThousandNestedBrackets)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToRepaint50kLines)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyInWindow50kLines)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyInWindowTenMegabyteLine)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home, so the benchmark never reads or writes the user's settings.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    // The settings' defaults (the editor's font among them), as the application registers them.
    KVUserDefaults::setUpUserDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
