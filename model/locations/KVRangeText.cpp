// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/locations/KVRangeText.h"

#include <limits>

namespace {

// Turns a character range into its property-list text and back. The reader picks out runs of
// digits and skips whatever lies between them, so braces, commas and blanks merely separate the
// numbers.
constexpr quint64 kNotFound = quint64(platform::NotFound);

// Reads the decimal integer starting at `i`, saturating at the largest unsigned value.
quint64 readNumber(const QString& text, qsizetype& i) {
    quint64 value = 0;
    bool saturated = false;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const quint64 digit = quint64(text.at(i).unicode() - '0');
        // Testing before multiplying keeps the value from wrapping: after 1844674407370955161 a
        // digit 5 still fits, while a 6 saturates. Digits after that are still consumed, so they
        // are not taken for the length.
        if (saturated || value > (std::numeric_limits<quint64>::max() - digit) / 10)
            saturated = true;
        else
            value = value * 10 + digit;
    }
    return saturated ? std::numeric_limits<quint64>::max() : value;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString KVStringFromRange(platform::Range range) {
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

platform::Range KVRangeFromString(const QString& text) {
    quint64 numbers[2] = {0, 0};
    int found = 0;
    for (qsizetype i = 0; i < text.size() && found < 2;) {
        if (isDigit(text.at(i)))
            numbers[found++] = readNumber(text, i);
        else
            ++i;
    }
    platform::Range range;
    if (numbers[0] >= kNotFound) {
        range.location = kNotFound;
        range.length = 0;
        return range;
    }
    range.location = numbers[0];
    // The location is below kNotFound here, so the subtraction cannot wrap.
    range.length = qMin(numbers[1], kNotFound - numbers[0]);
    return range;
}
