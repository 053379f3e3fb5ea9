// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

#include <QString>

#include <array>
#include <vector>

// Reads Python's string literals: an optional prefix of one or two letters (those added with
// addPrefix), then a quote, as one token. A string in one quote runs to its closing quote or,
// when that is missing, to the end of its line (a backslash carries it over a line end); a
// triple-quoted one runs over lines to its closing quotes. A backslash always takes the
// character after it, in raw strings too, so an escaped quote closes nothing.
//
// A string without prefix in one quote is a quoted-string token. Every other string is a
// delimited-string token whose kind is the tokenizer delegate's answer for its opener and its
// closing quotes joined by a comma ("r\",\"", "\"\"\",\"\"\""), whether or not they were
// found. A triple quote that is never closed is the symbol of its three quotes, and the text
// after it is read as code; before a prefix, it leaves the prefix's letters to the fallback,
// as does any letter that begins no string.
class LXPythonStringState final : public GMTokenizerState {
public:
    LXPythonStringState();

    // A prefix of one or two ASCII letters; adding one again changes nothing.
    void addPrefix(const QString& prefix);

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
    bool enclosesText() const override { return true; }

private:
    // The quote forms, in the order of an opener's kind keys.
    enum Form { DoubleQuote, TripleDoubleQuote, SingleQuote, TripleSingleQuote, formCount };
    struct Opener {
        QString prefix;
        std::array<QString, formCount> keys; // prefix and quotes, a comma, the quotes
    };
    // The opener of the letters `a` and `b` (-1 for a one-letter prefix); -1 when none.
    int openerOf(GMChar a, GMChar b) const;
    static bool readSingleQuoted(GMReader& r, GMChar quote);
    static bool readTripleQuoted(GMReader& r, GMChar quote);

    std::vector<Opener> m_openers; // the first one has no prefix
    std::array<bool, 128> m_prefixLetters{};
};
