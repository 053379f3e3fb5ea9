// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

class KVConsoleStrategy;

// What a console strategy asks and tells: the workspace window, in the program. Every
// operation gets the calling strategy first.
class KVConsoleStrategyPartner {
public:
    virtual ~KVConsoleStrategyPartner() = default;

    // The console's whole current text.
    virtual QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy* strategy) = 0;
    // The project's source folder, ending with "/".
    virtual QString sourceDirPathForConsoleStrategy(KVConsoleStrategy* strategy) = 0;
    // "(Pdb)".
    virtual QString promptForConsoleStrategy(KVConsoleStrategy* strategy) = 0;
    // The debugger stopped there.
    virtual void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy* strategy,
                                                                   const QString& file, quint64 lineNumber,
                                                                   bool postMortem) = 0;
    // Appends the text to the console; a null or empty text is ignored.
    virtual void consoleStrategyPrintToConsole(KVConsoleStrategy* strategy, const QString& text) = 0;
    // The same for the program's own output, which keeps every line end it has (blank lines
    // too); the debugger's chatter goes through the one above.
    virtual void consoleStrategyPrintProgramOutputToConsole(KVConsoleStrategy* strategy,
                                                            const QString& text) {
        consoleStrategyPrintToConsole(strategy, text);
    }
    // The text of a finished stack listing.
    virtual void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy* strategy,
                                                             const QString& text) = 0;
    // The text between the local-variables markers.
    virtual void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy* strategy,
                                                            const QString& text) = 0;
};
