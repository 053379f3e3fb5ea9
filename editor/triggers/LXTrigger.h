// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One item of the completion pop-up: a text to insert and the placeholders the user steps
// through after inserting it. Placeholder ranges are relative: the first counts from where the
// text was inserted (`offset`), every further one from the end of the one before. A trigger
// made from a template ends with an empty range where the caret goes last.
//
// Templates write a placeholder as "${text}"; its text stays in the inserted text.
class LXTrigger {
public:
    LXTrigger(const QString& string, const QList<platform::Range>& ranges,
              const std::optional<QString>& specifier);

    static LXTrigger triggerWithTemplate(const QString& templateText) {
        return triggerWithTemplateSpecifier(templateText, std::nullopt);
    }
    static LXTrigger triggerWithTemplateSpecifier(const QString& templateText,
                                                  const std::optional<QString>& specifier);
    static LXTrigger triggerWithStringRanges(const QString& string, const QList<platform::Range>& ranges) {
        return LXTrigger(string, ranges, std::nullopt);
    }
    static LXTrigger triggerWithStringRangesSpecifier(const QString& string,
                                                      const QList<platform::Range>& ranges,
                                                      const std::optional<QString>& specifier) {
        return LXTrigger(string, ranges, specifier);
    }

    // "<LXTrigger 0x... offset:... hasMore:... score:... text>".
    QString description() const;
    LXTrigger copy() const { return *this; }
    // Same text, same ranges and the same exact-match wish; score, offset, index and specifier
    // are not compared.
    bool operator==(const LXTrigger& other) const;

    bool hasMoreRanges() const { return !m_ranges.isEmpty() && m_index < std::uint64_t(m_ranges.size()); }
    bool isFirst() const { return m_index == 0; }
    bool isLast() const { return !m_ranges.isEmpty() && m_index + 1 == std::uint64_t(m_ranges.size()); }
    // The range at `index`, then on to the next one; (not found, 0) when there are no ranges.
    platform::Range nextRange();
    void setNextRangeLocation(std::uint64_t location);
    void incrementNextRangeLocationBy(std::int64_t amount);
    void reset() { m_index = 0; }

    // The specifier made with; else the text up to and including its first "(" (the whole
    // text without one), worked out once.
    const QString& specifier() const;
    void setSpecifier(const QString& specifier) { m_specifier = specifier; }

    const QString& string() const { return m_string; }
    void setString(const QString& string) { m_string = string; }
    const QList<platform::Range>& ranges() const { return m_ranges; }
    void setRanges(const QList<platform::Range>& ranges) { m_ranges = ranges; }
    double score() const { return m_score; }
    void setScore(double score) { m_score = score; }
    bool wantsExactMatch() const { return m_wantsExactMatch; }
    void setWantsExactMatch(bool f) { m_wantsExactMatch = f; }
    std::uint64_t offset() const { return m_offset; }
    void setOffset(std::uint64_t offset) { m_offset = offset; }
    std::uint64_t index() const { return m_index; }
    void setIndex(std::uint64_t index) { m_index = index; }

private:
    QString m_string;
    QList<platform::Range> m_ranges;
    mutable std::optional<QString> m_specifier;
    bool m_wantsExactMatch = false;
    double m_score = 0;
    std::uint64_t m_index = 0;
    std::uint64_t m_offset = std::uint64_t(platform::NotFound);
};
