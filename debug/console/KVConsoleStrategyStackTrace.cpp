// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyStackTrace.h"

#include "debug/console/KVConsoleStrategyPartner.h"

// Gathers pieces until one ends with the prompt, then delivers the text before it; the buffer
// stays filled, so reset() must come before the next listing.
void KVConsoleStrategyStackTrace::handleMessagefromStdoutWithPartner(const QString& message,
                                                                     KVConsoleStrategyPartner& partner) {
    const QString flag = endOfGatherDebugInfoFlag();
    // Trimming only for this test lets "(Pdb) " with its trailing space count as the end.
    if (!message.trimmed().endsWith(flag)) {
        m_buffer += message;
        return;
    }
    m_buffer += QStringView(message).left(message.lastIndexOf(flag));
    partner.consoleStrategyDidGatherStackTraceDebugInfo(this, QString(m_buffer));
}
