// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyLocalVars.h"

#include "debug/console/KVConsoleStrategyPartner.h"

namespace {

// Whitespace, line ends and both quote characters.
bool isTrimmed(QChar c)
{
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

void KVConsoleStrategyLocalVars::reset()
{
    m_pieces.clear();
}

void KVConsoleStrategyLocalVars::handleMessagefromStdoutWithPartner(const QString& piece,
                                                                   KVConsoleStrategyPartner& partner)
{
    const QString message = m_pieces.isEmpty() || piece.contains(startFlag()) ? piece : m_pieces + piece;
    m_pieces.clear();
    if (!message.contains(endFlag())) {
        if (const qsizetype startAt = message.lastIndexOf(startFlag()); startAt >= 0)
            m_pieces = message.mid(startAt);
        return;
    }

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
