// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategy.h"

// Picks the printout of the local variables out of the debugger's answer; prints nothing.
// A long printout may come in several pieces: from the piece holding the start marker on,
// they are kept until the one holding the end marker.
class KVConsoleStrategyLocalVars final : public KVConsoleStrategy {
public:
    static QString startFlag() { return QStringLiteral("___START___"); }
    static QString endFlag() { return QStringLiteral("___END___"); }

    void reset() override;
    void handleMessagefromStdoutWithPartner(const QString& message,
                                            KVConsoleStrategyPartner& partner) override;

private:
    QString m_pieces; // the printout so far, from its start marker; empty when none is open
};
