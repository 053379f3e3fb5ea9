// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A running debugger is given the project's enabled breakpoints again after each change.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"

using namespace korvane::testing;

namespace {

class BreakpointSync : public DebugWindowFixture {
protected:
    LXGutterView& gutter() const { return *editor()->gutterView(); }
};

const QByteArray kLoopScript = "for i in range(3):\n"
                               "    x = i * 2\n"
                               "print('looped', x)\n";

} // namespace

TEST_F(BreakpointSync, DeactivatingDuringADebugRunTakesTheDebuggersBreakpointsAway)
{
    writeSource("main.py", kLoopScript);
    openProject();
    m_window->breakpointSync().gutterViewDidAddBreakpoint(gutter(), LXBreakpoint(0, QStringLiteral("main.py"), QString(), 2, true));
    m_window->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered() && localValue("i") == QStringLiteral("0"), kWait);

    // Off: the debugger keeps no breakpoint, so Continue runs the loop to its end (pdb then
    // restarts the script and stops at its first line).
    m_window->toggleBreakpointsEnabled();
    m_window->contine();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains(QStringLiteral("looped 4")) && markedLine() == 1u
                                 && isPausedAndGathered(),
                             kWait);

    // On again: every enabled one is set, and the loop stops at it.
    m_window->toggleBreakpointsEnabled();
    m_window->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 2u && isPausedAndGathered() && localValue("i") == QStringLiteral("0"),
                             kWait);

    // A breakpoint toggled off while the debugger waits is taken away at once.
    m_window->breakpointSync().gutterViewDidToggleBreakpoint(gutter(), m_window->breakpointSync().breakpointsForGutterView(gutter())->value(2));
    m_window->contine();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().count(QStringLiteral("looped 4")) == 2 && markedLine() == 1u
                                 && isPausedAndGathered(),
                             kWait);
    m_window->stop();
}

TEST_F(BreakpointSync, FirstBreakpointAddedDuringADebugRunIsSetAtTheNextPrompt)
{
    // Breakpoints are on but the project has none yet: the run is still a debugger run, so a
    // breakpoint added during it is put in at the debugger's next prompt. That prompt is the
    // one before the first line when the window's "c" has not gone yet, else the one after the
    // restart at the end of the loop.
    writeSource("main.py", kLoopScript);
    openProject();
    m_window->toggleBreakpointsEnabled();
    ASSERT_TRUE(m_window->projectDocument()->breakpointsEnabled());
    m_window->run();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->hasHitInitialBreakPoint(), kWait);
    m_window->breakpointSync().gutterViewDidAddBreakpoint(gutter(), LXBreakpoint(0, QStringLiteral("main.py"), QString(), 2, true));
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered() && (markedLine() == 2u || markedLine() == 1u), kWait);
    if (markedLine() == 1u) {
        EXPECT_TRUE(consoleText().contains(QStringLiteral("looped 4")));
        m_window->contine();
    }
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 2u && isPausedAndGathered() && localValue("i") == QStringLiteral("0"),
                             kWait);
    m_window->stop();
}
