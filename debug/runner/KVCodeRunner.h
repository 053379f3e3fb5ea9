// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

class KVCodeRunnerDelegate;

// What the workspace window and the interpreter tab see of a code runner. Called on the main
// thread; every report comes back through the delegate on the main thread.
class KVCodeRunner {
public:
    virtual ~KVCodeRunner() = default;

    virtual KVCodeRunnerDelegate* delegate() const = 0;
    virtual void setDelegate(KVCodeRunnerDelegate* delegate) = 0;
    virtual void stop(const QString& identifier) = 0;
    // Sends one command line (the runner adds the newline).
    virtual void performCommandIdentifier(const QString& command, const QString& identifier) = 0;
    // Replaces the debugger's breakpoints by the enabled ones of `breakpoints` (property-list
    // forms with "file", "lineNumber", "enabled").
    virtual void setAllBreakpointsIdentifier(const std::optional<QVariantList>& breakpoints,
                                             const QString& identifier) = 0;
    virtual void clearAllBreakpoints(const QString& identifier) = 0;
    // The program's own input: `line` and a line end, written whether or not the child waits
    // at a prompt. Runners without a child ignore it.
    virtual void sendInput(const QString& line) { Q_UNUSED(line); }
    // The end of the program's input, as Ctrl+D at the start of a line on a terminal: a read
    // of the program's standard input returns nothing (the debugger and the interpreter quit
    // at their prompts). Runners without a child ignore it.
    virtual void sendEndOfInput() {}
    // Interrupts the child as Ctrl+C on a terminal does. Runners without a child ignore it.
    virtual void interrupt() {}

    // Starts a run. `argumentVector` is the child's executable path and its arguments, handed
    // over as they are; a breakpoint list (even an empty one) means a run under the debugger,
    // whose breakpoints are set at its first prompt.
    virtual void runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        const QStringList& argumentVector, const QString& workingDirectory, const QString& exePath,
        const QMap<QString, QString>& env, bool breakpointsEnabled,
        const std::optional<QVariantList>& breakpoints, const QString& identifier) {
        Q_UNUSED(argumentVector);
        Q_UNUSED(workingDirectory);
        Q_UNUSED(exePath);
        Q_UNUSED(env);
        Q_UNUSED(breakpointsEnabled);
        Q_UNUSED(breakpoints);
        Q_UNUSED(identifier);
    }

    // The completion questions, answered by the embedded interpreter's runner only.
    virtual void initializeCompletions() {}
    virtual QVariant completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
        const QString& source, quint64 line, quint64 col, const QString& path, quint64 lineStartIndex,
        quint64 insertionIndex, quint64 selectionIndex) {
        Q_UNUSED(source);
        Q_UNUSED(line);
        Q_UNUSED(col);
        Q_UNUSED(path);
        Q_UNUSED(lineStartIndex);
        Q_UNUSED(insertionIndex);
        Q_UNUSED(selectionIndex);
        return {};
    }
    virtual QVariantList definitionsForLineColPath(const QString& source, quint64 line, quint64 col,
                                                   const QString& path) {
        Q_UNUSED(source);
        Q_UNUSED(line);
        Q_UNUSED(col);
        Q_UNUSED(path);
        return {};
    }
};
