// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

// The text without its surrounding quotes: unchanged when it is shorter than two characters or
// begins with a letter or digit; otherwise the first character goes, and the last one too when
// it is the same character.
QString stringByTrimmingQuotes(const QString& text);

// A new list with the elements in reverse order.
template <typename T> QList<T> reversedMutableArray(const QList<T>& list) {
    QList<T> out;
    out.reserve(list.size());
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        out.append(*it);
    return out;
}

template <typename T> QList<T> reversedArray(const QList<T>& list) {
    return reversedMutableArray(list);
}

// A number as an unsigned integer without undefined behaviour: negative values and NaN give
// 0, values past the range give the largest one.
inline std::uint64_t saturatingUnsigned(double value) {
    if (!(value > 0))
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}
