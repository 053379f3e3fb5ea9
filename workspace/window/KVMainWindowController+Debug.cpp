// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// The window's side of a run: the run's flags for the toolbar and the menu, the Interrupt
// command (which also reaches a REPL tab), and what the run coordinator asks of the window.

#include "workspace/window/KVMainWindowController.h"

#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVReplViewController.h"
#include "debug/views/KVShellViewController.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "workspace/window/KVRunCoordinator.h"

// --- The run's state ---

bool KVMainWindowController::canStop() const {
    // Without a coordinator there is no run, so the answer is false rather than a crash.
    return m_runCoordinator && m_runCoordinator->canStop();
}

bool KVMainWindowController::busy() const {
    return m_runCoordinator && m_runCoordinator->busy();
}

bool KVMainWindowController::canInterrupt() const {
    // A REPL tab can take an interrupt at any time, whatever the project's run is doing.
    if (WTTabModel* tab = selectedTabModel(); tab && tab->type() == KVTabModelTypeREPL)
        return true;
    return m_runCoordinator && m_runCoordinator->canInterrupt();
}

// Compares the run's state with what was last announced and emits a signal only for a flag that
// changed. Unlike canStop() and busy(), it needs the coordinator to exist.
void KVMainWindowController::runStateDidChange() {
    const bool run = m_runCoordinator->canRun();
    const bool stop = canStop();
    const bool busyNow = busy();
    // std::exchange() stores the new value and returns the old one. If the last value was false
    // and run is true, the signal goes out once; a second call with the same state is silent.
    if (run != std::exchange(m_lastCanRun, run))
        Q_EMIT canRunChanged(run);
    if (stop != std::exchange(m_lastCanStop, stop))
        Q_EMIT canStopChanged(stop);
    if (busyNow != std::exchange(m_lastBusy, busyNow))
        Q_EMIT busyChanged(busyNow);
    if (m_consoleViewController)
        m_consoleViewController->setIsRunning(m_runCoordinator->canStep());
}

// --- Commands ---

void KVMainWindowController::interrupt(QObject*) {
    if (WTTabModel* tab = selectedTabModel(); tab && tab->type() == KVTabModelTypeREPL) {
        if (auto* repl = qobject_cast<KVReplViewController*>(tab->representedObject()))
            repl->interrupt();
        // With a REPL tab in front the command ends here, so the project's run is not interrupted
        // by mistake.
        return;
    }
    m_runCoordinator->interrupt();
}

void KVMainWindowController::connectConsoleControlBar() {
    KVConsoleViewController* console = m_consoleViewController.get();
    if (!console)
        return;
    KVRunCoordinator* run = m_runCoordinator.get();
    // Once only, however often it is called.
    disconnect(console, &KVConsoleViewController::continueRequested, run, nullptr);
    disconnect(console, &KVConsoleViewController::nextRequested, run, nullptr);
    disconnect(console, &KVConsoleViewController::stepRequested, run, nullptr);
    disconnect(console, &KVConsoleViewController::upRequested, run, nullptr);
    // Disconnected by signal and receiver, because a lambda cannot be named again to remove just
    // its own connection. This drops all of the window's connections to the signal.
    disconnect(console, &KVConsoleViewController::interruptRequested, this, nullptr);
    disconnect(console, &KVConsoleViewController::toggleLocalVariablesRequested, this, nullptr);
    connect(console, &KVConsoleViewController::continueRequested, run, &KVRunCoordinator::contine);
    connect(console, &KVConsoleViewController::nextRequested, run, &KVRunCoordinator::next);
    connect(console, &KVConsoleViewController::stepRequested, run, &KVRunCoordinator::step);
    connect(console, &KVConsoleViewController::upRequested, run, &KVRunCoordinator::up);
    connect(console, &KVConsoleViewController::interruptRequested, this, [this] { interrupt(nullptr); });
    connect(console, &KVConsoleViewController::toggleLocalVariablesRequested, this,
            [this] { togglePaneVisible(KVWindowPane::DebugLocalVariables); });
    // Gives the console the present state at once instead of leaving it to the next
    // runStateDidChange().
    console->setIsRunning(run->canStep());
}

// --- KVRunHost ---

std::shared_ptr<KVRunAction> KVMainWindowController::selectedRunAction() const {
    // Each link may be missing, and a gap anywhere gives a null action.
    KVDocument* document = projectDocument();
    const std::shared_ptr<KVTarget> target = document ? document->selectedTarget() : nullptr;
    const std::shared_ptr<KVScheme> scheme = target ? target->scheme() : nullptr;
    return scheme ? scheme->runAction() : nullptr;
}

void KVMainWindowController::clearSelectedShell() {
    if (WTTabModel* tab = selectedTabModel()) {
        if (auto* shell = qobject_cast<KVShellViewController*>(tab->representedObject()))
            shell->clear();
    }
}

// Stays put when the selected source tab shows the file, or when no tab has it: with A selected
// and B not open, A's tab is kept and the caller navigates to B in it.
void KVMainWindowController::selectTabForRunLocation(const QString& file) {
    WTTabModel* selected = selectedTabModel();
    const bool sourceSelected = selected && selected->type() == KVTabModelTypeSourceCodeFile;
    if (sourceSelected && (absolutePathForTabModel(selected) == file || !m_sourceFiles->hasTabOfFile(file)))
        return;
    // The tab left keeps no mark of the debugger's line.
    LXViewController* left = selectedSourceViewController();
    selectTabWithPath(file);
    if (left && left != selectedSourceViewController())
        left->highlightLineNumber(0, false);
}

void KVMainWindowController::showStopInEditor(const QString& file, quint64 lineNumber) {
    selectTabForRunLocation(file);
    // Does not select the line but does store the place in the history, the reverse of
    // moveInHistory().
    navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
        KVFileLocation::fileLocationWithURLStringLineNumber(file, lineNumber), false, true);
}

void KVMainWindowController::showFrameInEditor(const KVFileLocation& location) {
    // Only an absolute path can name a file's tab; other locations go straight to the current tab.
    if (location.URLString().startsWith(QLatin1Char('/')))
        selectTabForRunLocation(location.URLString());
    navigateToFileLocationInCurrentTab(location);
    // Last, because the line number refers to the text that the navigation has just brought up.
    showFindIndicatorForLineNumber(location.lineNumber());
}
