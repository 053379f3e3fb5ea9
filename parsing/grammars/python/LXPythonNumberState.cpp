// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXPythonNumberState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The value of `c` as a digit of the radix, or -1 when it is none. Clearing bit 0x20 folds lower
// case onto upper, so 'a' and 'A' both give 10. The end of input, -1, is no digit either.
int digitOf(GMChar c, int radix) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (radix == 16 && gmchar::isAsciiHexLetter(c))
        d = (c & ~0x20) - 'A' + 10;
    // Turns down digits too large for the radix, such as '8' in radix 8.
    return d < radix ? d : -1;
}

} // namespace

// Takes one digit a round and remembers where the round began, so that whatever ends the run is
// given back to the reader.
bool LXPythonNumberState::readDigits(GMReader& r, int radix, bool leadingSeparator) {
    const std::uint64_t start = r.offset();
    bool took = false;
    for (;;) {
        const std::uint64_t at = r.offset();
        GMChar c = r.read();
        // A low line counts only with a digit right behind it. In `1__0` the second low line is no
        // digit, so the reader goes back to before the first and the run is just `1`.
        if (c == '_' && (took || leadingSeparator)) {
            c = r.read();
            if (digitOf(c, radix) < 0) {
                r.setOffset(at);
                break;
            }
        }
        if (digitOf(c, radix) < 0) {
            r.setOffset(at);
            break;
        }
        took = true;
        leadingSeparator = false;
    }
    if (!took)
        r.setOffset(start);
    return took;
}

// Adds up in double, so a long literal loses precision instead of overflowing. "_1F" in radix 16
// passes over the low line and gives 1 * 16 + 15 = 31.
double LXPythonNumberState::digitsValue(QStringView text, int radix) {
    double value = 0;
    for (const QChar ch : text) {
        const int d = digitOf(ch.unicode(), radix);
        if (d >= 0)
            value = value * radix + d;
    }
    return value;
}

GMTokenPtr LXPythonNumberState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin,
                                                                         GMTokenizer& t) {
    // Sets m_offset to where the literal begins. The reader is then put back there, so that `cin`
    // is read again with the rest.
    resetWithReader(r);
    const std::uint64_t start = m_offset;
    r.setOffset(start);
    const auto peek = [&r] {
        const GMChar c = r.read();
        // The end of input is not unread, as no character was taken.
        if (c != -1)
            r.unread();
        return c;
    };

    int radix = 10;
    bool radixTaken = false;
    if (cin == '0') {
        r.read();
        const GMChar letter = r.read();
        const int prefixed = letter == 'x' || letter == 'X'   ? 16
                             : letter == 'o' || letter == 'O' ? 8
                             : letter == 'b' || letter == 'B' ? 2
                                                              : 0;
        // A prefix counts only with a digit after it. `0x` followed by none goes back to the start
        // and is read in radix 10, which gives `0` and leaves the x.
        if (prefixed && readDigits(r, prefixed, true)) {
            radix = prefixed;
            radixTaken = true;
        } else {
            r.setOffset(start);
        }
    }
    bool imaginaryAllowed = false;
    if (!radixTaken) {
        const bool whole = readDigits(r, 10, false);
        bool fraction = false;
        if (peek() == '.') {
            r.read();
            fraction = readDigits(r, 10, false);
            if (!whole && !fraction) {
                // A full stop before no digit: an operator, "." or "...".
                r.setOffset(start + 1);
                GMTokenizerState* f = nextTokenizerStateForTokenizer(cin, t);
                return f && f != this ? f->nextTokenFromReaderStartingWithTokenizer(r, cin, t) : nullptr;
            }
        }
        const GMChar e = peek();
        // An exponent needs a digit after its optional sign. In `1else` nothing after the e is
        // one, so the reader returns to the e and the number is `1`.
        if (e == 'e' || e == 'E') {
            const std::uint64_t at = r.offset();
            r.read();
            const GMChar sign = peek();
            if (sign == '+' || sign == '-')
                r.read();
            if (!readDigits(r, 10, false))
                r.setOffset(at);
        }
        // Still false after a radix prefix, so the j of `0x1j` is left for the next token.
        imaginaryAllowed = true;
    }
    const GMChar j = peek();
    if (imaginaryAllowed && (j == 'j' || j == 'J'))
        r.read();

    const std::uint64_t end = r.offset();
    QString text;
    if (r.hasString()) {
        text = tokenText(QStringView(r.string()).mid(qsizetype(start), qsizetype(end - start)));
    } else {
        // A stream has no text to cut from, so the literal's characters are read a second time
        // into the buffer, which leaves the reader at `end` again.
        r.setOffset(start);
        while (r.offset() < end)
            append(r.read());
        text = tokenText(QStringView(m_buffer.data(), qsizetype(m_buffer.size())));
    }
    double value = 0;
    if (radix != 10) {
        value = digitsValue(QStringView(text).mid(2), radix);
    } else {
        // std::from_chars knows neither low lines nor the imaginary suffix, so `1_000.5j` is
        // passed on as "1000.5".
        std::string digits;
        digits.reserve(std::size_t(text.size()));
        for (const QChar ch : text) {
            if (ch != u'_' && ch != u'j' && ch != u'J')
                digits.push_back(char(ch.unicode()));
        }
        // Read in the C locale whatever the program's is; a value too large is infinite.
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            const std::size_t e = digits.find_first_of("eE");
            // std::from_chars reports too large and too small alike and leaves `value` alone; the
            // exponent's sign tells them apart. `1e400` becomes infinite and `1e-400` becomes 0.
            value = e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-' ? 0 : HUGE_VAL;
        }
    }
    GMTokenPtr token =
        GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeNumber, std::move(text), value);
    token->setOffset(start);
    return token;
}
