// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What a person meets in the console and the REPL with a real /usr/bin/python3 child: output
// while the script runs, answering input(), Interrupt, a prompt whenever the debugger waits,
// and a run that ends with its script.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/views/KVReplViewController.h"
#include "platform/Presenter.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane::testing;

namespace {

class ConsoleRoads : public DebugWindowFixture {};

const QByteArray kAskScript = "name = input('Your name? ')\n"
                              "print('got[' + name + ']')\n";

} // namespace

TEST_F(ConsoleRoads, APlainRunShowsOutputWhileItRunsAndStopKeepsIt) {
    // The script would print "B" only if it were let go on; Stop must end it first.
    writeSource("main.py", "import time\nprint('A', flush=True)\ntime.sleep(1000)\nprint('B')\n");
    openProject();
    m_window->runCoordinator()->run();
    // "A" shows while the script still sleeps.
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("A"), kWait);
    EXPECT_TRUE(m_window->canStop());
    EXPECT_FALSE(consoleText().contains("B"));
    EXPECT_FALSE(consoleText().contains("(Pdb)")); // no debugger prompt in a plain run
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Stopped."));
    EXPECT_TRUE(consoleText().contains("A"));
    EXPECT_FALSE(consoleText().contains("B"));
}

TEST_F(ConsoleRoads, LinesPrintedOneByOneKeepTheirLineEndsRepeatsAndBlankLines) {
    // The child pauses after each line, so that each comes as its own piece of output.
    writeSource("main.py",
                "import time\n"
                "for line in ['tick 0', 'tick 1', 'tick 2', 'same', 'same', 'same', '', '', 'end']:\n"
                "    print(line, flush=True)\n"
                "    time.sleep(0.2)\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(consoleText(), "tick 0\ntick 1\ntick 2\nsame\nsame\nsame\n\n\nend\nExit status: 0");
}

TEST_F(ConsoleRoads, InputIsAnsweredInAPlainRunAndADebugRun) {
    writeSource("main.py", kAskScript);
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        if (!m_window)
            openProject();
        m_document->setBreakpointsEnabled(debug);
        m_window->runCoordinator()->run();
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("Your name? "), kWait);
        EXPECT_FALSE(m_window->runCoordinator()->canStep()); // the program asks, not the debugger
        // The script runs (it waits for its input), and the status says so.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Running…"), kWait);
        typeLine(console()->textView(), QStringLiteral("Bob  (Pdb) x"));
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
        EXPECT_TRUE(consoleText().contains("Your name? Bob  (Pdb) x\ngot[Bob  (Pdb) x]"))
            << qPrintable(consoleText());
        EXPECT_EQ(m_window->statusText(), QStringLiteral("Finished Running.")) << qPrintable(consoleText());
    }
}

TEST_F(ConsoleRoads, EveryDebuggerStopEndsAtAPromptThatTakesACommand) {
    KVUserDefaults::instance().setDebugLocalVariablesVisible(false);
    writeSource("main.py", "import json, textwrap\n"
                           "x = 1\n"
                           "y = textwrap.dedent('  a')\n"
                           "json.loads('{')\n");
    addBreakpoint(2);
    openProject();
    m_window->runCoordinator()->run();
    // With the variables pane hidden, a stop still ends at the prompt.
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 2u && debuggerWaits(), kWait);
    m_window->runCoordinator()->next();
    EXPECT_FALSE(m_window->runCoordinator()->canStep()); // refused until the debugger waits again
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && debuggerWaits(), kWait);
    // The step shows as if typed, and the next prompt starts a line of its own.
    EXPECT_TRUE(consoleText().endsWith("(Pdb) n\n(Pdb) ")) << qPrintable(consoleText());

    // A step into a library file: the prompt shows and takes a command.
    m_window->runCoordinator()->step();
    QTRY_VERIFY_WITH_TIMEOUT(debuggerWaits() && m_window->statusText() == QStringLiteral("Paused…"), kWait);
    const std::optional<QVariantList> frames = m_window->stackTraceViewController()->debugInfo();
    ASSERT_TRUE(frames && !frames->isEmpty());
    EXPECT_TRUE(frames->first().toMap().value("absPath").toString().endsWith("textwrap.py"));
    typeLine(console()->textView(), QStringLiteral("p 6 * 7"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("42\n(Pdb) ") && debuggerWaits(), kWait);

    // A post-mortem inside the standard library shows the project's frame that called it.
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(
        m_window->statusText() == QStringLiteral("Post Mortem Debugging…") && debuggerWaits(), kWait);
    EXPECT_EQ(markedLine(), 4u);
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

TEST_F(ConsoleRoads, InterruptStopsADebuggedScriptAtThePrompt) {
    writeSource("main.py", "print('looping', flush=True)\nwhile True:\n    pass\n");
    m_document->setBreakpointsEnabled(true);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("looping") && m_window->canInterrupt(), kWait);
    platform::ScopedRecordingPresenter presenter;
    m_window->runCoordinator()->next(); // a step pressed while the script runs is refused
    EXPECT_EQ(presenter->beeps, 1);
    m_window->interrupt();
    QTRY_VERIFY_WITH_TIMEOUT(debuggerWaits() && (markedLine() == 2u || markedLine() == 3u), kWait);
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

TEST_F(ConsoleRoads, ADebuggerRunEndsWithItsScriptAndItsExitStatus) {
    writeSource("main.py", "import sys\nprint('bye')\nsys.exit(3)\n");
    m_document->setBreakpointsEnabled(true);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Failed."), kWait);
    EXPECT_TRUE(consoleText().contains("bye")) << qPrintable(consoleText());
    EXPECT_TRUE(consoleText().contains("Exit status: 3")) << qPrintable(consoleText());
    EXPECT_FALSE(consoleText().contains("(Pdb)")) << qPrintable(consoleText());
    EXPECT_TRUE(isIdle());
}

TEST_F(ConsoleRoads, TheReplAnswersInputAndInterrupt) {
    openProject(false);
    m_window->newREPLTab();
    auto* repl = qobject_cast<KVReplViewController*>(m_window->selectedTabModel()->representedObject());
    ASSERT_NE(repl, nullptr);
    const auto text = [repl] { return repl->textView()->toPlainText(); };
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith(">>> "), kWait);

    typeLine(repl->textView(), QStringLiteral("name = input('Name: ')"));
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("Name: "), kWait);
    typeLine(repl->textView(), QStringLiteral("Ann 'x'"));
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith(">>> "), kWait);
    typeLine(repl->textView(), QStringLiteral("print('<' + name + '>')"));
    QTRY_VERIFY_WITH_TIMEOUT(text().contains("<Ann 'x'>\n>>> "), kWait);

    // Interrupt ends a command that never ends, and the interpreter takes the next one.
    typeLine(repl->textView(), QStringLiteral("exec(\"print('go')\\nwhile True: pass\")"));
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("go\n"), kWait);
    EXPECT_TRUE(m_window->canInterrupt());
    m_window->interrupt();
    QTRY_VERIFY_WITH_TIMEOUT(text().contains("KeyboardInterrupt") && text().endsWith(">>> "), kWait);
    typeLine(repl->textView(), QStringLiteral("print(6 * 7)"));
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("42\n>>> "), kWait);
}

TEST_F(ConsoleRoads, TheVariablesButtonFollowsTheSettingAndTheListSortsByName) {
    openProject(false);
    const bool before = KVUserDefaults::instance().debugLocalVariablesVisible();
    console()->variablesButton()->click();
    EXPECT_EQ(KVUserDefaults::instance().debugLocalVariablesVisible(), !before);
    console()->variablesButton()->click();
    EXPECT_EQ(KVUserDefaults::instance().debugLocalVariablesVisible(), before);

    console()->displayDebugInfo({{{"name", "b"}, {"value", "2"}}, {{"name", "a"}, {"value", "1"}}});
    const auto names = [this] {
        QStringList out;
        for (const QVariantMap& row : *console()->debugInfo())
            out << row.value("name").toString();
        return out;
    };
    Q_EMIT console()->varsOutlineView()->header()->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    Q_EMIT console()->varsOutlineView()->header()->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"b", "a"}));
    // The order chosen holds for the next stop's variables.
    console()->displayDebugInfo({{{"name", "c"}, {"value", "3"}}, {{"name", "d"}, {"value", "4"}}});
    EXPECT_EQ(names(), (QStringList{"d", "c"}));
}

TEST_F(ConsoleRoads, AProgramThatPrintsWithoutEndKeepsTheConsoleBoundedAndStopAnswers) {
    const qint64 limit = KVUserDefaults::instance().consoleScrollbackLines();
    EXPECT_EQ(limit, 100000); // the default
    KVUserDefaults::instance().setConsoleScrollbackLines(1000);
    const auto restore =
        qScopeGuard([limit] { KVUserDefaults::instance().setConsoleScrollbackLines(limit); });
    writeSource("main.py", "i = 0\nwhile True:\n    print('line', i)\n    i += 1\n");
    openProject();
    m_window->runCoordinator()->run();
    // Far more lines have been printed than the console keeps; the oldest have gone. The
    // script prints quickly, so the number reached is read, not waited for exactly.
    const auto firstNumber = [this] {
        const QString text = consoleText();
        return text.startsWith("line ") ? text.mid(5, text.indexOf('\n') - 5).toLongLong() : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(firstNumber() > 3000, kWait);
    EXPECT_LE(console()->textView()->document()->blockCount(), 1000);
    EXPECT_FALSE(consoleText().contains("line 10\n"));
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Stopped."));
}

TEST_F(ConsoleRoads, ARunEndedByASignalSaysWhichAfterItsNumber) {
    struct Case {
        const char* code;
        const char* line;
    };
    const Case cases[] = {
        {"import os, resource\nprint('start')\nresource.setrlimit(resource.RLIMIT_CORE, (0, "
         "0))\nos.kill(os.getpid(), 11)\n",
         "Exit status: -11 (Segmentation fault)"},
        {"import os, signal\nprint('start')\nsignal.signal(signal.SIGINT, "
         "signal.SIG_DFL)\nos.kill(os.getpid(), 2)\n",
         "Exit status: -2 (Interrupt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeSource("main.py", c.code);
        if (!m_window)
            openProject();
        m_window->runCoordinator()->run();
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
        // Right after the output, as the line of a run that ends by itself.
        EXPECT_EQ(consoleText(), "start\n" + QString::fromLatin1(c.line));
        EXPECT_EQ(m_window->statusText(), QStringLiteral("Failed."));
    }
}

TEST_F(ConsoleRoads, OutputWithoutALineEndShowsAsItComesInRowsAndStopAnswers) {
    // 50 MB without a line end, then a mark; then the script waits for its input.
    writeSource("main.py", "import sys\n"
                           "for _ in range(50):\n"
                           "    sys.stdout.write('x' * 1_000_000)\n"
                           "sys.stdout.write('END')\n"
                           "sys.stdout.flush()\n"
                           "sys.stdin.read()\n");
    openProject();
    m_window->runCoordinator()->run();
    const auto document = [this] { return console()->textView()->document(); };
    QTRY_VERIFY_WITH_TIMEOUT(document()->characterCount() > 1, kWait);
    // The main thread takes other work while the output streams in: a job posted now runs
    // before the output has all been shown.
    const auto lastRow = [&document] { return document()->lastBlock().text(); };
    bool ran = false;
    platform::runOnMainQueue([&ran] { ran = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ran, kWait);
    EXPECT_FALSE(lastRow().endsWith("END"));
    // A bound that only catches a hang: 50 MB through the console on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(lastRow().endsWith("END"), 4 * kWait);
    // All of it is kept, in rows no longer than the console shows one.
    qsizetype characters = 0;
    int longest = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        characters += block.length() - 1;
        longest = std::max(longest, block.length() - 1);
    }
    EXPECT_EQ(characters, 50'000'003);
    EXPECT_LE(longest, KVShellViewController::longestRow);
    // Copying a stretch across rows gives the text without line ends of its own.
    QTextCursor cursor(document());
    cursor.setPosition(990);
    cursor.setPosition(1011, QTextCursor::KeepAnchor); // 20 characters and a row's end
    console()->textView()->setTextCursor(cursor);
    console()->textView()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString(20, QLatin1Char('x')));

    m_window->runCoordinator()->stop();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Stopped."), kWait);
    EXPECT_TRUE(isIdle());
}

TEST_F(ConsoleRoads, StopAnswersWhileOutputWithoutALineEndStreams) {
    writeSource("main.py", "import sys\nwhile True:\n    sys.stdout.write('y' * 65536)\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(console()->textView()->document()->characterCount() > 1'000'000, kWait);
    m_window->runCoordinator()->stop();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Stopped."), kWait);
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(
        consoleText().startsWith(QString(KVShellViewController::longestRow, QLatin1Char('y')) + "\n"));
}

TEST_F(ConsoleRoads, OutputWhileTheUserTypesAnInputLineLeavesTheTypedLineWhole) {
    // Another thread of the script prints once the test has typed half a line.
    const QString flag = m_dir.filePath(QStringLiteral("go"));
    writeSource("main.py", "import os, threading, time\n"
                           "def chatter():\n"
                           "    while not os.path.exists(" +
                               QByteArray("'") + flag.toUtf8() +
                               "'):\n"
                               "        time.sleep(0.01)\n"
                               "    for i in range(3):\n"
                               "        print('tick', i, flush=True)\n"
                               "threading.Thread(target=chatter, daemon=True).start()\n"
                               "print('got[' + input('type: ') + ']')\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("type: "), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Running…"), kWait);
    LXTextView* view = console()->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("hello wor"));
    // The caret stands inside what was typed when the output comes.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Left);
    QFile go(flag);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("tick 2\n"), kWait);
    // The typed line is whole after the output, and typing goes on where the caret was.
    EXPECT_TRUE(consoleText().endsWith("tick 2\nhello wor")) << qPrintable(consoleText());
    QTest::keyClicks(view, QStringLiteral("big "));
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, QStringLiteral("ld"));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(consoleText(),
              "type: tick 0\ntick 1\ntick 2\nhello big world\ngot[hello big world]\nExit status: 0");
}

// The exit-status line is the transcript's last line, on a line of its own, whatever the
// script's output ended with; before, a run that printed nothing began with a blank line, and
// after output without a line end the caret waited on an empty line below the status.
TEST_F(ConsoleRoads, TheExitStatusLineEndsTheTranscriptOnALineOfItsOwn) {
    struct Case {
        const char* script;
        bool stop; // ended by Stop once its output shows
        const char* transcript;
    };
    const Case cases[] = {
        {"import sys\nsys.stdout.write('no line end')\n", false, "no line end\nExit status: 0"},
        {"x = 1\n", false, "Exit status: 0"},
        {"print('done')\n", false, "done\nExit status: 0"},
        {"import sys, time\nsys.stdout.write('working... ')\nsys.stdout.flush()\ntime.sleep(1000)\n", true,
         "working... \nExit status: -9 (Killed)"},
        {"raise SystemExit(4)\n", false, "Exit status: 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeSource("main.py", c.script);
        if (!m_window)
            openProject();
        m_window->runCoordinator()->run();
        if (c.stop) {
            QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("working"), kWait);
            m_window->runCoordinator()->stop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("Exit status"), kWait);
        EXPECT_EQ(consoleText(), QString::fromUtf8(c.transcript));
    }
}
