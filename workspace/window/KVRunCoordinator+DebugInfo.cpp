// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The run coordinator's debug information: what the window shows of a stop (the stack list,
// the frame chosen in it, the local variables) is gathered from the debugger after each stop,
// and cleared when the script moves on.
#include "workspace/window/KVRunCoordinator.h"

#include "debug/console/KVConsoleStrategy.h"
#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/runner/KVCodeRunner.h"
#include "debug/runner/ZRDebuggerCommands.h"
#include "debug/views/KVConsoleViewController.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/settings/KVUserDefaults.h"
#include "workspace/window/KVRunHost.h"

#include <algorithm>

namespace {

// Trims blanks and tabs only (not line ends) from both ends.
QString trimmedOfBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

void KVRunCoordinator::clearDebugInfo() {
    m_localVarsOfOtherFrame = false;
    m_stackFrameIndex = 0;
    m_debuggerFrameIndex = 0;
    m_shownStop.reset();
    if (LXViewController* editor = m_host.selectedSourceViewController())
        editor->highlightLineNumber(0, false);
    if (KVStackTraceViewController* stack = m_host.stackTraceViewController())
        stack->clearDebugInfo();
    clearLocalVarsDebugInfo();
}

void KVRunCoordinator::clearLocalVarsDebugInfo() {
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->clearDebugInfo();
}

void KVRunCoordinator::cancelGatherDebugInfoLater() {
    m_gatherDebugInfoJob.cancel();
}

void KVRunCoordinator::gatherDebugInfoLater() {
    cancelGatherDebugInfoLater();
    m_gatherDebugInfoJob =
        platform::runOnMainQueueAfterCancellable(0, this, [this] { gatherStackTraceDebugInfo(); });
}

void KVRunCoordinator::gatherStackTraceDebugInfo() {
    if (!m_codeRunner || !m_underDebugger)
        return;
    m_gathering = Gathering::StackTrace;
    m_answer.clear();
    m_currentConsoleStrategy = &m_strategies.stackTraceConsoleStrategy();
    m_currentConsoleStrategy->reset();
    m_codeRunner->performCommandIdentifier(QStringLiteral("w"), m_host.runIdentifier());
}

void KVRunCoordinator::gatherLocalVarsDebugInfo() {
    if (!m_codeRunner || !KVUserDefaults::instance().debugLocalVariablesVisible()) {
        doneGatheringDebugInfo();
        return;
    }
    m_gathering = Gathering::LocalVars;
    m_answer.clear();
    m_currentConsoleStrategy = &m_strategies.localVarsConsoleStrategy();
    m_currentConsoleStrategy->reset();
    m_codeRunner->performCommandIdentifier(
        ZRDebuggerCommands::localVariablesCommand(qint64(m_stackFrameIndex) - qint64(m_debuggerFrameIndex)),
        m_host.runIdentifier());
}

void KVRunCoordinator::doneGatheringDebugInfo() {
    m_gathering = Gathering::None;
    m_currentConsoleStrategy = &m_strategies.filterConsoleStrategy();
    showPrompt();
    setState(KVRunState::AtPrompt);
}

void KVRunCoordinator::showPrompt() {
    KVConsoleViewController* console = m_host.consoleViewController();
    if (!console)
        return;
    const QString tail = currentConsoleString();
    const QString prompt = promptForConsole(console) + QLatin1Char(' ');
    if (tail.endsWith(prompt))
        return;
    console->append((tail.isEmpty() || tail.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
                    prompt);
}

void KVRunCoordinator::consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text) {
    // The listing runs outermost first; the navigator wants the innermost frame first, without
    // the source lines ("->") and without the current-frame mark.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList frames;
    qsizetype debuggerFrame = 0;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line = trimmedOfBlanks(*it);
        // A line end arrives as "\r\n" from the terminal.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimmedOfBlanks(line);
        if (line.isEmpty() || line.startsWith(QLatin1String("->")))
            continue;
        if (line.startsWith(QLatin1String("> "))) {
            line.remove(0, 2);
            debuggerFrame = frames.size(); // the debugger's own current frame
        }
        frames.append(line);
    }
    // The frame the editor shows: the debugger's own, except after a post-mortem in a library,
    // which is shown at the project's innermost frame on the way there.
    qsizetype shownFrame = debuggerFrame;
    if (m_shownStop && m_shownStop->postMortem) {
        for (qsizetype row = debuggerFrame; row < frames.size(); ++row) {
            const KVStackTraceViewController::FrameParts parts =
                KVStackTraceViewController::framePartsOfLine(frames.at(row));
            if (parts.path == m_shownStop->file &&
                parts.lineNumber.toULongLong() == m_shownStop->lineNumber) {
                shownFrame = row;
                break;
            }
        }
    }
    if (frames.isEmpty())
        shownFrame = debuggerFrame = 0;
    if (KVStackTraceViewController* stack = m_host.stackTraceViewController()) {
        stack->displayDebugInfo(frames);
        stack->selectFrameAtIndex(frames.isEmpty() ? -1 : int(shownFrame));
    }
    m_stackFrameIndex = quint64(shownFrame);
    m_debuggerFrameIndex = quint64(shownFrame);
    if (shownFrame != debuggerFrame && m_codeRunner) {
        // The debugger goes to that frame too, so what is typed at its prompt, Up and the
        // variables all act on the frame the editor shows.
        m_gathering = Gathering::FrameMove;
        m_answer.clear();
        m_codeRunner->performCommandIdentifier(QStringLiteral("u %1").arg(shownFrame - debuggerFrame),
                                               m_host.runIdentifier());
        return;
    }
    gatherLocalVarsDebugInfo();
}

void KVRunCoordinator::consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text) {
    if (std::exchange(m_localVarsOfOtherFrame, false)) {
        gatherLocalVarsDebugInfo();
        return;
    }
    // A part whose text before its "=" is no name belongs to the value before it: that value's repr
    // held the separator itself.
    const QString separator = QStringLiteral("___SEP___");
    const auto isName = [](QStringView text) {
        return !text.isEmpty() && !text.front().isDigit() &&
               std::all_of(text.begin(), text.end(),
                           [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
    };
    QList<std::pair<QString, QString>> variables;
    for (const QString& part : text.split(separator)) {
        const QString trimmed = part.trimmed();
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals >= 0 && isName(QStringView(trimmed).left(equals)))
            variables.append({trimmed.left(equals), part.mid(part.indexOf(QLatin1Char('=')) + 1)});
        else if (!variables.isEmpty())
            variables.last().second += separator + part;
    }
    QList<QVariantMap> rows;
    for (auto& [name, value] : variables) {
        while (!value.isEmpty() && value.back().isSpace())
            value.chop(1);
        rows.append({{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    }
    if (KVConsoleViewController* console = m_host.consoleViewController())
        console->displayDebugInfo(rows);
    doneGatheringDebugInfo();
}

// --- The stack navigator ---

void KVRunCoordinator::stackTraceViewControllerDidActivateFileLocationStackFrameIndex(
    KVStackTraceViewController*, const KVFileLocation& frame, quint64 stackFrameIndex) {
    m_stackFrameIndex = stackFrameIndex;
    // The frame's line is one of the text the run started with.
    KVFileLocation location = frame;
    location.setLineNumber(shownLine(frame.URLString(), frame.lineNumber()));
    m_host.showFrameInEditor(location);
    // The debugger's line band follows the chosen frame.
    if (LXViewController* editor = m_host.selectedSourceViewController())
        editor->highlightLineNumber(location.lineNumber(), location.lineNumber() > 1);
    cancelGatherDebugInfoLater();
    clearLocalVarsDebugInfo();
    if (m_gathering == Gathering::LocalVars) {
        // The answer on its way is another frame's: this frame's variables are asked for next.
        m_localVarsOfOtherFrame = true;
        return;
    }
    if (m_state != KVRunState::AtPrompt)
        return;
    setState(KVRunState::Running);
    gatherLocalVarsDebugInfo();
}

QString KVRunCoordinator::sourceDirPathForStackTraceViewController(KVStackTraceViewController*) {
    return m_host.sourceDirPath();
}
