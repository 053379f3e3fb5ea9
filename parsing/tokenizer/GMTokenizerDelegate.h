// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <cstdint>

class GMTokenizer;

// Answers the grammar kind of a token text (for delimited strings: start marker, comma, end
// marker); 0 means none.
class GMTokenizerDelegate {
public:
    virtual ~GMTokenizerDelegate() = default;
    virtual std::int64_t tokenizerTokenKindForStringValue(GMTokenizer& tokenizer,
                                                          const QString& stringValue) = 0;
};
