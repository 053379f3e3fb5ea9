// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategy.h"

// Gathers the debugger's stack listing up to its prompt; prints nothing.
class KVConsoleStrategyStackTrace final : public KVConsoleStrategy {
public:
    static QString endOfGatherDebugInfoFlag() { return QStringLiteral("(Pdb)"); }

    void reset() override { m_buffer = QString(QLatin1String("")); }
    void handleMessagefromStdoutWithPartner(const QString& message,
                                            KVConsoleStrategyPartner& partner) override;

    const QString& buffer() const { return m_buffer; }
    void setBuffer(const QString& buffer) { m_buffer = buffer; }

private:
    QString m_buffer;
};
