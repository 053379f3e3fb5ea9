// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Running and debugging a real /usr/bin/python3 child from a project window: stops at
// breakpoints with their stack and variables, tracebacks of a plain run, Stop, repeated
// commands and outer frames.
#include "tests/harness/MainQueueTurns.h"
#include "tests/workspace/windowdebug/DebugWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "platform/Presenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <csignal>

using namespace korvane::testing;

namespace {

class RunAndDebug : public DebugWindowFixture {};

const QByteArray kAddScript = "def add(a, b):\n"
                              "    c = a + b\n"
                              "    d = c * 2\n"
                              "    e = d + 1\n"
                              "    return e\n"
                              "\n"
                              "total = add(2, 3)\n"
                              "print('total', total)\n";

} // namespace

TEST_F(RunAndDebug, ABreakpointStopShowsTheLineStackAndVariablesAndQuitFinishes) {
    writeSource("main.py", kAddScript);
    addBreakpoint(2);
    openProject();
    QSignalSpy statuses(m_window, &KVMainWindowController::statusTextChanged);

    m_window->runCoordinator()->run();
    EXPECT_FALSE(m_window->runCoordinator()->canRun());
    EXPECT_TRUE(m_window->canStop());
    EXPECT_TRUE(m_window->busy());

    // The debugger's stop before the first line is passed with "c"; the breakpoint is shown.
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    EXPECT_TRUE(m_window->runCoordinator()->hasHitInitialBreakPoint());
    EXPECT_EQ(markedLine(), 2u);
    EXPECT_EQ(m_window->selectedTabModel()->URLString(), QStringLiteral("main.py"));
    EXPECT_EQ(localValue("a"), QStringLiteral("2"));
    EXPECT_EQ(localValue("b"), QStringLiteral("3"));
    EXPECT_FALSE(localValue("__name__")); // double-underscore names are left out
    EXPECT_TRUE(consoleText().endsWith(QStringLiteral("(Pdb) "))) << qPrintable(consoleText());

    const std::optional<QVariantList>& frames = m_window->stackTraceViewController()->debugInfo();
    ASSERT_TRUE(frames.has_value());
    ASSERT_GE(frames->size(), 2);
    const QVariantMap innermost = frames->first().toMap();
    EXPECT_EQ(innermost.value("funcName").toString(), QStringLiteral("add()"));
    EXPECT_EQ(innermost.value("lineNum").toString(), QStringLiteral("2"));
    EXPECT_EQ(innermost.value("absPath").toString(), sourceDir() + QStringLiteral("main.py"));
    EXPECT_EQ(frames->at(1).toMap().value("funcName").toString(), QStringLiteral("<module>()"));

    // Continue runs to the script's end, and the run ends there instead of starting again.
    m_window->runCoordinator()->contine();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("total 11")));
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(consoleText().contains(QStringLiteral("Exit status: 0")));
    EXPECT_FALSE(m_window->stackTraceViewController()->debugInfo().has_value());
    EXPECT_FALSE(console()->debugInfo().has_value());
    EXPECT_EQ(markedLine(), 0u);

    QStringList seen;
    for (const QList<QVariant>& change : statuses)
        seen << change.first().toString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Paused…")));
    EXPECT_EQ(seen.last(), QStringLiteral("Finished Running."));
}

TEST_F(RunAndDebug, APlainRunEndingInATracebackShowsItsLineAndFails) {
    writeSource("main.py", "print('before')\n"
                           "def boom():\n"
                           "    raise ValueError('bad')\n"
                           "boom()\n");
    openProject();
    ASSERT_FALSE(m_document->breakpointsEnabled());
    QSignalSpy statuses(m_window, &KVMainWindowController::statusTextChanged);

    m_window->runCoordinator()->run();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Failed."), kWait);
    EXPECT_TRUE(isIdle());
    // The last File clause's line stays marked after the failure.
    EXPECT_EQ(markedLine(), 3u);
    QStringList seen;
    for (const QList<QVariant>& change : statuses)
        seen << change.first().toString();
    // Nothing paused: the status goes from running to the failure.
    EXPECT_EQ(seen.mid(seen.size() - 2),
              (QStringList{QStringLiteral("Running…"), QStringLiteral("Failed.")}));
    EXPECT_FALSE(seen.contains(QStringLiteral("Paused…")));
    // The program's output and its traceback are printed, and the exit status after them.
    EXPECT_TRUE(consoleText().contains(QStringLiteral("before"))) << qPrintable(consoleText());
    EXPECT_TRUE(consoleText().contains(QStringLiteral("ValueError: bad"))) << qPrintable(consoleText());
    EXPECT_TRUE(consoleText().contains(QStringLiteral("Exit status: 1"))) << qPrintable(consoleText());
    EXPECT_FALSE(m_window->stackTraceViewController()->debugInfo().has_value());
}

// A plain run failing inside a library (or in code of no file) is shown at the project's last
// line in the traceback, as the debugger's post-mortem shows it; before, no line was marked.
TEST_F(RunAndDebug, APlainRunFailingInALibraryShowsTheProjectsLastLine) {
    struct Case {
        const char* script;
        quint64 line;
    };
    const Case cases[] = {
        {"import json\ndef load(t):\n    return json.loads(t)\nload('{')\n", 3},
        {"x = 1\nexec('1 / 0')\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeSource("main.py", c.script);
        if (!m_window)
            openProject();
        m_window->runCoordinator()->run();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Failed."), kWait);
        EXPECT_EQ(markedLine(), c.line);
    }
}

TEST_F(RunAndDebug, AnUncaughtExceptionUnderTheDebuggerIsAPostMortemStop) {
    writeSource("main.py", "def boom():\n"
                           "    raise ValueError('bad')\n"
                           "boom()\n");
    m_document->setBreakpointsEnabled(true); // under the debugger, without any breakpoint
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->statusText() == QStringLiteral("Post Mortem Debugging…") &&
                                 console()->debugInfo().has_value() &&
                                 m_window->runCoordinator()->currentConsoleStrategy() ==
                                     &m_window->runCoordinator()->strategies().filterConsoleStrategy(),
                             kWait);
    EXPECT_EQ(markedLine(), 2u);
    EXPECT_TRUE(m_window->canStop());
    EXPECT_TRUE(m_window->runCoordinator()->canRun());
    EXPECT_TRUE(consoleText().contains(QStringLiteral("ValueError: bad"))) << qPrintable(consoleText());
    EXPECT_FALSE(consoleText().contains(QStringLiteral("will restart the program")))
        << qPrintable(consoleText());
    // Up moves among the traceback's frames: the run is still a post-mortem one.
    m_window->runCoordinator()->up();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && debuggerWaits() && console()->debugInfo().has_value(),
                             kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Post Mortem Debugging…"));
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

TEST_F(RunAndDebug, StopEndsTheRunAndNothingMoreArrives) {
    writeSource("main.py", kAddScript);
    addBreakpoint(3);
    openProject();

    // Stopped before the child was started: none is.
    m_window->runCoordinator()->run();
    m_window->runCoordinator()->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->runCoordinator()->codeRunner(), nullptr);
    EXPECT_TRUE(isIdle());

    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    const pid_t child =
        dynamic_cast<ZRCoprocessCodeRunner*>(m_window->runCoordinator()->codeRunner())->childPid();
    ASSERT_GT(child, 0);

    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Stopped."));
    EXPECT_EQ(m_window->runCoordinator()->codeRunner(), nullptr);
    EXPECT_EQ(markedLine(), 0u);
    const QString text = consoleText();
    // Once stopped, the runner is detached: nothing more reaches the window, also once its
    // child is gone and anything its runner handed the main queue has had its turn.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(child, 0) != 0, kWait);
    waitPastMainQueueJobsDueWithin(0);
    EXPECT_EQ(consoleText(), text);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Stopped."));

    // Stop without a run does nothing.
    m_window->runCoordinator()->stop();
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Stopped."));

    // Running again while paused stops the paused run first.
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    ZRCoprocessCodeRunner* first =
        dynamic_cast<ZRCoprocessCodeRunner*>(m_window->runCoordinator()->codeRunner());
    ASSERT_NE(first, nullptr);
    const pid_t firstChild = first->childPid();
    m_window->runCoordinator()->run();
    EXPECT_NE(m_window->statusText(), QStringLiteral("Paused…"));
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    EXPECT_EQ(markedLine(), 3u);
    const auto* second = dynamic_cast<ZRCoprocessCodeRunner*>(m_window->runCoordinator()->codeRunner());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->childPid(), firstChild);
    EXPECT_NE(::kill(firstChild, 0), 0); // the first child is gone
    m_window->runCoordinator()->stop();
}

TEST_F(RunAndDebug, StoppingAScriptThatHasPrintedNothingSaysStoppedAndEndsItsChild) {
    writeSource("main.py", "import time\n"
                           "while True:\n"
                           "    time.sleep(0.05)\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(
        m_window->runCoordinator()->codeRunner() &&
            dynamic_cast<ZRCoprocessCodeRunner*>(m_window->runCoordinator()->codeRunner())->childPid() > 0,
        kWait);
    const pid_t child =
        dynamic_cast<ZRCoprocessCodeRunner*>(m_window->runCoordinator()->codeRunner())->childPid();
    // A plain run runs from the start: no "Initializing" while nothing has been printed.
    EXPECT_FALSE(m_window->busy());
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Running…"));

    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Stopped."));
    QTRY_VERIFY_WITH_TIMEOUT(::kill(child, 0) != 0, kWait);
}

TEST_F(RunAndDebug, ABlankCommandRepeatsTheLastOneAndShowsIt) {
    writeSource("main.py", kAddScript);
    addBreakpoint(2);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);

    m_window->runCoordinator()->consoleUserIssuedCommand(console(), QStringLiteral("n"));
    EXPECT_EQ(m_window->runCoordinator()->lastCommand(), QStringLiteral("n"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && isPausedAndGathered(), kWait);
    EXPECT_EQ(localValue("c"), QStringLiteral("5"));

    // The console's Next button does the same.
    m_window->connectConsoleControlBar();
    m_window->connectConsoleControlBar(); // twice is once
    console()->nextButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 4u && isPausedAndGathered(), kWait);

    const QString before = consoleText();
    m_window->runCoordinator()->consoleUserIssuedCommand(console(), QStringLiteral("  "));
    EXPECT_EQ(consoleText(), before + QStringLiteral("n"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 5u && isPausedAndGathered(), kWait);
    EXPECT_EQ(localValue("e"), QStringLiteral("11"));
    EXPECT_EQ(m_window->runCoordinator()->lastCommand(), QStringLiteral("n"));
}

TEST_F(RunAndDebug, TypedCommandsAndTheirAnswersStandOnLinesOfTheirOwn) {
    writeSource("main.py", kAddScript);
    addBreakpoint(2);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    KVShellTextView* text = console()->shellTextView();
    const auto type = [&](const QString& line) {
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(QTextCursor::End);
        text->setTextCursor(cursor);
        QTest::keyClicks(text, line);
        QTest::keyClick(text, Qt::Key_Return);
    };
    type(QStringLiteral("p a + b"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith(QStringLiteral("(Pdb) p a + b\n5\n(Pdb) ")), kWait)
        << qPrintable(consoleText());
    type(QStringLiteral("p nothing"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith(QStringLiteral(
                                 "(Pdb) p nothing\n*** NameError: name 'nothing' is not defined\n(Pdb) ")),
                             kWait)
        << qPrintable(consoleText());
    type(QStringLiteral("n"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && isPausedAndGathered(), kWait);
    EXPECT_TRUE(consoleText().endsWith(QStringLiteral("(Pdb) n\n(Pdb) "))) << qPrintable(consoleText());
    m_window->runCoordinator()->stop();
}

TEST_F(RunAndDebug, AnOuterFrameShowsItsVariablesAndHoldsOffStops) {
    writeSource("main.py", "def inner(x):\n"
                           "    y = x + 1\n"
                           "    return y\n"
                           "def middle(m):\n"
                           "    return inner(m * 10)\n"
                           "def outer(o):\n"
                           "    return middle(o + 1)\n"
                           "outer(4)\n");
    addBreakpoint(2);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    EXPECT_EQ(localValue("x"), QStringLiteral("50"));
    const std::optional<QVariantList> frames = m_window->stackTraceViewController()->debugInfo();
    ASSERT_TRUE(frames && frames->size() >= 3);
    const QVariantMap outerFrame = frames->at(2).toMap();
    ASSERT_EQ(outerFrame.value("funcName").toString(), QStringLiteral("outer()"));

    // The debugger goes up two frames, prints and comes back down, in one command line.
    m_window->runCoordinator()->stackTraceViewControllerDidActivateFileLocationStackFrameIndex(
        m_window->stackTraceViewController(),
        KVFileLocation::fileLocationWithURLStringLineNumber(outerFrame.value("absPath").toString(), 7), 2);
    EXPECT_EQ(m_window->runCoordinator()->stackFrameIndex(), 2u);
    EXPECT_EQ(markedLine(), 7u); // the debugger's line band follows the chosen frame
    EXPECT_FALSE(console()->debugInfo().has_value());
    QTRY_VERIFY_WITH_TIMEOUT(localValue("o").has_value(), kWait);
    EXPECT_EQ(localValue("o"), QStringLiteral("4"));
    EXPECT_FALSE(localValue("x"));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->runCoordinator()->currentConsoleStrategy() ==
                                 &m_window->runCoordinator()->strategies().filterConsoleStrategy(),
                             kWait);

    // Stop reports are ignored while an outer frame is selected.
    const quint64 marked = markedLine();
    m_window->runCoordinator()->consoleStrategyDidBreakInFileLineNumberPostMortem(
        nullptr, sourceDir() + "main.py", 5, false);
    EXPECT_EQ(markedLine(), marked);

    // Next clears the frame choice; the debugger, back in the innermost frame, steps there.
    m_window->runCoordinator()->next();
    EXPECT_EQ(m_window->runCoordinator()->stackFrameIndex(), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && isPausedAndGathered(), kWait);
    EXPECT_EQ(localValue("y"), QStringLiteral("51"));
}

TEST_F(RunAndDebug, LocalVariablesWithOddReprsAreAllShown) {
    // One value whose repr raises must not hide the others, nor leave the console without
    // its prompt.
    writeSource("main.py", "class Half:\n"
                           "    def __repr__(self):\n"
                           "        return 'Half(%d)' % self.n\n"
                           "class Lines:\n"
                           "    def __repr__(self):\n"
                           "        return 'two\\nlines'\n"
                           "half = Half()\n"
                           "lines = Lines()\n"
                           "pair = {'k': 'a=b'}\n"
                           "big = list(range(1000000))\n"
                           "globals().update({'v%d' % i: 'y' * 900 for i in range(100)})\n"
                           "word = 'caf\\u00e9'\n"
                           "sep = 'a___SEP___b = ___SEP___ c'\n"
                           "x = 1\n");
    addBreakpoint(14);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    EXPECT_EQ(markedLine(), 14u);
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"pair", QStringLiteral("{'k': 'a=b'}")},
        {"word", QStringLiteral("'caf\u00e9'")},
        {"sep", QStringLiteral("'a___SEP___b = ___SEP___ c'")}, // the list's own separator in a value
    };
    for (const auto& c : cases)
        EXPECT_EQ(localValue(c.name), c.value) << c.name;
    // A repr holding a line end keeps it (as the terminal writes it).
    EXPECT_EQ(localValue("lines").value_or(QString()).remove(QLatin1Char('\r')),
              QStringLiteral("two\nlines"));
    ASSERT_TRUE(localValue("half").has_value());
    EXPECT_TRUE(localValue("half")->contains(QStringLiteral("AttributeError")))
        << qPrintable(*localValue("half"));
    ASSERT_TRUE(localValue("big").has_value());
    EXPECT_TRUE(localValue("big")->startsWith(QStringLiteral("[0, 1, 2")))
        << qPrintable(localValue("big")->left(80));
    // A very large value is shown cut short; many long ones, over one read together, all whole.
    EXPECT_TRUE(localValue("big")->endsWith(QStringLiteral("...")));
    EXPECT_LT(localValue("big")->size(), 2000);
    for (const char* name : {"v0", "v57", "v99"})
        EXPECT_EQ(localValue(name), "'" + QString(900, QLatin1Char('y')) + "'") << name;
    EXPECT_TRUE(consoleText().endsWith(QStringLiteral("(Pdb) "))) << qPrintable(consoleText().right(200));
    m_window->runCoordinator()->stop();
}

TEST_F(RunAndDebug, WithTheVariablesHiddenOnlyTheStackIsGathered) {
    writeSource("main.py", kAddScript);
    addBreakpoint(2);
    openProject();
    KVUserDefaults::instance().setDebugLocalVariablesVisible(false);
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->stackTraceViewController()->debugInfo().has_value() &&
                                 m_window->runCoordinator()->currentConsoleStrategy() ==
                                     &m_window->runCoordinator()->strategies().filterConsoleStrategy(),
                             kWait);
    EXPECT_EQ(markedLine(), 2u);
    EXPECT_FALSE(console()->debugInfo().has_value());
    m_window->runCoordinator()->stop();
}

TEST_F(RunAndDebug, ARunWithoutARunActionBeepsAndDoesNotStart) {
    writeSource("main.py", kAddScript);
    openProject();
    platform::ScopedRecordingPresenter presenter;
    m_document->selectedTarget()->setScheme(nullptr);
    m_window->runCoordinator()->run();
    EXPECT_EQ(presenter->beeps, 1);
    EXPECT_TRUE(isIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->runCoordinator()->codeRunner(), nullptr);

    // A run that is already going cannot be started again.
    m_window->runCoordinator()->setState(KVRunState::Running);
    m_window->runCoordinator()->run();
    EXPECT_EQ(presenter->beeps, 2);
}

TEST_F(RunAndDebug, ThePathsOfTheCommandStringAreEvaluated) {
    openProject(false);
    const QString source = sourceDir();
    const QString root = m_projectDir;
    const struct {
        QString command;
        QString evaluated;
    } cases[] = {
        {"$(PROJECT_SOURCE_DIR)/main.py", source + "main.py"},
        {"$(PROJECT_ROOT_DIR)/tools/../run.py", root + "/run.py"},
        {"$(PROJECT_SOURCE_DIR)./lib//x.py", source + "lib/x.py"},
        {"$(project_source_dir)/main.py", "$(project_source_dir)/main.py"},
        {"/opt/a/./b/../c.py", "/opt/a/c.py"},
        {"$(PROJECT_ROOT_DIR) $(PROJECT_ROOT_DIR)", root + " " + root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_window->runCoordinator()->evaluatedCommandString(c.command), c.evaluated)
            << qPrintable(c.command);
}

TEST_F(RunAndDebug, QuotesAndDollarsInPathsReachTheChildAsTheyAre) {
    // The script's folder name would end a quoted shell word and start a command.
    const QString odd = QStringLiteral("it's $(echo x) \"here\"");
    ASSERT_TRUE(QDir().mkpath(sourceDir() + odd));
    writeSource(odd + "/s.py", "import os, sys\n"
                               "print('argv', sys.argv[1:], 'ran', sys.argv[0].endswith('s.py'))\n"
                               "print('env', os.environ.get('GREETING'), 'PATH' in os.environ)\n");
    openProject(false);
    // Quoted as a shell would be: the folder's own quote is closed, escaped and reopened; the
    // arguments after the script are split at blanks outside quotes.
    runAction()->setCommandString(QStringLiteral("'$(PROJECT_SOURCE_DIR)/it'\\''s $(echo x) \"here\"/s.py'"
                                                 " --verbose 'two words' x"));
    // Of two variables of one name, the later one is the child's.
    runAction()->setEnvironmentVariables(
        {KVEnvironmentVariable(QStringLiteral("GREETING"), QStringLiteral("hello")),
         KVEnvironmentVariable(QStringLiteral("GREETING"), QStringLiteral("hi"))});
    m_window->runCoordinator()->run();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("argv ['--verbose', 'two words', 'x'] ran True")))
        << qPrintable(consoleText());
    // The child's environment is exactly the run action's variables.
    EXPECT_TRUE(consoleText().contains(QStringLiteral("env hi False"))) << qPrintable(consoleText());
}

TEST_F(RunAndDebug, ArgumentsAndVariablesReachTheChildAsTyped) {
    // The child writes what it got as JSON, so that no printing of Python's changes a byte.
    writeSource("main.py", "import json, os, sys\n"
                           "print('got', json.dumps([sys.argv[1:], dict(os.environ)], sort_keys=True))\n");
    openProject(false);
    // Arguments that look like paths are the user's words, not paths of ours to tidy; a leading
    // "~" is the home folder, as a shell gives it.
    runAction()->setCommandString(
        QStringLiteral("main.py /api/v1/ // /a/../b ~/x.py '$HOME' \"$(PROJECT_ROOT_DIR)\""));
    runAction()->setEnvironmentVariables(
        {KVEnvironmentVariable(QStringLiteral("OPTS"), QStringLiteral("a=b=c")),
         KVEnvironmentVariable(QStringLiteral("EMPTY"), QStringLiteral("")),
         KVEnvironmentVariable(QStringLiteral("GRÜSS"), QStringLiteral("grüß dich ✓"))});
    m_window->runCoordinator()->run();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
    const QString text = consoleText();
    const qsizetype at = text.indexOf(QStringLiteral("got "));
    ASSERT_GE(at, 0) << qPrintable(text);
    const QJsonArray got =
        QJsonDocument::fromJson(text.mid(at + 4).section(QLatin1Char('\n'), 0, 0).toUtf8()).array();
    EXPECT_EQ(got.at(0).toVariant().toStringList(),
              QStringList({"/api/v1/", "//", "/a/../b", QDir::homePath() + "/x.py", "$HOME", m_projectDir}))
        << qPrintable(text);
    const QJsonObject env = got.at(1).toObject();
    EXPECT_EQ(env.value("OPTS").toString(), QStringLiteral("a=b=c"));
    EXPECT_TRUE(env.contains("EMPTY"));
    EXPECT_EQ(env.value("EMPTY").toString(), QString());
    EXPECT_EQ(env.value(QStringLiteral("GRÜSS")).toString(), QStringLiteral("grüß dich ✓"));
}

TEST_F(RunAndDebug, ABareInterpreterNameIsFoundOnTheRunsPath) {
    writeSource("main.py", "import sys\nprint('ran by', sys.executable)\n");
    openProject(false);
    runAction()->setPythonExePath(QStringLiteral("\"python3\""));
    runAction()->setEnvironmentVariables(
        {KVEnvironmentVariable(QStringLiteral("PATH"), QStringLiteral("/usr/bin"))});
    m_window->runCoordinator()->run();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("ran by /usr/bin/python3")))
        << qPrintable(consoleText());
}
