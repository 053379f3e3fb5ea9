// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindPreview.h"

#include "editor/support/LXLineEnds.h"

#include <algorithm>
#include <cstring>

namespace KVFindPreview {

int decimalDigits(quint64 value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

KVPreviewText make(QStringView lines, qsizetype matchStart, qsizetype matchLength, quint64 lineNumber,
                   int fieldWidth) {
    qsizetype trimmed = 0;
    while (trimmed < lines.size() && (lines.at(trimmed).isSpace() || LXIsLineEnd(lines.at(trimmed))))
        ++trimmed;
    // "%*llu: ": the number right-aligned in the field, written backwards from its end.
    char digits[48];
    const int numberDigits = decimalDigits(lineNumber);
    const int count = std::max(fieldWidth, numberDigits) + 2;
    std::memset(digits, ' ', std::size_t(count - 2));
    char* digit = digits + count - 2;
    digit[0] = ':';
    digit[1] = ' ';
    quint64 n = lineNumber;
    do {
        *--digit = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    KVPreviewText result;
    result.text.reserve(count + lines.size() - trimmed);
    result.text.append(QLatin1StringView(digits, count));
    result.text.append(lines.mid(trimmed));
    result.prefixLength = count;
    const qsizetype start = std::max(matchStart, trimmed);
    const qsizetype end = std::min(matchStart + matchLength, lines.size());
    result.matchStart = count + start - trimmed;
    result.matchLength = std::max<qsizetype>(0, end - start);
    return result;
}

} // namespace KVFindPreview
