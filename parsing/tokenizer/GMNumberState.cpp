// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMNumberState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "parsing/tokenizer/GramletAdditions.h"

#include <cmath>

// Turns the characters of one number into a token with a double value, or gives the input to
// another state when no digit turns up. A call clears the fields of the last number, takes the
// sign, and looks for a radix prefix and then a suffix, because the radix must be known before the
// first digit is added up. From the sign step on, m_c holds the character that was read but is not
// yet in the buffer, and the steps hand over through it. The exponent is kept apart and applied at
// the end by value().
GMNumberState::GMNumberState()
    : m_prefixRootNode(std::make_unique<GMSymbolRootNode>()),
      m_suffixRootNode(std::make_unique<GMSymbolRootNode>()) {}

// The trie recognises the prefix in the input and the table gives its radix, so a prefix needs
// both entries.
void GMNumberState::addPrefixForRadix(const QString& prefix, std::uint64_t radix) {
    m_prefixRootNode->add(prefix);
    m_radixForPrefix.insert(prefix, radix);
}

void GMNumberState::addSuffixForRadix(const QString& suffix, std::uint64_t radix) {
    m_suffixRootNode->add(suffix);
    m_radixForSuffix.insert(suffix, radix);
}

void GMNumberState::addGroupingSeparatorForRadix(GMChar c, std::uint64_t radix) {
    // -1 is the reader's end of input and must not become a separator.
    if (c == -1)
        return;
    m_separatorsForRadix[radix].insert(c);
}

void GMNumberState::removeGroupingSeparatorForRadix(GMChar c, std::uint64_t radix) {
    if (c == -1)
        return;
    auto it = m_separatorsForRadix.find(radix);
    if (it != m_separatorsForRadix.end())
        it->remove(c);
}

bool GMNumberState::isValidSeparatorForRadix(GMChar c, std::uint64_t radix) const {
    if (c == -1 || m_separatorsForRadix.isEmpty())
        return false;
    const auto it = m_separatorsForRadix.constFind(radix);
    return it != m_separatorsForRadix.constEnd() && it->contains(c);
}

GMTokenPtr GMNumberState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) {
    resetWithReaderStartingWith(r, cin);
    checkForPositiveNegativeFromReaderStartingWith(r, cin);
    // After a sign at the very end of the input there is nothing left to match.
    if (m_c != -1)
        checkForPrefixFromReaderStartingWith(r, m_c);
    // A prefix settles the radix, so no suffix is looked for after one. Without registered
    // suffixes the scan to the next whitespace is saved.
    if (!m_radixForSuffix.isEmpty() && m_prefix.isNull())
        checkForSuffixFromReaderStartingWithTokenizer(r, m_c, t);
    parseAllDigitsFromReaderStartingWith(r, m_c);
    if (!m_gotADigit)
        return checkForErroneousMatchFromReaderTokenizer(r, t);
    // The character after the number belongs to the next token; at the end of input nothing was
    // read that could go back.
    if (m_c != -1)
        r.unread();
    // The digits are added up without their sign, so it is applied once, after the fraction has
    // been added.
    if (m_isNegative)
        m_doubleValue = -m_doubleValue;
    if (!m_suffix.isNull())
        applySuffixFromReader(r);
    return makeToken(GMTokenTypeNumber, value());
}

void GMNumberState::resetWithReaderStartingWith(GMReader& r, GMChar cin) {
    resetWithReader(r);
    // Null, not just empty, marks "none found"; later steps test for it with isNull().
    m_prefix = QString();
    m_suffix = QString();
    m_base = 10;
    m_isNegative = false;
    m_originalCin = cin;
}

void GMNumberState::checkForPositiveNegativeFromReaderStartingWith(GMReader& r, GMChar cin) {
    if (cin == m_negativePrefix)
        m_isNegative = true;
    if (cin == m_negativePrefix || cin == m_positivePrefix) {
        append(cin);
        m_c = r.read();
    } else {
        m_c = cin;
    }
}

void GMNumberState::checkForPrefixFromReaderStartingWith(GMReader& r, GMChar cin) {
    if (!m_prefixRootNode->child(cin)) {
        // No prefix begins with this character (most numbers, and every "." and "-").
        m_base = 10;
        m_prefix = QString();
        m_c = cin;
        return;
    }
    const QString p = m_prefixRootNode->nextSymbolStartingWith(r, cin);
    const std::uint64_t radix = radixForPrefix(p);
    // An unregistered text has radix 0 and fails here.
    if (radix >= 2) {
        // Looks at the character after the prefix without consuming it; a prefix counts only with
        // a digit behind it.
        const GMChar next = r.read();
        if (next != -1)
            r.unread();
        if (isDigitForRadix(next, radix)) {
            // For "0x1F" with "0x" registered as 16, the buffer gets "0x", the radix becomes 16
            // and m_c moves on to '1'.
            appendString(p);
            m_prefix = p;
            m_base = radix;
            m_c = r.read();
            return;
        }
    }
    m_base = 10;
    m_prefix = QString();
    // Back to just after `cin`, which stays the current character.
    if (p.size() > 1)
        r.unread(std::uint64_t(p.size() - 1));
    m_c = cin;
}

void GMNumberState::checkForSuffixFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) {
    const GMWhitespaceState* ws = t.whitespaceState();
    const auto isSpace = [ws](GMChar c) { return ws && ws->isWhitespaceChar(c); };
    if (cin == -1 || isSpace(cin))
        return;
    // Finds the last character before whitespace or the end of input. With "h" registered as 16,
    // "1Fh" gives 'h', so the radix is 16 before the '1' is read. Only one character is looked up,
    // so a longer suffix is not found.
    GMChar last = cin;
    std::uint64_t consumed = 0;
    for (;;) {
        const GMChar x = r.read();
        if (x == -1)
            break;
        ++consumed;
        if (isSpace(x))
            break;
        last = x;
    }
    // Everything scanned goes back, since this step only sets the radix; the end of input was not
    // counted.
    r.unread(consumed);
    const QString s(QChar(char16_t(last & 0xFFFF)));
    const std::uint64_t radix = radixForSuffix(s);
    if (radix != 0) {
        m_suffix = s;
        m_base = radix;
    }
}

void GMNumberState::parseAllDigitsFromReaderStartingWith(GMReader& r, GMChar cin) {
    prepareToParseDigits(cin);
    // A number such as ".5" has no left side; its value starts from the 0 set in the preparation.
    if (m_c != m_decimalSeparator)
        parseLeftSideFromReader(r);
    if (m_base == 10 && m_allowsFloatingPoint)
        parseRightSideFromReader(r);
}

void GMNumberState::prepareToParseDigits(GMChar cin) {
    m_c = cin;
    m_gotADigit = false;
    m_isFraction = false;
    m_isNegativeExp = false;
    m_doubleValue = 0;
    m_exp = 0;
}

void GMNumberState::parseLeftSideFromReader(GMReader& r) {
    m_isFraction = false;
    m_doubleValue = absorbDigitsFromReader(r);
}

void GMNumberState::parseRightSideFromReader(GMReader& r) {
    if (m_c == m_decimalSeparator) {
        // The separator is taken only once the next character is known. In "1.x", with trailing
        // separators off, it stays in m_c and is put back for the next token.
        const GMChar next = r.read();
        if (next != -1)
            r.unread();
        if (gmchar::isAsciiDigit(next)) {
            append(m_c);
            m_c = r.read();
            m_isFraction = true;
            m_doubleValue += absorbDigitsFromReader(r);
        } else if (m_allowsTrailingDecimalSeparator) {
            append(m_c);
            m_c = r.read();
        }
    }
    // Reached with or without a fraction, so "2e3" works as well as "2.5e3".
    if (m_allowsScientificNotation)
        parseExponentFromReader(r);
}

void GMNumberState::parseExponentFromReader(GMReader& r) {
    if (m_c != 'e' && m_c != 'E')
        return;
    const GMChar d = r.read();
    // Counts the characters read after the letter, so that exactly these can go back when no
    // exponent follows.
    std::uint64_t readAfterLetter = d != -1 ? 1 : 0;
    m_isNegativeExp = d == m_negativePrefix;
    const bool signed_ = d == m_negativePrefix || d == m_positivePrefix;
    GMChar digit = d;
    if (signed_) {
        digit = r.read();
        if (digit != -1)
            ++readAfterLetter;
    }
    if (gmchar::isAsciiDigit(digit)) {
        // The digit goes back so that it can be read into m_c again after the letter and sign are
        // in the buffer.
        r.unread();
        append(m_c);
        if (signed_)
            append(d);
        m_c = r.read();
        // The exponent is a whole number; left on after a fraction, the flag would make "1.5e3"
        // read the 3 as 0.3.
        m_isFraction = false;
        m_exp = saturatingUnsigned(absorbDigitsFromReader(r));
        return;
    }
    // In "2e+x" the '+' and the 'x' go back while 'e' stays in m_c, so the number ends as 2.
    r.unread(readAfterLetter);
}

double GMNumberState::absorbDigitsFromReader(GMReader& r) {
    double sum = 0;
    double scale = 1;
    const double base = double(m_base);
    bool took = false;
    for (;;) {
        const GMChar c = m_c;
        int digit = -1;
        // In radix 16, clearing bit 0x20 makes a letter upper case: 'a' (97) becomes 65, and 65 -
        // 55 is 10.
        if (gmchar::isAsciiDigit(c))
            digit = c - '0';
        else if (m_base == 16 && gmchar::isAsciiHexLetter(c))
            digit = (c & ~0x20) - 55;
        if (digit >= 0) {
            append(c);
            took = true;
            m_gotADigit = true;
            // Fraction digits past what a double can scale add nothing; taking them would
            // make both parts infinite and the value NaN.
            if (!m_isFraction || scale < 1e300) {
                // Fraction digits are gathered as a whole number beside their scale: "25" gives
                // sum 25 and scale 100, hence 0.25.
                sum = sum * base + digit;
                if (m_isFraction)
                    scale *= base;
            }
            m_c = r.read();
            continue;
        }
        if (!took)
            break;
        // A separator goes into the token's text but not into the value. It cannot open a run of
        // digits, because the check above ends the loop first.
        if (isValidSeparatorForRadix(c, m_base)) {
            append(c);
            m_c = r.read();
            continue;
        }
        break;
    }
    return m_isFraction ? sum / scale : sum;
}

GMTokenPtr GMNumberState::checkForErroneousMatchFromReaderTokenizer(GMReader& r, GMTokenizer& t) {
    // For "-a" the 'a' was read into m_c and goes back, so the next state gets '-' with 'a' ahead.
    if ((m_originalCin == m_positivePrefix || m_originalCin == m_negativePrefix) && m_c != -1)
        r.unread();
    GMTokenizerState* f = nextTokenizerStateForTokenizer(m_originalCin, t);
    return f ? f->nextTokenFromReaderStartingWithTokenizer(r, m_originalCin, t) : nullptr;
}

void GMNumberState::applySuffixFromReader(GMReader& r) {
    for (qsizetype i = 0; i < m_suffix.size(); ++i)
        r.read();
    appendString(m_suffix);
}

double GMNumberState::value() const {
    // Repeated scaling by the radix, stopped once the result can no longer change (zero or
    // infinite), so an exponent of many digits costs no more than a few thousand steps.
    double v = m_doubleValue;
    const double base = double(m_base);
    // "12e3" multiplies 12 by 10 three times to give 12000; a negative exponent divides instead.
    for (std::uint64_t i = 0; i < m_exp; ++i) {
        if (v == 0 || std::isinf(v))
            break;
        v = m_isNegativeExp ? v / base : v * base;
    }
    return v;
}
