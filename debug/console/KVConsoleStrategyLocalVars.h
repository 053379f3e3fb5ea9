// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategy.h"

// Picks the printout of the local variables out of the debugger's answer; prints nothing.
class KVConsoleStrategyLocalVars final : public KVConsoleStrategy {
public:
    static QString startFlag() { return QStringLiteral("___START___"); }
    static QString endFlag() { return QStringLiteral("___END___"); }

    void handleMessagefromStdoutWithPartner(const QString& message, KVConsoleStrategyPartner& partner) override;
};
