// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The keys a new user presses in the console and the REPL, with a real /usr/bin/python3 child:
// Ctrl+D as the end of input, where the keys go when a run starts, a REPL that goes on after
// exit(), and typing while something of the transcript is selected.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/views/KVReplViewController.h"
#include "workspace/filesystem/KVFilesystemViewController.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>

using namespace korvane::testing;

namespace {

// Sends key presses to the console and the REPL and reads the transcript back, to see both where
// the keys landed and what the Python child made of them. The child answers in its own time, so a
// test waits for the expected end of the transcript, such as a prompt, before it types on. Whole
// lines go in through typeLine, single keys through QTest, and the helpers here add end of input,
// typing at the focus and opening a REPL tab. Several tests go through a plain run and a debugger
// run, or two ways of ending, in the same window, so each round must end idle or at a fresh
// prompt.
class ConsoleKeys : public DebugWindowFixture {
protected:
    static void endOfInput(LXTextView* view) { QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier); }
    // Types at whatever holds the focus and not at the console by name, so keys that go astray
    // show up as missing input. The assertion leaves only this helper; the test goes on with a
    // recorded failure.
    static void typeIntoFocus(const QString& text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, text);
    }
    void activateWindow() {
        QWidget* window = m_window->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // QApplication::focusWidget is null while no window of the application is active, so tests
        // that look at the focus call this first.
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kWait);
    }
    KVReplViewController* openRepl() {
        m_window->newREPLTab();
        auto* repl = qobject_cast<KVReplViewController*>(m_window->selectedTabModel()->representedObject());
        // ASSERT_NE can be used only in functions returning void, so this records the failure and
        // passes null on; callers assert on the result before using it.
        EXPECT_NE(repl, nullptr);
        return repl;
    }
};

} // namespace

TEST_F(ConsoleKeys, CtrlDEndsTheProgramsInputInAPlainRunAndADebugRun) {
    // read() returns only at the end of input, so the "got" line cannot appear before Ctrl+D has
    // reached the program.
    writeSource("main.py", "import sys\n"
                           "print('go', flush=True)\n"
                           "data = sys.stdin.read()\n"
                           "print('got', repr(data))\n");
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // The window is opened in the first round and used again in the second.
        if (!m_window)
            openProject();
        // With the flag on, the run goes through the debugger even though the project has no
        // breakpoint, so the program still runs straight on to its read.
        m_document->setBreakpointsEnabled(debug);
        m_window->runCoordinator()->run();
        // "go" is printed right before the read, so once it shows, the program is about to wait
        // for input.
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("go\n") && m_window->canStop(), kWait);
        LXTextView* view = console()->textView();
        typeLine(view, QStringLiteral("one"));
        // An empty line ends on its own line, as the program reads it.
        typeLine(view, QString());
        typeLine(view, QStringLiteral("two"));
        endOfInput(view);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
        // The program received "one\n", "\n" and "two\n". The doubled backslashes match the
        // two-character escapes that repr prints.
        EXPECT_TRUE(consoleText().contains("go\none\n\ntwo\ngot 'one\\n\\ntwo\\n'\n"))
            << qPrintable(consoleText());
        EXPECT_EQ(m_window->statusText(), QStringLiteral("Finished Running.")) << qPrintable(consoleText());
    }
}

TEST_F(ConsoleKeys, CtrlDAtTheDebuggersPromptQuitsItAndWithTypedInputOnlyBeeps) {
    writeSource("main.py", "x = 1\nprint('never')\n");
    addBreakpoint(1);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 1u && isPausedAndGathered() && debuggerWaits(), kWait);
    LXTextView* view = console()->textView();
    {
        // Records beeps in place of sounding them, for this block only; the Ctrl+D that quits
        // comes after it.
        platform::ScopedRecordingPresenter presenter;
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("p x"));
        endOfInput(view);
        EXPECT_EQ(presenter->beeps, 1);
        EXPECT_TRUE(consoleText().endsWith("(Pdb) p x"));
        // With "p x" still on the input line, Ctrl+D may neither send the text nor end the
        // session, so the run has to be at the prompt as before.
        EXPECT_EQ(m_window->runCoordinator()->state(), KVRunState::AtPrompt);
    }
    // Takes back the three characters of "p x", since Ctrl+D counts as end of input only on an
    // empty line.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Backspace);
    endOfInput(view);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Finished Running."));
    EXPECT_FALSE(consoleText().contains("never"));
    EXPECT_EQ(markedLine(), 0u);
}

TEST_F(ConsoleKeys, WhenARunStartsAfterANavigatorClickTheConsoleTakesTheKeys) {
    // Kept for the last check of each round: the editor must still hold exactly this text, so none
    // of the typed keys ended up in the source.
    const QByteArray script = "s = input('name? ')\nprint('got[' + s + ']')\n";
    writeSource("main.py", script);
    openProject();
    activateWindow();
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        m_document->setBreakpointsEnabled(debug);
        // A click on main.py in the navigator, then Run.
        QTreeView* outline = m_window->filesystemViewController()->outlineView();
        outline->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(outline->hasFocus(), kWait);
        // The first top-level row is the parent and main.py its first child, hence the nested
        // index.
        const QModelIndex main = outline->model()->index(0, 0, outline->model()->index(0, 0));
        ASSERT_TRUE(main.isValid());
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(main).center());
        m_window->runCoordinator()->run();
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("name? "), kWait);
        // The click left the focus in the navigator, so only the start of the run can have moved
        // it to the console.
        EXPECT_EQ(QApplication::focusWidget(), console()->textView())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "no widget");
        typeIntoFocus(QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
        EXPECT_TRUE(consoleText().contains("name? abc\ngot[abc]")) << qPrintable(consoleText());
        EXPECT_EQ(editor()->textView()->toPlainText(), QString::fromUtf8(script));
    }
}

TEST_F(ConsoleKeys, AfterExitOrCtrlDTheReplsNextCommandStartsAFreshInterpreter) {
    openProject(false);
    KVReplViewController* repl = openRepl();
    ASSERT_NE(repl, nullptr);
    const auto text = [repl] { return repl->textView()->toPlainText(); };
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith(">>> "), kWait);
    // Defines a name in the first interpreter, so that its absence later proves that a new process
    // has taken over.
    typeLine(repl->textView(), QStringLiteral("x = 41"));
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("x = 41\n>>> "), kWait);

    for (const bool byExit : {true, false}) {
        SCOPED_TRACE(byExit);
        if (byExit)
            typeLine(repl->textView(), QStringLiteral("exit()"));
        else
            endOfInput(repl->textView());
        // A prompt is shown again although the process has ended; the new interpreter starts only
        // with the next command.
        QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("Exit status: 0\n>>> "), kWait);
        // The next command runs in a new interpreter, which knows nothing of the old one's names.
        const qsizetype before = text().size();
        typeLine(repl->textView(), QStringLiteral("print(6 * 7, 'x' in dir())"));
        QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("42 False\n>>> "), kWait);
        const QString after = text().mid(before);
        EXPECT_TRUE(after.contains("The interpreter had ended: a new one starts.\n")) << qPrintable(after);
        EXPECT_TRUE(after.contains(">>> print(6 * 7, 'x' in dir())\n42 False\n>>> ")) << qPrintable(after);
        // Defines x again in the new interpreter, so that the second round has something to lose
        // as well.
        typeLine(repl->textView(), QStringLiteral("x = 41"));
        QTRY_VERIFY_WITH_TIMEOUT(text().endsWith("x = 41\n>>> "), kWait);
    }
}

TEST_F(ConsoleKeys, TypingWithTheTranscriptSelectedTypesAtTheInput) {
    writeSource("main.py", "print('first line')\n"
                           "s = input('name? ')\n"
                           "print('got[' + s + ']')\n");
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("name? "), kWait);
    LXTextView* view = console()->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("old"));
    // Output selected: Backspace deletes nothing of it, a key types at the end of the input.
    view->setSelectedRange({0, 5});
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(consoleText(), "first line\nname? old");
    view->setSelectedRange({0, 5});
    // The letters join the waiting input, "old" and "er" making "older", although the selection
    // was at the top of the transcript.
    QTest::keyClicks(view, QStringLiteral("er"));
    EXPECT_EQ(consoleText(), "first line\nname? older");
    // Everything selected: the key takes the place of the input, never of the output.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("Ann"));
    EXPECT_EQ(consoleText(), "first line\nname? Ann");
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(consoleText(), "first line\nname? ");
    QTest::keyClicks(view, QStringLiteral("Bo"));
    // Sends what is left after all the editing. The reply "got[Bo]" shows that the program
    // received the visible input and none of the text typed earlier.
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_TRUE(consoleText().startsWith("first line\nname? Bo\ngot[Bo]\n")) << qPrintable(consoleText());
}

TEST_F(ConsoleKeys, TypingWithTheReplsTranscriptSelectedTypesAtItsPrompt) {
    openProject(false);
    KVReplViewController* repl = openRepl();
    ASSERT_NE(repl, nullptr);
    LXTextView* view = repl->textView();
    const auto text = [view] { return view->toPlainText(); };
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith(">>> "), kWait);
    // Includes the first prompt at its end, so the transcript equals this text exactly when the
    // input is empty.
    const QString banner = text();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("1 +"));
    // Everything selected: Backspace empties the input only, and a key types in its place.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(text(), banner);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("6 * 7"));
    EXPECT_EQ(text(), banner + QStringLiteral("6 * 7"));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith(">>> 6 * 7\n42\n>>> "), kWait);
    // The banner has to come through both replacements unchanged, even though it was part of the
    // selection each time.
    EXPECT_TRUE(text().startsWith(banner));
}
