// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Completion latency and the main thread's longest block while completing, against jedi called
// directly by a /usr/bin/python3 child. Both sides are timed the same way: from the moment the
// question is put until its answer is in hand.
//
//   BM_Runner*        the embedded interpreter's answer (jedi plus the completion module)
//   BM_JediDirect*    a python3 child that imports jedi and answers over a pipe
//   *Cold             a fresh process per iteration, the iteration time is the first question;
//                     `setup_ms` is the interpreter and jedi made ready: for python3 its whole start
//                     to jedi imported, for the runner from making it in a running program to jedi and
//                     the completion module imported; the runner also reports `preload_ms`, the
//                     preload of what the first question needs (the window runs it at the first key),
//                     and `program_start_ms`, its program's own start before the runner is made;
//                     `ready_ms` is from the process's start to ready for the first question, and
//                     `setup_plus_first_ms` adds the first question to it
//   BM_Window*        a real project window offscreen: Escape asks at once, the time runs until
//                     the list shows the answer; `block_ms` is the longest main-thread event
//   BM_JediDirectAsTheWindowAsks  the same questions as BM_WindowWarm put to the python3 child
//   BM_RunnerAsTheWindowAsks      and to this process's embedded interpreter
//   BM_Typing*        typing on while the list is shown, ten keys a second
//   BM_FirstList*     a fresh window, typing "os.path.is" at ten keys a second with the default
//                     pause as it appears or after a second of reading: first key to the list,
//                     the window's first paint, and the memory of the program and its children
//                     before the first key and at the first paint, before the interpreter
//                     starts (the difference is the interpreter's share)
#include "app/BuiltIns.h"
#include "bench/completion/CompletionBenchSupport.h"
#include "bench/console/StepTiming.h"
#include "debug/interpreter/KVPythonInterpreterRunner.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "editor/completion/LXCompletionTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "model/tabs/KVTabModel.h"
#include "platform/SettingsStore.h"
#include "workspace/completion/KVCompletionProvider.h"
#include "workspace/window/KVMainWindowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace completionbench;

// The resident memory of this process and every process below it, in megabytes.
double residentMegabytesWithChildren() {
    const auto rssOf = [](const QString& pid) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0.0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        return 0.0;
    };
    QMap<QString, QString> parents;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, QString::fromLatin1(fields.at(1)));
    }
    double total = 0;
    QStringList pending{QString::number(QCoreApplication::applicationPid())};
    while (!pending.isEmpty()) {
        const QString pid = pending.takeFirst();
        total += rssOf(pid);
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == pid)
                pending.append(it.key());
    }
    return total;
}

// Times every event the main thread handles from the top of the loop; the longest is the
// longest the user's typing could have waited. The longest is also kept by kind: the keys
// themselves (the text view's typing, and the question the list asks), work queued for the
// main thread (an answer coming in and the list made from it) and painting.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    enum Kind { Key, Queued, Paint, Other, Kinds };

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const Kind kind = kindOf(event->type());
        const Clock::time_point start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = msSince(start);
        if (event->type() == QEvent::Expose && !m_firstExposureEnd) {
            if (auto* window = qobject_cast<QWindow*>(receiver); window && window->isExposed()) {
                m_firstExposureEnd = Clock::now();
                // The interpreter starts after this exposure: what the program holds without it.
                m_residentAtFirstExposure = residentMegabytesWithChildren();
            }
        }
        m_longest = std::max(m_longest, ms);
        m_longestOfKind[kind] = std::max(m_longestOfKind[kind], ms);
        return handled;
    }
    void resetLongest() {
        m_longest = 0;
        std::fill(std::begin(m_longestOfKind), std::end(m_longestOfKind), 0.0);
    }
    double longest() const { return m_longest; }
    // When the first window's first exposure, and with it its first paint, was handled.
    std::optional<Clock::time_point> firstExposureEnd() const { return m_firstExposureEnd; }
    double residentAtFirstExposure() const { return m_residentAtFirstExposure; }
    double longestOfKind(Kind kind) const { return m_longestOfKind[kind]; }

private:
    static Kind kindOf(QEvent::Type type) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return Key;
        case QEvent::MetaCall:
        case QEvent::Timer:
            return Queued;
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            return Paint;
        default:
            return Other;
        }
    }

    int m_depth = 0;
    double m_longest = 0;
    double m_longestOfKind[Kinds] = {};
    std::optional<Clock::time_point> m_firstExposureEnd;
    double m_residentAtFirstExposure = 0;
};

TimingApplication* timingApp() {
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

void reportLongestByKind(benchmark::State& state, const double (&longestOfKind)[TimingApplication::Kinds]) {
    state.counters["key_block_ms"] = longestOfKind[TimingApplication::Key];
    state.counters["queued_block_ms"] = longestOfKind[TimingApplication::Queued];
    state.counters["paint_block_ms"] = longestOfKind[TimingApplication::Paint];
    state.counters["other_block_ms"] = longestOfKind[TimingApplication::Other];
}

int askRunner(KVPythonInterpreterRunner& runner, const Question& q) {
    const quint64 end = quint64(q.source.size());
    const quint64 lineStart = quint64(q.source.lastIndexOf(QLatin1Char('\n')) + 1);
    return int(runner
                   .completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
                       q.source, q.line, q.column, q.path, lineStart, end, end)
                   .toList()
                   .size());
}

// The child's side of BM_RunnerCold: the runner made and its imports done, then its preload, as
// the window has them; ready with the two times, then one answer per question.
int serveRunner() {
    NamingDelegate delegate;
    const Clock::time_point made = Clock::now();
    auto runner = std::make_unique<KVPythonInterpreterRunner>(&delegate, QStringList{QStringLiteral("(Pdb)")},
                                                              QStringLiteral("COMPLETION"),
                                                              KVPythonInterpreterRunner::Start::ImportsOnly);
    runner->thread()->performSync([] {}); // behind the start and the imports
    const double setup = msSince(made);
    const Clock::time_point preloading = Clock::now();
    runner->initializeCompletions();
    runner->thread()->performSync([] {});
    const double preload = msSince(preloading);
    std::cout << "ready " << setup << ' ' << preload << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QJsonObject q = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const Question question{q.value("source").toString(), quint64(q.value("line").toInteger()),
                                quint64(q.value("column").toInteger()), q.value("path").toString()};
        QJsonArray names;
        const quint64 end = quint64(question.source.size());
        const quint64 lineStart = quint64(question.source.lastIndexOf(QLatin1Char('\n')) + 1);
        for (const QVariant& name :
             runner
                 ->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
                     question.source, question.line, question.column, question.path, lineStart, end, end)
                 .toList())
            names.append(name.toString());
        std::cout << QJsonDocument(names).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    }
    return 0;
}

// ---- Question sets ------------------------------------------------------------------------------

Question benchQuestion(int which) {
    if (which == 0)
        return questionAtEnd(osPathSource(), scratchFolder() + QStringLiteral("/ospath.py"));
    return questionAtEnd(longClassSource(), scratchFolder() + QStringLiteral("/inventory.py"));
}

void labelQuestion(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "os.path." : "self. in a 2,000-line class");
}

void BM_RunnerWarm(benchmark::State& state) {
    KVPythonInterpreterRunner& runner = sharedRunner();
    const Question question = benchQuestion(int(state.range(0)));
    int names = askRunner(runner, question); // warms jedi's caches for this file
    for (auto _ : state)
        names = askRunner(runner, question);
    state.counters["names"] = names;
    labelQuestion(state);
}
BENCHMARK(BM_RunnerWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JediDirectWarm(benchmark::State& state) {
    static std::unique_ptr<ServerChild> child = startJediChild();
    if (!child->ok()) {
        state.SkipWithError("the python3 child did not start");
        return;
    }
    const Question question = benchQuestion(int(state.range(0)));
    double elapsed = 0;
    int names = child->ask(question, &elapsed);
    for (auto _ : state) {
        names = child->ask(question, &elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["names"] = names;
    labelQuestion(state);
}
BENCHMARK(BM_JediDirectWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void coldRun(benchmark::State& state, std::unique_ptr<ServerChild> (*start)()) {
    const Question question = benchQuestion(int(state.range(0)));
    double ready = 0;
    double setup = 0;
    double preload = 0;
    double first = 0;
    int names = 0;
    for (auto _ : state) {
        std::unique_ptr<ServerChild> child = start();
        if (!child->ok()) {
            state.SkipWithError("the child did not start");
            return;
        }
        double elapsed = 0;
        names = child->ask(question, &elapsed);
        state.SetIterationTime(elapsed / 1000);
        ready += child->readyMs();
        // The runner says what its set-up and preload took; python3's set-up is its start.
        const QList<double>& figures = child->readyFigures();
        setup += figures.size() == 2 ? figures.at(0) : child->readyMs();
        preload += figures.size() == 2 ? figures.at(1) : 0.0;
        first += elapsed;
    }
    const double n = double(state.iterations());
    state.counters["setup_ms"] = setup / n;
    if (preload > 0) {
        state.counters["preload_ms"] = preload / n;
        state.counters["program_start_ms"] = (ready - setup - preload) / n;
    }
    state.counters["ready_ms"] = ready / n;
    state.counters["setup_plus_first_ms"] = (ready + first) / n;
    state.counters["names"] = names;
    labelQuestion(state);
}

void BM_RunnerCold(benchmark::State& state) {
    coldRun(state, startRunnerChild);
}
BENCHMARK(BM_RunnerCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_JediDirectCold(benchmark::State& state) {
    coldRun(state, startJediChild);
}
BENCHMARK(BM_JediDirectCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- The project window -------------------------------------------------------------------------

// A saved project with one source file, opened in a shown window with that file's tab.
class ProjectWindow {
public:
    ProjectWindow(const QString& fileName, const QString& text) {
        const QString project = m_dir.filePath(QStringLiteral("Demo"));
        QDir().mkpath(project + QStringLiteral("/source"));
        m_path = project + QStringLiteral("/source/") + fileName;
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
        file.close();
        m_document = std::make_unique<KVDocument>();
        m_document->setSourceDirName(QStringLiteral("source"));
        m_document->selectedTarget()->scheme()->runAction()->setPythonExePath(
            QStringLiteral("/usr/bin/python3"));
        m_document->moveToPath(project + QStringLiteral("/Demo.korvane"));
        m_window = new KVMainWindowController;
        m_document->addWindowController(m_window);
        m_window->showWindow();
        platform::Error error;
        m_window->addTabWithContentsOfURLString(m_path, KVTabModelTypeSourceCodeFile, &error);
        m_window->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window->window()))
            qWarning("the project window did not become active");
        textView()->setFocus();
        textView()->setSelectedRange({std::uint64_t(text.size()), 0});
        QCoreApplication::processEvents();
    }
    ~ProjectWindow() {
        m_document->close();
        QCoreApplication::processEvents();
    }

    LXCompletionTextView* textView() const {
        LXViewController* editor = m_window->selectedSourceViewController();
        return editor ? qobject_cast<LXCompletionTextView*>(editor->textView()) : nullptr;
    }
    KVMainWindowController* window() const { return m_window; }

    // Whether the list is shown with `row` among its rows.
    bool listShows(const QString& row) const {
        LXCompletionTextView* view = textView();
        QWidget* list = view->listWindow();
        return list && list->isVisible() && !view->listView()->findItems(row, Qt::MatchExactly).isEmpty();
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/korvane-bench-window-XXXXXX")};
    QString m_path;
    std::unique_ptr<KVDocument> m_document;
    KVMainWindowController* m_window = nullptr; // owned by the document
};

struct WindowCase {
    QString fileName;
    QString text;
    QString row; // a row of the list once the answer is shown
};

WindowCase windowCase(int which) {
    if (which == 0)
        return {QStringLiteral("ospath.py"), osPathSource() + QStringLiteral("is"),
                QStringLiteral("isabs(s)")};
    return {QStringLiteral("inventory.py"), longClassSource() + QStringLiteral("fi"),
            QStringLiteral("field_0")};
}

void setSetting(const char* key, const QVariant& value) {
    platform::SettingsStore::instance().setValue(QString::fromLatin1(key), value);
}

// Waits, handling events, until `done` holds; false after a minute. The main thread sleeps
// until each event comes, as the window's own loop does, instead of spinning: a spinning loop
// takes a core from the interpreter's thread, which a loaded machine does not give back.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    QTimer ceiling; // wakes the loop now and then to look at the clock
    ceiling.start(100);
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_WindowWarm(benchmark::State& state) {
    const WindowCase c = windowCase(int(state.range(0)));
    setSetting("LXAutocompletionEnabled", true);
    setSetting("LXAutocompletionFuzzyMatch", true);
    ProjectWindow window(c.fileName, c.text);
    LXCompletionTextView* view = window.textView();
    const auto ask = [&] {
        QTest::keyClick(view, Qt::Key_Escape); // asks at once while the list is closed
        return waitFor([&] { return window.listShows(c.row); });
    };
    if (!ask()) {
        state.SkipWithError("the list never showed the answer");
        return;
    }
    // Each question differs from the one before by a blank at the end of the first line, as
    // questions do while the user types, so none is answered from what the last one left.
    LXViewController* editor = window.window()->selectedSourceViewController();
    QString other = c.text;
    other.insert(other.indexOf(QLatin1Char('\n')), QLatin1Char(' '));
    bool flip = false;
    double longest = 0;
    double longestOfKind[TimingApplication::Kinds] = {};
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_Escape); // closes it
        flip = !flip;
        const QString& text = flip ? other : c.text;
        editor->setSourceString(text, platform::UTF8StringEncoding, true);
        view->setSelectedRange({std::uint64_t(text.size()), 0});
        QCoreApplication::processEvents();
        timingApp()->resetLongest();
        const Clock::time_point start = Clock::now();
        if (!ask()) {
            state.SkipWithError("the list never showed the answer");
            return;
        }
        state.SetIterationTime(msSince(start) / 1000);
        longest = std::max(longest, timingApp()->longest());
        for (int kind = 0; kind < TimingApplication::Kinds; ++kind)
            longestOfKind[kind] =
                std::max(longestOfKind[kind], timingApp()->longestOfKind(TimingApplication::Kind(kind)));
    }
    state.counters["block_ms"] = longest;
    reportLongestByKind(state, longestOfKind);
    state.counters["rows"] = view->listView()->count();
    state.SetLabel(state.range(0) == 0 ? "os.path.is" : "self.fi in a 2,000-line class");
}
BENCHMARK(BM_WindowWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The peer of BM_WindowWarm: jedi called directly by a python3 child with the same questions
// the window puts, each differing from the one before by a blank at the end of the first line.
void BM_JediDirectAsTheWindowAsks(benchmark::State& state) {
    static std::unique_ptr<ServerChild> child = startJediChild();
    if (!child->ok()) {
        state.SkipWithError("the python3 child did not start");
        return;
    }
    const WindowCase c = windowCase(int(state.range(0)));
    const QString path = scratchFolder() + QLatin1Char('/') + c.fileName;
    QString other = c.text;
    other.insert(other.indexOf(QLatin1Char('\n')), QLatin1Char(' '));
    double elapsed = 0;
    int names = child->ask(questionAtEnd(c.text, path), &elapsed);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        names = child->ask(questionAtEnd(flip ? other : c.text, path), &elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["names"] = names;
    state.SetLabel(state.range(0) == 0 ? "os.path.is" : "self.fi in a 2,000-line class");
}
BENCHMARK(BM_JediDirectAsTheWindowAsks)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

// The embedded interpreter asked the same changing questions as BM_JediDirectAsTheWindowAsks,
// on this process's runner: the window's time less this is the window's own part.
void BM_RunnerAsTheWindowAsks(benchmark::State& state) {
    KVPythonInterpreterRunner& runner = sharedRunner();
    const WindowCase c = windowCase(int(state.range(0)));
    const QString path = scratchFolder() + QLatin1Char('/') + c.fileName;
    QString other = c.text;
    other.insert(other.indexOf(QLatin1Char('\n')), QLatin1Char(' '));
    int names = askRunner(runner, questionAtEnd(c.text, path));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        names = askRunner(runner, questionAtEnd(flip ? other : c.text, path));
    }
    state.counters["names"] = names;
    state.SetLabel(state.range(0) == 0 ? "os.path.is" : "self.fi in a 2,000-line class");
}
BENCHMARK(BM_RunnerAsTheWindowAsks)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Typing "eld_1" after "self.fi" while the list is shown, at ten keys a second; the time runs
// from the last key to the list showing its answer.
void BM_TypingWithTheListShown(benchmark::State& state) {
    setSetting("LXAutocompletionEnabled", true);
    setSetting("LXAutocompletionFuzzyMatch", true);
    const QString start = longClassSource() + QStringLiteral("fi");
    ProjectWindow window(QStringLiteral("inventory.py"), start);
    LXCompletionTextView* view = window.textView();
    double longest = 0;
    double longestOfKind[TimingApplication::Kinds] = {};
    double lastKey = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.window()->selectedSourceViewController()->setSourceString(start, platform::UTF8StringEncoding,
                                                                         true);
        view->setSelectedRange({std::uint64_t(start.size()), 0});
        QTest::keyClick(view, Qt::Key_Escape);
        if (!waitFor([&] { return window.listShows(QStringLiteral("field_0")); })) {
            state.SkipWithError("the list never showed");
            return;
        }
        state.ResumeTiming();
        timingApp()->resetLongest();
        Clock::time_point last;
        for (const char key : std::string("eld_1")) {
            if (key != 'e')
                QTest::qWait(100);
            last = Clock::now();
            QTest::keyClick(view, key);
        }
        // The answer for "field_1": field_0 no longer matches.
        if (!waitFor([&] {
                return window.listShows(QStringLiteral("field_1")) &&
                       !window.listShows(QStringLiteral("field_0"));
            })) {
            state.SkipWithError("the list never showed the last answer");
            return;
        }
        lastKey += msSince(last);
        longest = std::max(longest, timingApp()->longest());
        for (int kind = 0; kind < TimingApplication::Kinds; ++kind)
            longestOfKind[kind] =
                std::max(longestOfKind[kind], timingApp()->longestOfKind(TimingApplication::Kind(kind)));
        QTest::keyClick(view, Qt::Key_Escape);
    }
    state.counters["block_ms"] = longest;
    reportLongestByKind(state, longestOfKind);
    state.counters["last_key_to_list_ms"] = lastKey / double(state.iterations());
}
BENCHMARK(BM_TypingWithTheListShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The child's side of BM_FirstListAfterOpening: opens the window, waits `readingMs`, types
// "os.path.is" at ten keys a second with the default pause, and prints the time from the first
// key to the list, the time from making the window to the end of its first exposure (its first
// paint), the memory of the program and its children before the first key and at the first
// paint, and the time from the end of the pause after the last key to the list.
int firstList(int readingMs) {
    setSetting("LXAutocompletionEnabled", true);
    setSetting("LXAutocompletionFuzzyMatch", true);
    setSetting("LXAutocompletionDelay", 0.5);
    const Clock::time_point opening = Clock::now();
    ProjectWindow window(QStringLiteral("ospath.py"), QStringLiteral("import os\n"));
    const double firstPaint =
        waitFor([] { return timingApp()->firstExposureEnd().has_value(); })
            ? std::chrono::duration<double, std::milli>(*timingApp()->firstExposureEnd() - opening).count()
            : -1.0;
    LXCompletionTextView* view = window.textView();
    if (readingMs > 0)
        QTest::qWait(readingMs);
    const double idle = residentMegabytesWithChildren();
    const Clock::time_point first = Clock::now();
    Clock::time_point last;
    for (const char key : std::string("os.path.is")) {
        last = Clock::now();
        QTest::keyClick(view, key);
        QTest::qWait(100);
    }
    const bool shown = waitFor([&] { return window.listShows(QStringLiteral("isabs(s)")); });
    // The list cannot come before the pause after the last key has passed.
    const double afterPause = msSince(last) - 500;
    std::cout << (shown ? msSince(first) : -1.0) << ' ' << firstPaint << ' ' << idle << ' '
              << timingApp()->residentAtFirstExposure() << ' ' << afterPause << std::endl;
    return 0;
}

void BM_FirstListAfterOpening(benchmark::State& state) {
    double idle = 0;
    double beforeInterpreter = 0;
    double afterPause = 0;
    double firstPaint = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-list"), QString::number(state.range(0))});
        if (!child.waitForFinished(120000)) {
            state.SkipWithError("the child did not finish");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 5 || figures.first().toDouble() < 0) {
            state.SkipWithError("the list never showed");
            return;
        }
        state.SetIterationTime(figures.first().toDouble() / 1000);
        firstPaint += figures.at(1).toDouble();
        idle += figures.at(2).toDouble();
        beforeInterpreter += figures.at(3).toDouble();
        afterPause += figures.at(4).toDouble();
    }
    state.counters["first_paint_ms"] = firstPaint / double(state.iterations());
    state.counters["idle_rss_mb"] = idle / double(state.iterations());
    state.counters["after_pause_ms"] = afterPause / double(state.iterations());
    // The interpreter, jedi and what the first question needs loaded; the window's own growth
    // between its first paint and the first key is part of it.
    state.counters["interpreter_rss_mb"] = (idle - beforeInterpreter) / double(state.iterations());
    state.SetLabel(state.range(0) ? "typed after a second of reading" : "typed as the window appears");
}
BENCHMARK(BM_FirstListAfterOpening)
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home, shared with the children this program starts, so nothing reads or writes
    // the user's settings.
    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("KORVANE_BENCH_HOME")) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX"));
        const QString root = home->path();
        for (const auto& [name, sub] :
             {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
              std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CACHE_HOME", "/.cache"},
              std::pair{"XDG_RUNTIME_DIR", "/runtime"}}) {
            QDir().mkpath(root + QString::fromLatin1(sub));
            qputenv(name, QFile::encodeName(root + QString::fromLatin1(sub)));
        }
        ::chmod(QFile::encodeName(root + QStringLiteral("/runtime")).constData(), 0700);
        qputenv("KORVANE_BENCH_HOME", QFile::encodeName(root));
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TimingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    registerBuiltIns();
    if (argc > 1 && std::string(argv[1]) == "--serve-runner")
        return serveRunner();
    if (argc > 2 && std::string(argv[1]) == "--first-list")
        return firstList(std::stoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
