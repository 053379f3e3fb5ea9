// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The command lines written to the debugger on behalf of the window, built so that no text
// from outside can become a second command or a Python statement.
class ZRDebuggerCommands {
public:
    // "break FILE:LINE\n" for one breakpoint's property-list form, or nothing (with a log
    // line) when it cannot be sent safely. A relative "file" is joined to `realSourceFolder`
    // (kept relative when that is empty), and an absolute path is sent with symbolic links
    // resolved, the way the debugger reports stops.
    // A path holding a line end or another control character, ";;" (which separates debugger
    // commands) or "," (which starts a Python condition) is refused.
    static std::optional<QString> breakpointCommand(const QVariantMap& breakpoint,
                                                    const QString& realSourceFolder);

    // The path "break" names a breakpoint's file by, as breakpointCommand() says; nothing
    // when it cannot be sent safely.
    static std::optional<QString> breakpointPath(const QVariantMap& breakpoint,
                                                 const QString& realSourceFolder);

    // The one-line statement that prints, between "___PLACED___" and "___", for each of
    // `lines` of the file at `path` (as the debugger reads it), the line a breakpoint there
    // stops at: the line itself when it runs something; for a line that runs nothing (blank,
    // a comment, "else:", a closing bracket) the next line that runs in the same block, the
    // block being that of the last line before it that runs; 0 when that block runs no line
    // after it; -1 when the file cannot be read or compiled.
    static QString placementCommand(const QString& path, const QList<quint64>& lines);
    // The answer to placementCommand(): one number for each line asked for, or nothing.
    static std::optional<QList<qint64>> placementsInAnswer(const QString& answer, qsizetype count);

    // True when `path` can stand in a debugger command line as one argument.
    static bool isSafeDebuggerPath(const QString& path);

    // The one-line statement that prints the local variables between "___START___" and
    // "___END___", separated by "___SEP___", of the frame `frameOffset` frames above the
    // debugger's current one: for n > 0 the debugger goes up n frames, prints and comes back
    // down (for n < 0 down and back up), with no ";;" at the end (an empty last command would
    // repeat the one before).
    // Each value is its repr, cut to this many characters and "..." when it is longer.
    static constexpr int localValueDisplayLimit = 1000;
    static QString localVariablesCommand(qint64 frameOffset);

    // The command that makes the debugger write `mark` (printable ASCII between an escape and
    // a bell, which the console never shows) in front of every prompt of its own, so that
    // output a program prints that merely looks like the prompt is never taken for it.
    static QString promptMarkCommand(const QByteArray& mark);

    // The command that makes Interrupt stop the script at its next line, as the debugger does
    // while no breakpoint is set. With breakpoints its own interrupt handler (Python 3.11 to
    // 3.13) starts stepping before it arms the stop, and so stops inside its own code instead.
    static QString interruptHandlerCommand();

    // The folder with symbolic links resolved, ending without "/"; `folder` itself when it
    // does not exist.
    static QString realFolderPath(const QString& folder);
};
