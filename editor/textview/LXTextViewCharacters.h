// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The character classes and bracket partners the text view's commands share.

#include "editor/support/LXLineEnds.h"
#include "platform/NotFound.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cwctype>

namespace LXTextViewCharacters {

constexpr std::uint64_t kNotFound = std::uint64_t(platform::NotFound);

inline bool isNewline(QChar c) {
    return LXIsLineEnd(c);
}
inline bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
inline bool isWhitespaceOrNewline(QChar c) {
    return isBlank(c) || isNewline(c) || c.isSpace();
}
// The C library's classes: ASCII by its table, above 127 by the locale's wide classes.
inline bool cIsSpace(QChar c) {
    return c.unicode() < 128 ? std::isspace(c.unicode()) != 0 : std::iswspace(c.unicode()) != 0;
}
inline bool cIsAlnum(QChar c) {
    return c.unicode() < 128 ? std::isalnum(c.unicode()) != 0 : std::iswalnum(c.unicode()) != 0;
}
inline bool cIsUpper(QChar c) {
    return c.unicode() < 128 ? std::isupper(c.unicode()) != 0 : std::iswupper(c.unicode()) != 0;
}
inline bool cIsLower(QChar c) {
    return c.unicode() < 128 ? std::islower(c.unicode()) != 0 : std::iswlower(c.unicode()) != 0;
}

// A character of a Python name.
inline bool isIdentifierCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Whether the name that ends at `end` of `text` is a whole string prefix (f, r, b, u, rb, fr, in
// either case), so that a quote typed there opens a string rather than being an apostrophe.
inline bool endsWithStringPrefix(const QString& text, qsizetype end) {
    qsizetype start = end;
    while (start > 0 && end - start < 3 && isIdentifierCharacter(text.at(start - 1)))
        --start;
    if (start == end || (start > 0 && isIdentifierCharacter(text.at(start - 1))))
        return false;
    const QString word = text.mid(start, end - start).toLower();
    return word == u"f" || word == u"r" || word == u"b" || word == u"u" || word == u"rb" || word == u"br" ||
           word == u"fr" || word == u"rf";
}

inline std::uint64_t countNewlines(const QString& s) {
    return std::uint64_t(std::count_if(s.begin(), s.end(), isNewline));
}

// The opener a closer closes (")" → "(", ">" → "<"); none for other characters.
inline QChar partnerOpenerOf(QChar c) {
    switch (c.unicode()) {
    case u')':
        return u'(';
    case u']':
        return u'[';
    case u'}':
        return u'{';
    case u'>':
        return u'<';
    default:
        return {};
    }
}

// The closer of an opener ("(" → ")"); none for other characters.
inline QChar closerOf(QChar c) {
    switch (c.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    default:
        return {};
    }
}

inline bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// What the offset lies in, by a scan of its own line's text before it, with backslash escapes:
// code, a comment, an unclosed string, or the replacement field of an f-string (`f"{x` — code
// again, where a quote opens a nested string).
enum class LineContext { Code, Comment, String, FStringField };
inline LineContext lineContextAt(const QString& text, std::uint64_t offset, const QString& commentMarker) {
    qsizetype start = qsizetype(std::min<std::uint64_t>(offset, std::uint64_t(text.size())));
    const qsizetype end = start;
    while (start > 0 && !isNewline(text.at(start - 1)))
        --start;
    QChar open;          // the quote of the string the scan is in
    bool format = false; // that string is an f-string
    int depth = 0;       // replacement fields open in it
    QChar nested;        // the quote of a string inside a field
    const auto prefixHasF = [&](qsizetype quoteAt) {
        qsizetype s = quoteAt;
        while (s > start && quoteAt - s < 3 && isIdentifierCharacter(text.at(s - 1)))
            --s;
        return text.mid(s, quoteAt - s).contains(u'f', Qt::CaseInsensitive);
    };
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text.at(i);
        if (nested != QChar()) {
            if (c == u'\\')
                ++i;
            else if (c == nested)
                nested = QChar();
        } else if (open != QChar() && depth == 0) {
            if (c == u'\\')
                ++i;
            else if (c == open)
                open = QChar();
            else if (format && c == u'{' && i + 1 < end && text.at(i + 1) == u'{')
                ++i; // "{{" is a brace of the text
            else if (format && c == u'{')
                depth = 1;
        } else if (open != QChar()) {
            if (c == open)
                open = QChar(), depth = 0; // the f-string's own quote ends it, as Python 3.11 reads it
            else if (isQuote(c))
                nested = c;
            else if (c == u'{' || c == u'[' || c == u'(')
                ++depth;
            else if (c == u'}' || c == u']' || c == u')')
                --depth;
        } else if (!commentMarker.isEmpty() && QStringView(text).mid(i).startsWith(commentMarker)) {
            return LineContext::Comment;
        } else if (isQuote(c)) {
            open = c;
            format = prefixHasF(i);
        }
    }
    if (nested != QChar())
        return LineContext::String;
    if (open != QChar())
        return depth > 0 ? LineContext::FStringField : LineContext::String;
    return LineContext::Code;
}

// Whether a line's text leaves a triple-quoted string open at its end (`"""Summary`,
// `x = f('''a`): what follows on the next lines is that string's text.
inline bool opensTripleQuotedString(QStringView line) {
    QChar open;          // the quote of the string the scan is in
    bool triple = false; // that string is triple-quoted
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const bool three = i + 2 < line.size() && line.at(i + 1) == c && line.at(i + 2) == c;
        if (open != QChar()) {
            if (c == u'\\') {
                ++i;
            } else if (c == open && (!triple || three)) {
                open = QChar();
                i += triple ? 2 : 0;
            }
        } else if (c == u'#') {
            return false;
        } else if (isQuote(c)) {
            open = c;
            triple = three;
            i += three ? 2 : 0;
        }
    }
    return open != QChar() && triple;
}

// Whether the offset lies in a comment or an unclosed string of its own line.
inline bool isInCommentOrString(const QString& text, std::uint64_t offset, const QString& commentMarker) {
    const LineContext context = lineContextAt(text, offset, commentMarker);
    return context == LineContext::Comment || context == LineContext::String;
}

} // namespace LXTextViewCharacters
