// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyLocalVars.h"

#include "debug/console/KVConsoleStrategyPartner.h"

#include <algorithm>
#include <utility>

namespace {

// Whitespace, line ends and both quote characters.
bool isTrimmed(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

void KVConsoleStrategyLocalVars::reset() {
    m_pieces.clear();
}

void KVConsoleStrategyLocalVars::handleMessagefromStdoutWithPartner(const QString& piece,
                                                                    KVConsoleStrategyPartner& partner) {
    // Each piece is appended once and only its own part (with a marker's length before it,
    // for a marker split between two pieces) is searched, so a long printout costs time in
    // proportion to its length however many pieces it comes in.
    qsizetype searchFrom = 0;
    if (m_pieces.isEmpty() || piece.contains(startFlag())) {
        m_pieces = piece;
    } else {
        searchFrom =
            std::max<qsizetype>(0, m_pieces.size() - (std::max(startFlag().size(), endFlag().size()) - 1));
        m_pieces += piece;
    }
    if (m_pieces.indexOf(endFlag(), searchFrom) < 0) {
        if (const qsizetype startAt = QStringView(m_pieces).mid(searchFrom).lastIndexOf(startFlag());
            startAt >= 0) {
            if (searchFrom + startAt > 0)
                m_pieces = m_pieces.mid(searchFrom + startAt);
        } else if (searchFrom == 0) {
            m_pieces.clear(); // no printout has begun
        }
        return;
    }
    const QString message = std::exchange(m_pieces, QString());

    qsizetype begin = 0;
    qsizetype end = message.size();
    while (begin < end && isTrimmed(message.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(message.at(end - 1)))
        --end;
    const QStringView text = QStringView(message).mid(begin, end - begin);

    const qsizetype endAt = text.lastIndexOf(endFlag());
    if (endAt < 0)
        return;
    QStringView kept = text.left(endAt);
    const qsizetype startAt = kept.indexOf(startFlag());
    if (startAt >= 0)
        kept = kept.mid(startAt + startFlag().size());
    partner.consoleStrategyDidGatherLocalVarsDebugInfo(this, kept.toString());
}
