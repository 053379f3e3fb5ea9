// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What the console and the editor show of a debug run beyond its stops: lines typed at the
// prompt as typed, what the user asked the debugger to show, breakpoints on lines that run
// nothing, breakpoints typed at the prompt, edits made while the run goes on, and the control
// characters a program prints.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"

#include "platform/Presenter.h"

#include <QRegularExpression>
#include <QTest>

using namespace korvane::testing;

namespace {

class StopText : public DebugWindowFixture {
protected:
    LXGutterView& gutter() const { return *editor()->gutterView(); }
    QMap<quint64, LXBreakpoint> breakpointsShown() const {
        return m_window->breakpointSync().breakpointsForGutterView(gutter()).value_or(
            QMap<quint64, LXBreakpoint>());
    }
    LXTextView* consoleView() const { return console()->textView(); }
    // Keys typed at the console's prompt as a user types them (the editor pairs brackets), then
    // Return.
    void typeKeys(const QString& keys) const { typeLine(consoleView(), keys); }
};

} // namespace

// At the debugger's prompt, and at the prompt of the interpreter "interact" starts, Return sends
// what was typed: the closer the editor put in after the caret is not sent. The debugger answers
// an unfinished line as it answers it in a terminal; the interpreter continues it at "... ".
TEST_F(StopText, ALineTypedAtThePromptIsSentAsTyped) {
    writeSource("main.py", "x = 1\nprint(x)\n");
    addBreakpoint(1);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 1u && debuggerWaits(), kWait);

    typeKeys(QStringLiteral("print(1,"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("'(' was never closed") && debuggerWaits(), kWait)
        << qPrintable(consoleText());
    EXPECT_TRUE(consoleText().contains("(Pdb) print(1,\n")) << "the line shows what was sent";
    EXPECT_FALSE(consoleText().contains("print(1,)")) << qPrintable(consoleText());

    typeKeys(QStringLiteral("interact"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith(">>> "), kWait) << qPrintable(consoleText());
    typeKeys(QStringLiteral("print(1,"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("... "), kWait) << qPrintable(consoleText());
    typeKeys(QStringLiteral("2)"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("1 2\n>>> "), kWait) << qPrintable(consoleText());
    typeKeys(QStringLiteral("y = (1,"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("... "), kWait) << qPrintable(consoleText());
    typeKeys(QStringLiteral("2)"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("... 2)\n>>> "), kWait) << qPrintable(consoleText());
    typeKeys(QStringLiteral("y"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("(1, 2)\n>>> "), kWait) << qPrintable(consoleText());
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

// "display" and a function's return: the console shows what the debugger prints at those stops
// besides where it stopped.
TEST_F(StopText, DisplayedValuesAndTheReturnValueShowAtTheirStops) {
    writeSource("main.py", "def parse(err):\n"
                           "    err = err + 1\n"
                           "    err = err * 10\n"
                           "    return err, []\n"
                           "\n"
                           "result = parse(1)\n"
                           "print(result)\n");
    addBreakpoint(2);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 2u && isPausedAndGathered(), kWait);
    typeKeys(QStringLiteral("display err"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("display err: 1\n(Pdb) ") && debuggerWaits(), kWait)
        << qPrintable(consoleText());

    m_window->runCoordinator()->next();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && isPausedAndGathered(), kWait);
    EXPECT_TRUE(consoleText().endsWith("(Pdb) n\ndisplay err: 2  [old: 1]\n(Pdb) "))
        << qPrintable(consoleText());

    typeKeys(QStringLiteral("r"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 4u && isPausedAndGathered(), kWait);
    EXPECT_TRUE(consoleText().endsWith("(Pdb) r\n--Return--\n->(20, [])\ndisplay err: 20  [old: 2]\n(Pdb) "))
        << qPrintable(consoleText());
    // The location line and the current line stay hidden.
    EXPECT_FALSE(consoleText().contains("main.py(4)")) << qPrintable(consoleText());
    EXPECT_FALSE(consoleText().contains("-> return")) << qPrintable(consoleText());
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_TRUE(consoleText().contains("(20, [])\n")) << qPrintable(consoleText());
}

// A breakpoint on a blank line inside a function stops at the function's next line, and its
// marker moves there; one on the blank line after a function's end has no line after it in
// that block: it is refused, said in the console, and drawn as not set. The run never stops at
// module level on the next def.
TEST_F(StopText, ABreakpointOnALineThatRunsNothingStopsAtTheNextLineOfItsBlockOrIsRefused) {
    writeSource("main.py", "def nested():\n"       // 1
                           "    value = 1\n"       // 2
                           "\n"                    // 3
                           "    return value\n"    // 4
                           "\n"                    // 5
                           "def main():\n"         // 6
                           "    print(nested())\n" // 7
                           "\n"                    // 8
                           "main()\n");            // 9
    addBreakpoint(3);
    addBreakpoint(5);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 4u && isPausedAndGathered(), kWait) << qPrintable(consoleText());
    EXPECT_EQ(localValue(QStringLiteral("value")), QStringLiteral("1")) << "the function's own frame";
    const QMap<quint64, LXBreakpoint> shown = breakpointsShown();
    EXPECT_EQ(shown.keys(), (QList<quint64>{4, 5})) << "the marker shows where it stops";
    EXPECT_TRUE(shown.value(4).enabled());
    EXPECT_FALSE(shown.value(5).enabled()) << "refused: drawn as not set";
    EXPECT_TRUE(consoleText().contains(
        "Breakpoint at main.py, line 5, not set: no line after it runs in its block.\n"))
        << qPrintable(consoleText());

    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Finished Running.")) << qPrintable(consoleText());
    EXPECT_TRUE(consoleText().contains("1\n")) << qPrintable(consoleText());
}

// Lines added above the breakpoints while the debugger waits: the markers move with their
// statements, and Continue stops at the statement the marker shows, in the text the run
// started with.
TEST_F(StopText, AfterAnEditAboveABreakpointContinueStopsAtTheMarkedStatement) {
    writeSource("main.py", "a = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nprint(a + g)\n");
    addBreakpoint(2);
    addBreakpoint(5);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 2u && isPausedAndGathered(), kWait);

    LXTextView* text = editor()->textView();
    text->setSelectedRange({0, 0});
    text->insertPlainText(QStringLiteral("x = 0\ny = 0\n")); // as pasted
    QCoreApplication::processEvents();
    ASSERT_EQ(breakpointsShown().keys(), (QList<quint64>{4, 7}));

    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() != 0 && isPausedAndGathered(), kWait);
    EXPECT_EQ(markedLine(), 7u) << "e = 5, where it is now";
    EXPECT_EQ(localValue(QStringLiteral("d")), QStringLiteral("4"));
    EXPECT_FALSE(localValue(QStringLiteral("e"))) << "stopped before e = 5";
    EXPECT_EQ(breakpointsShown().keys(), (QList<quint64>{4, 7})) << "the markers stay";
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

// A breakpoint typed at the prompt is confirmed as the debugger confirms it, and stays when the
// gutter's breakpoints are given to the debugger again.
TEST_F(StopText, ABreakpointTypedAtThePromptIsConfirmedAndKept) {
    writeSource("main.py", "total = 0\n"
                           "for key in ['a', 'path', 'b']:\n"
                           "    total += 1\n"
                           "    found = key\n"
                           "print(total)\n");
    addBreakpoint(1);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 1u && isPausedAndGathered(), kWait);
    typeKeys(QStringLiteral("b main.py:4, key == \"path\""));
    QTRY_VERIFY_WITH_TIMEOUT(
        consoleText().contains(QRegularExpression("Breakpoint \\d+ at .*main.py:4\n\\(Pdb\\) $")) &&
            debuggerWaits(),
        kWait)
        << qPrintable(consoleText());

    // A gutter edit sends the gutter's breakpoints again.
    m_window->breakpointSync().gutterViewDidAddBreakpoint(
        gutter(), LXBreakpoint(0, QStringLiteral("main.py"), QString(), 5, true));
    QCoreApplication::processEvents();
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() != 0 && isPausedAndGathered(), kWait);
    EXPECT_EQ(markedLine(), 4u) << qPrintable(consoleText());
    EXPECT_EQ(localValue(QStringLiteral("key")), QStringLiteral("'path'"));
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 5u && isPausedAndGathered(), kWait);
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

// The bell a program rings rings the desktop's and leaves no mark; no other control character
// but tab and the line ends is drawn.
TEST_F(StopText, ABellRingsAndNoControlCharacterIsDrawn) {
    writeSource("main.py", "print('bell\\a end')\nprint('nul\\x00 esc-less\\x01\\x1f\\ttab')\n");
    openProject();
    platform::ScopedRecordingPresenter presenter;
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_TRUE(consoleText().contains("bell end\nnul esc-less\ttab\n")) << qPrintable(consoleText());
    for (const QChar c : consoleText())
        EXPECT_FALSE(c.unicode() < 0x20 && c != u'\n' && c != u'\t') << int(c.unicode());
    EXPECT_EQ(presenter->beeps, 1);
}
