// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategy.h"

#include <QString>
#include <QStringView>

#include <optional>

// The console's usual reader: keeps the debugger's own chatter out of the console and tells
// the partner where the debugger stopped, from a stop location line or from a traceback.
//
// The recognisers look only at the lines that can hold what they seek (found by their literal
// starts) and run their patterns on one line at a time, so a piece of a megabyte costs
// milliseconds.
class KVConsoleStrategyFilter final : public KVConsoleStrategy {
public:
    void handleMessagefromStdoutWithPartner(const QString& message,
                                            KVConsoleStrategyPartner& partner) override;

    // Output made only of line ends, held back until other text comes.
    const std::optional<QString>& consoleBuffer() const { return m_consoleBuffer; }
    void setConsoleBuffer(const std::optional<QString>& buffer) { m_consoleBuffer = buffer; }

    // A stop location: the last line "> PATH(LINE)…" whose path names a ".py" file. With
    // `afterOutput` (a piece that ends at the debugger's prompt) the location may also follow
    // program output that did not end its line.
    struct Location {
        qsizetype lineStart = 0; // where the location begins; the output before it precedes
        QString file;
        quint64 lineNumber = 0;
    };
    static std::optional<Location> findLocation(QStringView piece, bool afterOutput = false);
    // What a stop shows besides its location line, its current-line line ("-> ...") and its
    // prompt, from the location line at `locationStart` on: the value a function returns
    // ("->VALUE" at the location line's end) and the lines after them (what "display" asked
    // for). Empty when there is nothing else.
    static QString stopExtras(QStringView piece, qsizetype locationStart, const QString& prompt);

    // The last traceback clause "File "PATH", line LINE" after the first character.
    struct TracebackClause {
        qsizetype clauseStart = 0;
        QString file;
        quint64 lineNumber = 0;
    };
    static std::optional<TracebackClause> findTraceback(QStringView piece);
    // The last clause of the piece that names a file inside `sourceDir`.
    static std::optional<TracebackClause> findTracebackInProject(QStringView piece, const QString& sourceDir);

    // Lines longer than this are never a location or traceback line.
    static constexpr qsizetype longestRecognisedLine = 32 * 1024;

private:
    void printExtras(const QString& extras, KVConsoleStrategyPartner& partner);
    std::optional<QString> m_consoleBuffer;
};
