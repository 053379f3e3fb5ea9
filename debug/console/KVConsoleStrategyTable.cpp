// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyTable.h"

// Routes a command, once normalised, to the strategy that reads its output. The table points at
// this object's own members, so its pointers last only as long as the object.
KVConsoleStrategyTable::KVConsoleStrategyTable() {
    for (const char* command : {"l", "list", "w", "where", "h", "help"})
        m_strategyTab.insert(QString::fromLatin1(command), &m_echo);
}

QString KVConsoleStrategyTable::keyForCommand(const QString& command) {
    const QString lower = command.toLower();
    qsizetype begin = 0;
    qsizetype end = lower.size();
    while (begin < end && lower.at(begin) == QLatin1Char(';'))
        ++begin;
    // The bound on begin makes ";;" an empty key; "W;" becomes "w".
    while (end > begin && lower.at(end - 1) == QLatin1Char(';'))
        --end;
    return lower.mid(begin, end - begin);
}

// The whole key must match, and any other goes to the filter.
KVConsoleStrategy* KVConsoleStrategyTable::strategyForCommand(const QString& command) {
    return m_strategyTab.value(keyForCommand(command), &m_filter);
}
