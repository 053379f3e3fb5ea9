// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindRegexLiteral.h"

#include <QLatin1StringView>

namespace KVFindRegexLiteral {
namespace {

// The characters with a meaning of their own outside a class.
bool isSpecial(char16_t c) {
    return QLatin1StringView("\\.*?+[](){}^$|").contains(QChar(c));
}

// The characters a backslash makes plain; a letter or digit after it is a class, a reference
// or a named character instead.
bool isQuotable(char16_t c) {
    return isSpecial(c) || c == u'/' || c == u'-' || c == u'#' || c == u'"' || c == u'\'' || c == u':' ||
           c == u'=' || c == u'!' || c == u'<' || c == u'>' || c == u',' || c == u'&' || c == u'%' ||
           c == u'@';
}

// A quantifier that lets the character before it be there no times.
bool allowsNone(char16_t c) {
    return c == u'*' || c == u'?' || c == u'{';
}

} // namespace

QString leadingLiteral(const QString& expression, bool matchCase) {
    if (!matchCase || expression.contains(u'|'))
        return {};
    const auto* d = reinterpret_cast<const char16_t*>(expression.utf16());
    const qsizetype n = expression.size();
    qsizetype i = 0;
    for (;;) {
        if (i < n && d[i] == u'^')
            ++i;
        else if (i + 1 < n && d[i] == u'\\' && d[i + 1] == u'b')
            i += 2;
        else
            break;
    }
    QString literal;
    while (i < n) {
        char16_t character = d[i];
        qsizetype next = i + 1;
        if (character == u'\\') {
            if (next == n || !isQuotable(d[next]))
                break;
            character = d[next++];
        } else if (character < 0x20 || character >= 0x7F || isSpecial(character)) {
            break;
        }
        if (next < n && allowsNone(d[next]))
            break;
        literal.append(QChar(character));
        if (next < n && d[next] == u'+') // repeated: what follows need not come next
            break;
        i = next;
    }
    return literal;
}

} // namespace KVFindRegexLiteral
