// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterClass.h"

#include <QString>

#include <utility>
#include <vector>

// A set of characters, as ranges (both ends included), possibly inverted. Value type; equal
// sets compare equal whatever order their ranges were added in.
class GMCharacterSet {
public:
    GMCharacterSet() = default;

    static GMCharacterSet characterSetWithRange(GMChar first, GMChar last);
    static GMCharacterSet characterSetWithCharactersInString(const QString& characters);
    // Line feed to carriage return, U+0085, U+2028 and U+2029.
    static GMCharacterSet newlineCharacterSet();

    GMCharacterSet& addRange(GMChar first, GMChar last);
    GMCharacterSet invertedSet() const;

    bool characterIsMember(GMChar c) const;

    bool operator==(const GMCharacterSet& other) const {
        return m_inverted == other.m_inverted && m_ranges == other.m_ranges;
    }
    QString description() const;

private:
    std::vector<std::pair<GMChar, GMChar>> m_ranges; // sorted, disjoint, not adjacent
    bool m_inverted = false;
};
