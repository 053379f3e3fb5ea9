// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterSet.h"

#include <QString>

#include <optional>

// One kind of delimited string: its start marker, its end marker (empty: the string ends where
// its allowed characters end) and the characters allowed inside (none: every character).
class GMDelimitDescriptor {
public:
    GMDelimitDescriptor() = default;
    GMDelimitDescriptor(const QString& startMarker, const QString& endMarker,
                        const std::optional<GMCharacterSet>& characterSet)
        : m_startMarker(startMarker), m_endMarker(endMarker), m_characterSet(characterSet) {}

    static GMDelimitDescriptor
    descriptorWithStartMarkerEndMarkerCharacterSet(const QString& startMarker, const QString& endMarker,
                                                   const std::optional<GMCharacterSet>& characterSet) {
        return GMDelimitDescriptor(startMarker, endMarker, characterSet);
    }

    // Two descriptors without a character set are equal when their markers are.
    bool operator==(const GMDelimitDescriptor& other) const = default;
    QString description() const;

    const QString& startMarker() const { return m_startMarker; }
    void setStartMarker(const QString& s) { m_startMarker = s; }
    const QString& endMarker() const { return m_endMarker; }
    void setEndMarker(const QString& s) { m_endMarker = s; }
    const std::optional<GMCharacterSet>& characterSet() const { return m_characterSet; }
    void setCharacterSet(const std::optional<GMCharacterSet>& set) { m_characterSet = set; }

private:
    QString m_startMarker;
    QString m_endMarker;
    std::optional<GMCharacterSet> m_characterSet;
};
