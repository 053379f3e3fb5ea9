// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QString>

#include <cstdint>
#include <exception>

// The failure of a match, alternative or predicate inside a parse. Each parser owns one,
// refills it before every raise and throws a pointer to it, so a failed trial neither copies
// nor allocates one; trials catch it and re-raise it with `throw;`. It never leaves the parse
// entry, which turns it into the error record.
class GMRecognitionException : public std::exception {
public:
    const char* what() const noexcept override { return "GMRecognitionException"; }

    const QString& name() const { return m_currentName; }
    const QString& reason() const { return m_currentReason; }
    const QString& currentName() const { return m_currentName; }
    void setCurrentName(const QString& name) { m_currentName = name; }
    const QString& currentReason() const { return m_currentReason; }
    void setCurrentReason(const QString& reason) { m_currentReason = reason; }
    const platform::Range& range() const { return m_range; }
    void setRange(const platform::Range& range) { m_range = range; }
    std::uint64_t lineNumber() const { return m_lineNumber; }
    void setLineNumber(std::uint64_t line) { m_lineNumber = line; }

private:
    QString m_currentName;
    QString m_currentReason;
    platform::Range m_range;
    std::uint64_t m_lineNumber = 0;
};
