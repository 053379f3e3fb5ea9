// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMSymbolNode.h"
#include "parsing/tokenizer/GMTokenizerState.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

// Reads numbers: an optional sign, an optional radix prefix ("0x") or suffix ("h"), digits
// with optional grouping separators and, in radix 10, an optional fraction and exponent. What
// is no number after all goes to the fallback (a lone "-" or "." becomes a symbol there).
class GMNumberState final : public GMTokenizerState {
public:
    GMNumberState();

    void addPrefixForRadix(const QString& prefix, std::uint64_t radix);
    void addSuffixForRadix(const QString& suffix, std::uint64_t radix);
    // Only the table entry goes. The trie still matches the text, but its radix is then 0 and the
    // prefix check turns it down.
    void removePrefix(const QString& prefix) { m_radixForPrefix.remove(prefix); }
    // Enough to disable a suffix, because the suffix check asks this table alone.
    void removeSuffix(const QString& suffix) { m_radixForSuffix.remove(suffix); }
    // 0 means that the prefix is not registered.
    std::uint64_t radixForPrefix(const QString& prefix) const { return m_radixForPrefix.value(prefix, 0); }
    std::uint64_t radixForSuffix(const QString& suffix) const { return m_radixForSuffix.value(suffix, 0); }
    void addGroupingSeparatorForRadix(GMChar c, std::uint64_t radix);
    void removeGroupingSeparatorForRadix(GMChar c, std::uint64_t radix);
    // Separators belong to one radix: a comma added for 10 does not count in a number of radix 16.
    bool isValidSeparatorForRadix(GMChar c, std::uint64_t radix) const;
    // Letters count as digits in radix 16 alone. The prefix check uses this to turn down "0xg",
    // where the 0 is then read as a decimal number.
    bool isDigitForRadix(GMChar c, std::uint64_t radix) const {
        return gmchar::isAsciiDigit(c) || (radix == 16 && gmchar::isAsciiHexLetter(c));
    }

    // When on, the "." of "3." joins the token even without a digit after it.
    bool allowsTrailingDecimalSeparator() const { return m_allowsTrailingDecimalSeparator; }
    void setAllowsTrailingDecimalSeparator(bool f) { m_allowsTrailingDecimalSeparator = f; }
    bool allowsScientificNotation() const { return m_allowsScientificNotation; }
    void setAllowsScientificNotation(bool f) { m_allowsScientificNotation = f; }
    // When off, no exponent is read either, because the exponent is parsed as part of the right
    // side.
    bool allowsFloatingPoint() const { return m_allowsFloatingPoint; }
    void setAllowsFloatingPoint(bool f) { m_allowsFloatingPoint = f; }
    GMChar positivePrefix() const { return m_positivePrefix; }
    void setPositivePrefix(GMChar c) { m_positivePrefix = c; }
    GMChar negativePrefix() const { return m_negativePrefix; }
    void setNegativePrefix(GMChar c) { m_negativePrefix = c; }
    GMChar decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(GMChar c) { m_decimalSeparator = c; }

    GMSymbolRootNode& prefixRootNode() { return *m_prefixRootNode; }
    GMSymbolRootNode& suffixRootNode() { return *m_suffixRootNode; }
    const QHash<QString, std::uint64_t>& radixForPrefixTable() const { return m_radixForPrefix; }
    const QHash<QString, std::uint64_t>& radixForSuffixTable() const { return m_radixForSuffix; }
    const QHash<std::uint64_t, QSet<GMChar>>& separatorsForRadix() const { return m_separatorsForRadix; }
    const QString& prefix() const { return m_prefix; }
    const QString& suffix() const { return m_suffix; }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

    // The steps of reading one number, in the order they run.
    void resetWithReaderStartingWith(GMReader& r, GMChar cin);
    void checkForPositiveNegativeFromReaderStartingWith(GMReader& r, GMChar cin);
    void checkForPrefixFromReaderStartingWith(GMReader& r, GMChar cin);
    // Looks ahead and puts everything back; only the suffix and the radix change.
    void checkForSuffixFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t);
    void parseAllDigitsFromReaderStartingWith(GMReader& r, GMChar cin);
    // Clears the digit flag, value and exponent of the previous number, so it has to run before
    // any digits are absorbed.
    void prepareToParseDigits(GMChar cin);
    void parseLeftSideFromReader(GMReader& r);
    void parseRightSideFromReader(GMReader& r);
    void parseExponentFromReader(GMReader& r);
    // Starts at m_c and leaves m_c on the first character it did not take. Returns 0 when there
    // was no digit.
    double absorbDigitsFromReader(GMReader& r);
    GMTokenPtr checkForErroneousMatchFromReaderTokenizer(GMReader& r, GMTokenizer& t);
    void applySuffixFromReader(GMReader& r);
    // The number value: the mantissa scaled by the radix to the exponent's power.
    double value() const;

private:
    bool m_allowsTrailingDecimalSeparator = false;
    bool m_allowsScientificNotation = false;
    bool m_allowsFloatingPoint = true;
    // The two sign characters serve the number and its exponent alike.
    GMChar m_positivePrefix = '+';
    GMChar m_negativePrefix = '-';
    GMChar m_decimalSeparator = '.';
    // Tells the digit reader to scale its sum down, as digits after the decimal separator need.
    bool m_isFraction = false;
    bool m_isNegative = false;
    // Still false after all digits have been tried, it sends the input to the fallback state.
    bool m_gotADigit = false;
    // The radix of the current number, used for its digits, its separators and the scaling by the
    // exponent.
    std::uint64_t m_base = 10;
    // The first character as passed in, sign included, which the fallback state needs to start
    // again.
    GMChar m_originalCin = -1;
    // The character being looked at, read but not yet in the buffer; -1 at the end of input.
    GMChar m_c = -1;
    double m_doubleValue = 0;
    // The size of the exponent without its sign; 0 leaves the value unscaled.
    std::uint64_t m_exp = 0;
    bool m_isNegativeExp = false;
    std::unique_ptr<GMSymbolRootNode> m_prefixRootNode;
    std::unique_ptr<GMSymbolRootNode> m_suffixRootNode;
    QHash<QString, std::uint64_t> m_radixForPrefix;
    QHash<QString, std::uint64_t> m_radixForSuffix;
    QHash<std::uint64_t, QSet<GMChar>> m_separatorsForRadix;
    // Null unless the current number has a prefix, and likewise for the suffix below.
    QString m_prefix;
    QString m_suffix;
};
