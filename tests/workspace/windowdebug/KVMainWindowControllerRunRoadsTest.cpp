// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What a Python programmer meets running and debugging in the project window, with a real
// /usr/bin/python3 child: where the keys go when a run starts, every line the program prints
// shown as a terminal would show it, stops after output without a line end, Interrupt in a
// script with breakpoints, the console in a small window, a script that cannot be read, and
// what a script leaves running.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/navigators/KVStackTraceViewController.h"
#include "platform/FileWriter.h"
#include "platform/Presenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextCursor>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>

using namespace korvane::testing;

namespace {

class RunRoads : public DebugWindowFixture {
protected:
    void SetUp() override {
        DebugWindowFixture::SetUp();
        m_consoleWasVisible = KVUserDefaults::instance().consoleViewVisible();
    }
    void TearDown() override {
        DebugWindowFixture::TearDown();
        KVUserDefaults::instance().setConsoleViewVisible(m_consoleWasVisible);
    }

    // Types where the keys go now, as a person does without clicking anywhere first.
    static void typeIntoFocus(const QString& text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    void activateWindow() {
        QWidget* window = m_window->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kWait);
    }

    bool m_consoleWasVisible = true;
};

} // namespace

TEST_F(RunRoads, ARunShowsTheConsoleAndItsKeysAnswerTheProgramNotTheEditor) {
    // The script reads before it prints anything: the empty console takes the answer.
    const QByteArray script = "s = input()\nprint('got[' + s + ']')\n";
    writeSource("main.py", script);
    KVUserDefaults::instance().setConsoleViewVisible(false);
    openProject();
    activateWindow();
    editor()->textView()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(editor()->textView()->hasFocus(), kWait);
    ASSERT_FALSE(console()->view()->isVisible());

    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->statusText() == QStringLiteral("Running…"), kWait);
    EXPECT_TRUE(console()->view()->isVisible());
    EXPECT_TRUE(console()->textView()->hasFocus());
    typeIntoFocus(QStringLiteral("abc"));
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(consoleText(), "abc\ngot[abc]\nExit status: 0");
    // The source is as it was, in the editor and on disk.
    EXPECT_EQ(editor()->textView()->toPlainText(), QString::fromUtf8(script));
    QFile file(sourceDir() + QStringLiteral("main.py"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), script);
}

TEST_F(RunRoads, EveryLineTheProgramPrintsBeforeADebuggerStopIsShown) {
    writeSource("main.py", "print('first')\n"
                           "print()\n"
                           "print()\n"
                           "x = 1\n"
                           "print()\n"
                           "print()\n"
                           "print('tail', end='')\n"
                           "y = 2\n"
                           "print('done')\n");
    addBreakpoint(4);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 4u && isPausedAndGathered(), kWait);
    EXPECT_EQ(consoleText(), "first\n\n\n(Pdb) ");
    m_window->runCoordinator()->next();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 5u && isPausedAndGathered(), kWait);
    // Next over print(): its blank line shows, from the toolbar's Next and from a typed "n".
    m_window->runCoordinator()->next();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 6u && isPausedAndGathered(), kWait);
    typeLine(console()->textView(), QStringLiteral("n"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 7u && isPausedAndGathered(), kWait);
    // Output without a line end before the stop: the stop is still shown, with its stack and
    // variables, and the prompt starts a line of its own.
    typeLine(console()->textView(), QStringLiteral("n"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 8u && isPausedAndGathered(), kWait);
    EXPECT_EQ(consoleText(), "first\n\n\n(Pdb) n\n(Pdb) n\n\n(Pdb) n\n\n(Pdb) n\ntail\n(Pdb) ");
    EXPECT_EQ(localValue("x"), QStringLiteral("1"));
    ASSERT_TRUE(m_window->stackTraceViewController()->debugInfo());
    EXPECT_EQ(m_window->stackTraceViewController()->debugInfo()->first().toMap().value("lineNum").toString(),
              "8");
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_TRUE(consoleText().contains("(Pdb) c\ndone\n")) << qPrintable(consoleText());
}

TEST_F(RunRoads, AProgressLineThatReturnsToItsStartStaysOneLine) {
    // Pieces arrive one by one: a carriage return at the start of a piece and at its end.
    writeSource("main.py",
                "import sys, time\n"
                "print('start')\n"
                "for i in range(5):\n"
                "    sys.stdout.write('\\rstep %d of 4' % i); sys.stdout.flush(); time.sleep(0.05)\n"
                "print()\n"
                "for i in range(3, -1, -1):\n"
                "    sys.stdout.write('down %d\\r' % i); sys.stdout.flush(); time.sleep(0.05)\n"
                "print('finished')\n"
                "sys.stdout.write('abcdef\\rXY\\n')\n"
                "print('end')\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    // As a terminal shows it: each return writes over the line from its start.
    EXPECT_EQ(consoleText(), "start\nstep 4 of 4\nfinished\nXYcdef\nend\nExit status: 0");
}

TEST_F(RunRoads, InterruptWithBreakpointsStopsAtTheScriptsOwnLine) {
    // A breakpoint the loop never reaches keeps the debugger tracing while the script runs;
    // the script waits in a call, as a program mostly does when the user interrupts it.
    writeSource("main.py",
                "import time\nprint('looping', flush=True)\nwhile True:\n    time.sleep(0.01)\nx = 1\n");
    addBreakpoint(5);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("looping") && m_window->canInterrupt(), kWait);
    m_window->interrupt();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered() && debuggerWaits(), kWait);
    EXPECT_TRUE(markedLine() == 3u || markedLine() == 4u) << markedLine();
    ASSERT_TRUE(m_window->stackTraceViewController()->debugInfo());
    const QVariantMap innermost = m_window->stackTraceViewController()->debugInfo()->first().toMap();
    EXPECT_EQ(innermost.value("absPath").toString(), sourceDir() + QStringLiteral("main.py"));
    EXPECT_TRUE(consoleText().contains("Program interrupted.")) << qPrintable(consoleText());
    EXPECT_FALSE(consoleText().contains("--Call--")) << qPrintable(consoleText());
    // Next steps on in the script.
    m_window->runCoordinator()->next();
    QTRY_VERIFY_WITH_TIMEOUT(
        isPausedAndGathered() && debuggerWaits() && (markedLine() == 3u || markedLine() == 4u), kWait);
    EXPECT_EQ(m_window->stackTraceViewController()->debugInfo()->first().toMap().value("absPath").toString(),
              sourceDir() + QStringLiteral("main.py"));
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

TEST_F(RunRoads, InASmallWindowTheTranscriptKeepsMostOfTheConsolesWidth) {
    openProject(false);
    QWidget* window = m_window->window();
    QWidget* variables = console()->varsContainerView();
    QWidget* transcript = console()->sourceView();
    ASSERT_TRUE(variables && transcript);
    window->resize(1500, 900);
    QTRY_VERIFY_WITH_TIMEOUT(variables->isVisible() && variables->width() == 360, kWait);
    window->resize(760, 560);
    QTRY_VERIFY_WITH_TIMEOUT(console()->uberView()->width() < 700, kWait);
    const int consoleWidth = console()->uberView()->width();
    QTRY_VERIFY_WITH_TIMEOUT(variables->width() <= consoleWidth * 0.4, kWait)
        << " " << variables->width() << " of " << consoleWidth;
    EXPECT_GE(transcript->width(), consoleWidth * 0.55) << transcript->width() << " of " << consoleWidth;
    // The list's own width comes back with the room.
    window->resize(1500, 900);
    QTRY_VERIFY_WITH_TIMEOUT(variables->width() == 360, kWait) << variables->width();
}

TEST_F(RunRoads, AfterContinueTheKeysAnswerTheProgramEvenWhenTheEditorHadThem) {
    const QByteArray script = "x = 1\n"
                              "s = input('name? ')\n"
                              "print('got[' + s + ']')\n";
    writeSource("main.py", script);
    addBreakpoint(1);
    openProject();
    activateWindow();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 1u && isPausedAndGathered(), kWait);
    // The user clicks into the source to read it, then continues from the menu.
    editor()->textView()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(editor()->textView()->hasFocus(), kWait);
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("name? "), kWait);
    EXPECT_TRUE(console()->textView()->hasFocus());
    typeIntoFocus(QStringLiteral("abc"));
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_TRUE(consoleText().contains("name? abc\ngot[abc]")) << qPrintable(consoleText());
    // The source is as it was, in the editor and on disk.
    EXPECT_EQ(editor()->textView()->toPlainText(), QString::fromUtf8(script));
    QFile file(sourceDir() + QStringLiteral("main.py"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), script);
}

TEST_F(RunRoads, ABreakpointOnACommentOrABlankLineStopsAtTheNextLineThatRuns) {
    // The comment on the first line: the debugger's own first stop, on line 2, is that
    // breakpoint's stop.
    writeSource("main.py", "# a header\n"
                           "x = 1\n"
                           "# the next value\n"
                           "y = 2\n"
                           "\n"
                           "z = 3\n");
    addBreakpoint(1);
    addBreakpoint(3);
    addBreakpoint(5);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 2u && isPausedAndGathered(), kWait);
    EXPECT_FALSE(localValue("x").has_value());
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 4u && isPausedAndGathered(), kWait);
    EXPECT_EQ(localValue("x"), QStringLiteral("1"));
    EXPECT_FALSE(localValue("y").has_value());
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 6u && isPausedAndGathered(), kWait);
    EXPECT_EQ(localValue("y"), QStringLiteral("2"));
    // The markers show where the breakpoints stop.
    EXPECT_EQ(m_document->breakpoints()->breakpointsDictionaryForFile(QStringLiteral("main.py")).keys(),
              (QList<quint64>{2, 4, 6}));
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_FALSE(consoleText().contains("Blank or comment")) << qPrintable(consoleText());
}

TEST_F(RunRoads, AScriptThatCannotBeReadFailsAtOnceAndSaysWhy) {
    // Under the debugger such a script made the debugger stop in its own code, which had failed
    // to open it (and a named pipe kept it waiting for a writer); now neither run starts.
    writeSource("main.py", "print('not this one')\n");
    ASSERT_TRUE(QDir().mkpath(sourceDir() + QStringLiteral("folder.py")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sourceDir() + QStringLiteral("pipe.py")).constData(), 0600), 0);
    struct Case {
        QString script;
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("folder.py"), QStringLiteral("it is a folder, not a regular file")},
        {QStringLiteral("pipe.py"), QStringLiteral("it is a named pipe, not a regular file")},
        {QStringLiteral("gone.py"), QStringLiteral("No such file or directory")},
        {QStringLiteral("/dev/zero"), QStringLiteral("it is a device, not a regular file")},
    };
    openProject(false);
    for (const bool debug : {false, true}) {
        for (const Case& c : cases) {
            m_document->setBreakpointsEnabled(debug);
            const bool absolute = c.script.startsWith(QLatin1Char('/'));
            runAction()->setCommandString(absolute ? c.script
                                                   : QStringLiteral("$(PROJECT_SOURCE_DIR)/") + c.script);
            m_window->runCoordinator()->run();
            QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Failed."), kWait);
            EXPECT_TRUE(isIdle());
            EXPECT_EQ(m_window->runCoordinator()->codeRunner(), nullptr);
            EXPECT_EQ(consoleText(), QStringLiteral("The script “%1” cannot be run: %2.")
                                         .arg(absolute ? c.script : sourceDir() + c.script, c.reason))
                << debug;
        }
    }
}

TEST_F(RunRoads, AnInterpreterOrVariableThatCannotBeUsedFailsAtOnceAndSaysWhy) {
    // Before, a variable's name with "=" in it reached the child as another variable ("A=B" set
    // to "c" came as A set to "B=c"), and a missing interpreter showed only the exec call's error.
    writeSource("main.py", "print('ran')\n");
    writeSource("plain.txt", "not a program\n");
    ASSERT_TRUE(QFile::setPermissions(sourceDir() + "plain.txt", QFile::ReadOwner | QFile::WriteOwner));
    struct Case {
        QString interpreter;
        KVEnvironmentVariable variable;
        QString message;
        QString command = QStringLiteral("main.py");
    };
    const KVEnvironmentVariable fine(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const Case cases[] = {
        {"/usr/bin/python3", fine,
         "The command “main.py --title Bob's” cannot be run: a ' quote in it is not closed.",
         "main.py --title Bob's"},
        {"/usr/bin/python3", fine,
         "The command “main.py \"a b” cannot be run: a \" quote in it is not closed.", "main.py \"a b"},
        {"/nowhere/python3", fine,
         "The interpreter “/nowhere/python3” cannot be run: No such file or directory."},
        {sourceDir() + "plain.txt", fine,
         "The interpreter “" + sourceDir() + "plain.txt” cannot be run: Permission denied."},
        {sourceDir(), fine,
         "The interpreter “" + QDir::cleanPath(sourceDir()) +
             "” cannot be run: it is a folder, not a regular file."},
        {"no-such-python", fine,
         "The interpreter “no-such-python” cannot be run: it is not found on the run’s PATH."},
        {"/usr/bin/python3", KVEnvironmentVariable("A=B", "c"),
         "The environment variable “A=B” cannot be set: its name is empty or holds “=”."},
        {"/usr/bin/python3", KVEnvironmentVariable("", "c"),
         "The environment variable “” cannot be set: its name is empty or holds “=”."},
    };
    openProject(false);
    for (const bool debug : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            m_document->setBreakpointsEnabled(debug);
            runAction()->setPythonExePath(c.interpreter);
            runAction()->setCommandString(c.command);
            runAction()->setEnvironmentVariables({c.variable});
            m_window->runCoordinator()->run();
            QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Failed."), kWait);
            EXPECT_TRUE(isIdle());
            EXPECT_EQ(m_window->runCoordinator()->codeRunner(), nullptr);
            EXPECT_EQ(consoleText(), c.message) << debug;
            // Nothing the user typed is lost: the settings are as they were.
            EXPECT_EQ(runAction()->pythonExePath(), c.interpreter);
            EXPECT_EQ(runAction()->commandString(), c.command);
            EXPECT_EQ(runAction()->environmentVariables(), QList<KVEnvironmentVariable>{c.variable});
        }
    }
}

// An interpreter path pasted with a blank or a tab before or after it is the same path.
TEST_F(RunRoads, AnInterpreterPathWithBlanksAroundItRuns) {
    writeSource("main.py", "print('ran')\n");
    openProject(false);
    for (const char* interpreter : {"/usr/bin/python3 ", " /usr/bin/python3\t", " '/usr/bin/python3' "}) {
        SCOPED_TRACE(interpreter);
        runAction()->setPythonExePath(QString::fromLatin1(interpreter));
        m_window->runCoordinator()->run();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
        EXPECT_TRUE(consoleText().startsWith(QStringLiteral("ran\n"))) << qPrintable(consoleText());
        EXPECT_EQ(runAction()->pythonExePath(), QString::fromLatin1(interpreter)); // kept as typed
    }
}

TEST_F(RunRoads, WhatTheScriptLeftRunningShowsAfterTheEndAndStopEndsIt) {
    // A child in a session of its own goes on printing after the script has ended; before, it
    // lived on unseen and unreachable, even after the window had closed.
    writeSource("main.py",
                "import subprocess\n"
                "p = subprocess.Popen(['/usr/bin/python3', '-c', 'import time\\nwhile True:\\n"
                "    print(\"tick\", flush=True)\\n    time.sleep(0.05)'], start_new_session=True)\n"
                "print('left', p.pid, flush=True)\n");
    openProject(false);
    for (const bool debug : {false, true}) {
        m_document->setBreakpointsEnabled(debug);
        m_window->runCoordinator()->run();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
        const QRegularExpressionMatch left =
            QRegularExpression(QStringLiteral("left (\\d+)")).match(consoleText());
        ASSERT_TRUE(left.hasMatch()) << qPrintable(consoleText());
        const pid_t pid = left.captured(1).toInt();
        const auto cleanUp = qScopeGuard([pid] { ::kill(pid, SIGKILL); });
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().section(QStringLiteral("Exit status: 0"), 1).contains("tick"),
                                 kWait);
        EXPECT_TRUE(m_window->canStop()) << debug;
        EXPECT_TRUE(m_window->runCoordinator()->canRun());
        EXPECT_EQ(::kill(pid, 0), 0);

        m_window->runCoordinator()->stop();
        EXPECT_FALSE(m_window->canStop());
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, kWait);
        EXPECT_TRUE(
            consoleText().endsWith(QStringLiteral("Stopped the processes that the script left running.")))
            << qPrintable(consoleText().right(200));
        EXPECT_EQ(m_window->statusText(), QStringLiteral("Finished Running."));
    }
}

// A run is of the text the window shows. When a file cannot be saved first (a full disk), the
// run does not start with the old text on disk: the alert names the file and the reason, and
// the status line says the run did not start. With room again the run is of the new text.
TEST_F(RunRoads, ARunThatCannotSaveItsFilesDoesNotStart) {
    platform::ScopedRecordingPresenter presenter;
    writeSource("main.py", "print('old')\n");
    openProject();
    LXTextView* view = editor()->textView();
    view->setSelectedRange({std::uint64_t(view->string().size()), 0});
    view->insertText(QStringLiteral("print('new')\n"));
    {
        platform::ScopedFileWriteFault full(
            [](platform::FileWriteStep step) { return step == platform::FileWriteStep::Write ? ENOSPC : 0; });
        m_window->runCoordinator()->run();
    }
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Not run: a file could not be saved."));
    // One alert names both files that were not written: the project file and main.py.
    ASSERT_EQ(presenter->alerts.size(), 1u) << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(presenter->alerts.front().alert.messageText, QStringLiteral("2 files couldn’t be saved."));
    const QString reasons = presenter->alerts.front().alert.informativeText;
    EXPECT_TRUE(reasons.contains(QStringLiteral("could not be saved: No space left on device")))
        << reasons.toStdString();
    EXPECT_TRUE(reasons.contains(QStringLiteral("main.py” couldn’t be written: No space left on device")))
        << reasons.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->runCoordinator()->codeRunner(), nullptr);
    EXPECT_EQ(consoleText(), QString());

    m_window->runCoordinator()->run();
    QTRY_COMPARE_WITH_TIMEOUT(consoleText(), QStringLiteral("old\nnew\nExit status: 0"), kWait);
}

// A script that removes its own file and then fails is shown failing in the tab that keeps its
// text, whichever tab was selected; before, the window said the file could not be found, and
// the failing line was marked in the other file's tab.
TEST_F(RunRoads, AFailureInAScriptRemovedWhileItRanIsShownInItsTab) {
    platform::ScopedRecordingPresenter presenter;
    const QByteArray script = "import os\n"
                              "os.remove(__file__)\n"
                              "print('gone', flush=True)\n"
                              "raise RuntimeError('after removal')\n";
    writeSource("other.py", "x = 1\n");
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        writeSource("main.py", script);
        if (!m_window)
            openProject();
        platform::Error error;
        ASSERT_TRUE(m_window->addTabWithContentsOfURLString(sourceDir() + QStringLiteral("other.py"),
                                                            KVTabModelTypeSourceCodeFile, &error));
        m_document->setBreakpointsEnabled(debug);
        m_window->runCoordinator()->run();
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("RuntimeError: after removal"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(markedLine(), 4u, kWait);
        EXPECT_EQ(m_window->absolutePathForTabModel(m_window->selectedTabModel()),
                  sourceDir() + QStringLiteral("main.py"));
        EXPECT_EQ(editor()->textView()->string(), QString::fromUtf8(script));
        for (const auto& shown : presenter->alerts)
            EXPECT_FALSE(shown.alert.messageText.contains(QStringLiteral("can’t be found")))
                << qPrintable(shown.alert.messageText);
        m_window->runCoordinator()->stop();
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    }
}

// A plain run that prints a traceback it caught and goes on is marked at the traceback's line
// while the status says that it runs; before, the status said "Paused…" until the script ended.
TEST_F(RunRoads, ACaughtTracebackInAPlainRunLeavesTheStatusRunning) {
    const QString flag = m_dir.filePath(QStringLiteral("go"));
    writeSource("main.py", "import os, time, traceback\n"
                           "try:\n"
                           "    1 / 0\n"
                           "except ZeroDivisionError:\n"
                           "    traceback.print_exc()\n"
                           "print('going on', flush=True)\n"
                           "while not os.path.exists('" +
                               flag.toUtf8() +
                               "'):\n"
                               "    time.sleep(0.01)\n"
                               "print('done')\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("going on") && markedLine() == 3u, kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Running…"));
    EXPECT_TRUE(m_window->canStop());
    QFile go(flag);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Finished Running."));
    EXPECT_TRUE(consoleText().endsWith("done\nExit status: 0")) << qPrintable(consoleText());
}
