// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMCharacterSet.h"

#include <QStringList>

#include <algorithm>

// Builds sets of UTF-16 units as ranges and tests characters against them. The static builders go
// through addRange, which restores the sorted, merged form after each addition. The membership
// test relies on that order, and inversion only flips a flag, leaving the ranges as they were.
GMCharacterSet GMCharacterSet::characterSetWithRange(GMChar first, GMChar last) {
    GMCharacterSet set;
    set.addRange(first, last);
    return set;
}

GMCharacterSet GMCharacterSet::characterSetWithCharactersInString(const QString& characters) {
    GMCharacterSet set;
    // A character stored as a surrogate pair adds its two halves as separate members.
    for (QChar ch : characters)
        set.addRange(ch.unicode(), ch.unicode());
    return set;
}

GMCharacterSet GMCharacterSet::newlineCharacterSet() {
    GMCharacterSet set;
    set.addRange(0x0A, 0x0D).addRange(0x85, 0x85).addRange(0x2028, 0x2029);
    return set;
}

GMCharacterSet& GMCharacterSet::addRange(GMChar first, GMChar last) {
    if (first > last)
        return *this;
    m_ranges.emplace_back(first, last);
    std::sort(m_ranges.begin(), m_ranges.end());
    std::vector<std::pair<GMChar, GMChar>> merged;
    for (const auto& r : m_ranges) {
        // The + 1 joins neighbours as well as overlaps: 97-99 and 100-102 become 97-102, so equal
        // sets end up with equal vectors for operator==.
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    m_ranges = std::move(merged);
    return *this;
}

GMCharacterSet GMCharacterSet::invertedSet() const {
    GMCharacterSet set = *this;
    set.m_inverted = !m_inverted;
    return set;
}

bool GMCharacterSet::characterIsMember(GMChar c) const {
    bool in = false;
    for (const auto& r : m_ranges) {
        // The ranges are sorted, so no later one can hold c.
        if (c < r.first)
            break;
        if (c <= r.second) {
            in = true;
            break;
        }
    }
    // With ranges from 0 up, an inverted set counts -1, the end of input, as a member.
    return in != m_inverted;
}

QString GMCharacterSet::description() const {
    QStringList parts;
    for (const auto& r : m_ranges)
        parts << QStringLiteral("%1-%2").arg(r.first, 0, 16).arg(r.second, 0, 16);
    return (m_inverted ? QStringLiteral("!") : QString()) + QLatin1Char('[') + parts.join(QLatin1Char(' ')) +
           QLatin1Char(']');
}
