// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategyEcho.h"
#include "debug/console/KVConsoleStrategyFilter.h"
#include "debug/console/KVConsoleStrategyLocalVars.h"
#include "debug/console/KVConsoleStrategyStackTrace.h"

#include <QHash>
#include <QString>

// One strategy of each kind and the table that picks the one for a debugger command: the
// listing, stack and help commands are shown as they are, everything else is filtered.
class KVConsoleStrategyTable {
public:
    KVConsoleStrategyTable();

    // The command in lower case with ";" trimmed from both ends.
    static QString keyForCommand(const QString& command);
    KVConsoleStrategy* strategyForCommand(const QString& command);

    KVConsoleStrategyEcho& echoConsoleStrategy() { return m_echo; }
    KVConsoleStrategyFilter& filterConsoleStrategy() { return m_filter; }
    KVConsoleStrategyStackTrace& stackTraceConsoleStrategy() { return m_stackTrace; }
    KVConsoleStrategyLocalVars& localVarsConsoleStrategy() { return m_localVars; }

private:
    KVConsoleStrategyEcho m_echo;
    KVConsoleStrategyFilter m_filter;
    KVConsoleStrategyStackTrace m_stackTrace;
    KVConsoleStrategyLocalVars m_localVars;
    QHash<QString, KVConsoleStrategy*> m_strategyTab;
};
