// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GramletAdditions.h"

#include "parsing/tokenizer/GMCharacterClass.h"

// Strips one leading character and a matching trailing one: "'ab'" and "'ab" both give "ab", while
// "ab'" comes back unchanged.
QString stringByTrimmingQuotes(const QString& text) {
    const qsizetype n = text.size();
    if (n < 2)
        return text;
    const QChar first = text.at(0);
    if (gmchar::isLetterOrDigit(first.unicode()))
        return text;
    if (text.at(n - 1) == first)
        return text.mid(1, n - 2);
    return text.mid(1);
}
