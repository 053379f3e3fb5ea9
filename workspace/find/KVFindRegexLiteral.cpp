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

// Where the expression's first element begins, past the zero-width assertions "^" and "\\b".
qsizetype pastAssertions(const char16_t* d, qsizetype n) {
    qsizetype i = 0;
    for (;;) {
        if (i < n && d[i] == u'^')
            ++i;
        else if (i + 1 < n && d[i] == u'\\' && d[i + 1] == u'b')
            i += 2;
        else
            return i;
    }
}

// Adds the ASCII members of "\\d", "\\w" or "\\s" and the bytes of the characters beyond ASCII
// they also hold; false for another escape letter.
bool addClassEscape(char16_t letter, std::bitset<256>& bytes) {
    const auto addRange = [&bytes](unsigned from, unsigned to) {
        for (unsigned c = from; c <= to; ++c)
            bytes.set(c);
    };
    switch (letter) {
    case u'w':
        addRange('a', 'z');
        addRange('A', 'Z');
        bytes.set('_');
        [[fallthrough]];
    case u'd':
        addRange('0', '9');
        break;
    case u's':
        addRange('\t', '\r');
        bytes.set(' ');
        break;
    default:
        return false;
    }
    addRange(0x80, 0xFF);
    return true;
}

// The bytes of a class "[...]" that begins at d[i]; `end` gets the place after it. None for a
// negated or nested class, set operations, or an escape that is no plain character or "\\d",
// "\\w", "\\s".
std::optional<std::bitset<256>> classBytes(const char16_t* d, qsizetype n, qsizetype i, qsizetype* end) {
    std::bitset<256> bytes;
    ++i;
    // A negated class, one that begins with "]", or a property ("[:Letter:]").
    if (i < n && (d[i] == u'^' || d[i] == u']' || d[i] == u':'))
        return std::nullopt;
    bool previous = false; // a plain character came last, which a "-" may make a range's start
    char16_t last = 0;
    while (i < n && d[i] != u']') {
        char16_t c = d[i];
        // A nested class or a set operation ("&&", "--").
        if (c == u'[' || ((c == u'&' || c == u'-') && i + 1 < n && d[i + 1] == c))
            return std::nullopt;
        if (c == u'-' && previous && i + 1 < n && d[i + 1] != u']') {
            char16_t to = d[i + 1];
            qsizetype next = i + 2;
            if (to == u'\\') {
                if (i + 2 >= n || !isQuotable(d[i + 2]))
                    return std::nullopt;
                to = d[i + 2];
                next = i + 3;
            }
            if (to == u'[' || to < last)
                return std::nullopt;
            for (char16_t x = last; x <= to && x < 0x80; ++x)
                bytes.set(x);
            if (to >= 0x80)
                bytes |= std::bitset<256>().set() << 128;
            previous = false;
            i = next;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 >= n)
                return std::nullopt;
            if (addClassEscape(d[i + 1], bytes)) {
                previous = false;
                i += 2;
                continue;
            }
            if (!isQuotable(d[i + 1]))
                return std::nullopt;
            c = d[i + 1];
            ++i;
        }
        if (c >= 0x80)
            bytes |= std::bitset<256>().set() << 128;
        else
            bytes.set(c);
        previous = true;
        last = c;
        ++i;
    }
    if (i == n)
        return std::nullopt;
    *end = i + 1;
    return bytes;
}

} // namespace

QString leadingLiteral(const QString& expression, bool matchCase) {
    if (!matchCase || expression.contains(u'|'))
        return {};
    const auto* d = reinterpret_cast<const char16_t*>(expression.utf16());
    const qsizetype n = expression.size();
    qsizetype i = pastAssertions(d, n);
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

std::optional<std::bitset<256>> firstBytes(const QString& expression, bool matchCase) {
    if (expression.contains(u'|'))
        return std::nullopt;
    const auto* d = reinterpret_cast<const char16_t*>(expression.utf16());
    const qsizetype n = expression.size();
    const qsizetype i = pastAssertions(d, n);
    std::optional<std::bitset<256>> bytes;
    qsizetype next = i;
    if (i < n && d[i] == u'[') {
        bytes = classBytes(d, n, i, &next);
    } else if (i + 1 < n && d[i] == u'\\') {
        std::bitset<256> escaped;
        if (addClassEscape(d[i + 1], escaped)) {
            bytes = escaped;
            next = i + 2;
        }
    }
    if (!bytes || (next < n && allowsNone(d[next])))
        return std::nullopt;
    if (!matchCase) {
        // A letter matches its other case, and characters beyond ASCII may fold onto ASCII ones.
        for (unsigned c = 'a'; c <= 'z'; ++c) {
            if (bytes->test(c) || bytes->test(c - 32)) {
                bytes->set(c);
                bytes->set(c - 32);
            }
        }
        *bytes |= std::bitset<256>().set() << 128;
    }
    return bytes;
}

} // namespace KVFindRegexLiteral
