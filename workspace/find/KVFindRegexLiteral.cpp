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

// A line end as the search counts lines, and the other characters "." leaves out.
bool isLineEnd(char32_t c) {
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Reads an expression for `requiredLiteral`: whether it stays on one line, and the longest run
// of plain characters of its top level.
class RequiredReader {
public:
    RequiredReader(const char16_t* d, qsizetype n) : d(d), n(n) {}

    QString read() {
        if (!sequence(0) || i != n)
            return {};
        endRun();
        return best.size() >= 2 ? best : QString();
    }

private:
    // A sequence up to the end, or up to the ")" that closes a group at `depth` > 0.
    bool sequence(int depth) {
        while (i < n) {
            const char16_t c = d[i];
            if (c == u')')
                return depth > 0;
            if (c == u'|') {
                if (depth == 0) // an alternative may leave out any text
                    return false;
                ++i;
                continue;
            }
            bool plain = false;
            char16_t character = 0;
            if (!atom(depth, &plain, &character))
                return false;
            int atLeast = 1;
            if (!quantifier(&atLeast))
                return false;
            if (depth > 0)
                continue;
            if (plain && atLeast > 0) {
                run.append(QChar(character));
                if (repeated) // what follows need not come right after it
                    endRun();
            } else {
                endRun();
            }
        }
        return depth == 0;
    }

    // One element; `plain` when it is a plain ASCII character (given in `character`).
    bool atom(int depth, bool* plain, char16_t* character) {
        const char16_t c = d[i];
        if (c == u'(') {
            ++i;
            if (i < n && d[i] == u'?') {
                // Non-capturing, atomic, look-around and named groups; inline options are not read.
                ++i;
                if (i < n && (d[i] == u':' || d[i] == u'>' || d[i] == u'=' || d[i] == u'!')) {
                    ++i;
                } else if (i + 1 < n && d[i] == u'<' && (d[i + 1] == u'=' || d[i + 1] == u'!')) {
                    i += 2;
                } else if (i < n && d[i] == u'<') {
                    while (i < n && d[i] != u'>')
                        ++i;
                    if (i == n)
                        return false;
                    ++i;
                } else {
                    return false;
                }
            }
            if (!sequence(depth + 1) || i == n)
                return false;
            ++i; // the ")"
            return true;
        }
        if (c == u'[')
            return classStaysOnLine();
        if (c == u'\\') {
            if (i + 1 >= n)
                return false;
            const char16_t e = d[i + 1];
            i += 2;
            if (isQuotable(e)) {
                *plain = e >= 0x20 && e < 0x7F;
                *character = e;
                return true;
            }
            // Classes without a line end, zero-width assertions and a tab.
            return QLatin1StringView("dwShbBAzZt").contains(QChar(e));
        }
        if (c == u'*' || c == u'+' || c == u'?' || c == u'{')
            return false; // a quantifier with nothing before it
        ++i;
        if (c == u'.' || c == u'^' || c == u'$')
            return true;
        if (QChar::isHighSurrogate(c) || QChar::isLowSurrogate(c))
            return true;
        if (isLineEnd(c))
            return false;
        *plain = c >= 0x20 && c < 0x7F;
        *character = c;
        return true;
    }

    // A class "[...]" of characters, ranges and the escapes "\\d", "\\w", "\\S", "\\h" or
    // quoted characters, none of them a line end.
    bool classStaysOnLine() {
        ++i;
        if (i < n && (d[i] == u'^' || d[i] == u']' || d[i] == u':'))
            return false;
        char16_t last = 0;
        bool previous = false;
        while (i < n && d[i] != u']') {
            char16_t c = d[i];
            if (c == u'[' || ((c == u'&' || c == u'-') && i + 1 < n && d[i + 1] == c))
                return false;
            if (c == u'\\') {
                if (i + 1 >= n)
                    return false;
                const char16_t e = d[i + 1];
                i += 2;
                if (QLatin1StringView("dwSh").contains(QChar(e))) {
                    previous = false;
                    continue;
                }
                if (!isQuotable(e))
                    return false;
                c = e;
            } else if (c == u'-' && previous && i + 1 < n && d[i + 1] != u']') {
                char16_t to = d[i + 1];
                i += 2;
                if (to == u'\\') {
                    if (i >= n || !isQuotable(d[i]))
                        return false;
                    to = d[i++];
                }
                if (to == u'[' || to < last || (last <= u'\r' && to >= u'\n') ||
                    (last <= 0x85 && to >= 0x85) || (last <= 0x2029 && to >= 0x2028))
                    return false;
                previous = false;
                continue;
            } else {
                ++i;
            }
            if (isLineEnd(c))
                return false;
            last = c;
            previous = true;
        }
        if (i == n)
            return false;
        ++i;
        return true;
    }

    // A quantifier after an element, if any: the fewest times the element is there, and whether
    // it may be there more than once.
    bool quantifier(int* atLeast) {
        repeated = false;
        if (i == n)
            return true;
        const char16_t c = d[i];
        if (c == u'*' || c == u'?') {
            *atLeast = 0;
            repeated = c == u'*';
            ++i;
        } else if (c == u'+') {
            repeated = true;
            ++i;
        } else if (c == u'{') {
            ++i;
            int low = 0;
            qsizetype digits = 0;
            while (i < n && d[i] >= u'0' && d[i] <= u'9' && digits < 6) {
                low = low * 10 + (d[i] - u'0');
                ++i;
                ++digits;
            }
            if (digits == 0)
                return false;
            *atLeast = low;
            repeated = true;
            while (i < n && d[i] != u'}') {
                if (d[i] != u',' && (d[i] < u'0' || d[i] > u'9'))
                    return false;
                ++i;
            }
            if (i == n)
                return false;
            ++i;
        } else {
            return true;
        }
        if (i < n && (d[i] == u'?' || d[i] == u'+')) // lazy or possessive
            ++i;
        if (i < n && (d[i] == u'*' || d[i] == u'+' || d[i] == u'?' || d[i] == u'{'))
            return false;
        return true;
    }

    void endRun() {
        if (run.size() > best.size())
            best = run;
        run.clear();
    }

    const char16_t* d;
    const qsizetype n;
    qsizetype i = 0;
    bool repeated = false;
    QString run;
    QString best;
};

} // namespace

QString requiredLiteral(const QString& expression) {
    if (expression.contains(QLatin1StringView("\\Q")) || expression.contains(QLatin1StringView("\\E")))
        return {};
    return RequiredReader(reinterpret_cast<const char16_t*>(expression.utf16()), expression.size()).read();
}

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
