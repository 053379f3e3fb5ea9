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
    m_window->captureBreakpointsForUndoInGutterView(gutter());
    m_window->gutterViewDidAddBreakpoint(gutter(), LXBreakpoint(0, QStringLiteral("main.py"), QString(), 2, true));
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
    m_window->gutterViewDidToggleBreakpoint(gutter(), m_window->breakpointsForGutterView(gutter())->value(2));
    m_window->contine();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().count(QStringLiteral("looped 4")) == 2 && markedLine() == 1u
                                 && isPausedAndGathered(),
                             kWait);
    m_window->stop();
}
