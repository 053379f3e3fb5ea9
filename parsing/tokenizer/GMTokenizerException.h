// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <stdexcept>

// Raised when the tokenizer's configuration is misused (a character range a table cannot
// hold). It carries the name and reason callers may log or test for; tokenizing itself never
// raises.
class GMTokenizerException : public std::runtime_error {
public:
    GMTokenizerException(const QString& name, const QString& reason)
        : std::runtime_error(reason.toStdString()), m_name(name), m_reason(reason) {}

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }

    // The name of the exception a table raises for a character outside 0..255.
    static QString rangeExceptionName() { return QStringLiteral("GMRangeException"); }

private:
    QString m_name;
    QString m_reason;
};
