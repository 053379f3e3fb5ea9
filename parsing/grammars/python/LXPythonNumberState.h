// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

// Reads Python's numeric literals as one number token each: integers in radix 10, and with
// the prefixes 0x, 0o and 0b (either case) in radix 16, 8 and 2; floating-point numbers with a
// fraction (24., .5, 1.5), an exponent (1e3, 1.5E-3) or both; a j or J after a radix-10
// number makes it imaginary. A single low line may stand between two digits, and after a
// radix prefix (0x_FF, 1_000). A sign is never part of the number: "-1" is an operator and
// a number. What is no number after all ("." before no digit) goes to the fallback.
class LXPythonNumberState final : public GMTokenizerState {
public:
    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

private:
    // Digits of the radix with single low lines between them (and before the first when
    // `leadingSeparator`), from the reader's position; false, with the reader where it was,
    // when there is no digit.
    bool readDigits(GMReader& r, int radix, bool leadingSeparator);
    // The value of the digits of the radix in `text`, low lines passed over.
    static double digitsValue(QStringView text, int radix);
};
