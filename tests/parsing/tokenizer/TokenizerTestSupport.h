// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Short names of the token types, so expected token lists read as "W:foo S:<= N:5".
inline QString tokenTypeLetter(std::int64_t type) {
    switch (type) {
    case GMTokenTypeNumber:
        return QStringLiteral("N");
    case GMTokenTypeQuotedString:
        return QStringLiteral("Q");
    case GMTokenTypeSymbol:
        return QStringLiteral("S");
    case GMTokenTypeWord:
        return QStringLiteral("W");
    case GMTokenTypeWhitespace:
        return QStringLiteral("_");
    case GMTokenTypeComment:
        return QStringLiteral("C");
    case GMTokenTypeDelimitedString:
        return QStringLiteral("D");
    case GMTokenTypeURL:
        return QStringLiteral("U");
    case GMTokenTypeEmail:
        return QStringLiteral("E");
    default:
        return QStringLiteral("?");
    }
}

// Every token of `text` as "type:text", joined by single spaces, after `setUp` configured the
// tokenizer.
inline QString tokenList(const QString& text, const std::function<void(GMTokenizer&)>& setUp = {}) {
    GMTokenizer t;
    if (setUp)
        setUp(t);
    t.setString(text);
    QStringList out;
    for (const GMTokenPtr& token : t)
        out << tokenTypeLetter(token->tokenType()) + QLatin1Char(':') + token->stringValue();
    return out.join(QLatin1Char(' '));
}
