// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A running debugger is given the project's enabled breakpoints again after each change.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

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

TEST_F(BreakpointSync, DeactivatingDuringADebugRunTakesTheDebuggersBreakpointsAway) {
    writeSource("main.py", kLoopScript);
    openProject();
    m_window->breakpointSync().gutterViewDidAddBreakpoint(
        gutter(), LXBreakpoint(0, QStringLiteral("main.py"), QString(), 2, true));
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered() && localValue("i") == QStringLiteral("0"), kWait);

    // Off: the debugger keeps no breakpoint, so Continue runs the loop to the script's end,
    // and the run ends there.
    m_window->toggleBreakpointsEnabled();
    m_window->runCoordinator()->contine();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("looped 4")));

    // On again: the next run stops at it; toggled off while the debugger waits, it is taken
    // away at once and the loop runs through.
    m_window->toggleBreakpointsEnabled();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(
        markedLine() == 2u && isPausedAndGathered() && localValue("i") == QStringLiteral("0"), kWait);
    m_window->breakpointSync().gutterViewDidToggleBreakpoint(
        gutter(), m_window->breakpointSync().breakpointsForGutterView(gutter())->value(2));
    m_window->runCoordinator()->contine();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("Finished Running."), kWait);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("looped 4")));
}

TEST_F(BreakpointSync, ABreakpointAddedWhileTheScriptRunsIsSetAtTheDebuggersNextPrompt) {
    // Breakpoints are on but the project has none yet: the run is still a debugger run. The
    // breakpoint added while the script runs goes in at the debugger's next prompt, here the
    // one Interrupt brings.
    writeSource("main.py", "import time\n"
                           "print('looping', flush=True)\n"
                           "while True:\n"
                           "    time.sleep(0.01)\n"
                           "    x = 1\n");
    openProject();
    m_window->toggleBreakpointsEnabled();
    ASSERT_TRUE(m_window->projectDocument()->breakpointsEnabled());
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains(QStringLiteral("looping")) && m_window->canInterrupt(),
                             kWait);
    EXPECT_FALSE(m_window->runCoordinator()->canStep()); // a step pressed while the script runs is refused
    m_window->breakpointSync().captureBreakpointsForUndoInGutterView(gutter());
    m_window->breakpointSync().gutterViewDidAddBreakpoint(
        gutter(), LXBreakpoint(0, QStringLiteral("main.py"), QString(), 5, true));
    m_window->interrupt();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered() && consoleText().endsWith(QStringLiteral("(Pdb) ")),
                             kWait);
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 5u && isPausedAndGathered(), kWait);
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}
