// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindPreview.h"

#include "editor/support/LXLineEnds.h"

#include <algorithm>
#include <cstring>

namespace KVFindPreview {

// Builds the row text of a hit, reads the match back out of it, and uses both to find the hit
// again in a text that has changed. The line number goes in front of the trimmed lines, and the
// match's place is stored relative to that whole text, so the prefix length must be taken off
// again to get a place in the line. Zero counts as one digit, as it is printed.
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
    // A match that begins in the trimmed whitespace is marked from the first kept character. For "
    // foo" with a match at 1 of length 3 and a prefix of 6, start is 2 and end 4, which marks 2
    // characters at 6.
    const qsizetype start = std::max(matchStart, trimmed);
    const qsizetype end = std::min(matchStart + matchLength, lines.size());
    result.matchStart = count + start - trimmed;
    result.matchLength = std::max<qsizetype>(0, end - start);
    return result;
}

QStringView matchOf(const KVFileLocation& hit) {
    const KVPreviewText& preview = hit.preview();
    QStringView match = QStringView(preview.text).mid(preview.matchStart, preview.matchLength);
    for (qsizetype i = 0; i < match.size(); ++i)
        if (LXIsLineEnd(match.at(i)))
            return match.left(i);
    return match;
}

platform::Range rangeInText(QStringView text, const KVFileLocation& hit) {
    const platform::Range range = hit.selectedRange();
    const KVPreviewText& preview = hit.preview();
    const qsizetype inLine = preview.matchStart - preview.prefixLength;
    const QStringView match = matchOf(hit);
    if (!hit.hasSelectedRange() || inLine < 0 || match.isEmpty())
        return range;
    // Only the beginning is compared, because a match over several lines is previewed by its first
    // line's part.
    if (range.location + range.length <= std::uint64_t(text.size()) &&
        text.mid(qsizetype(range.location), qsizetype(range.length)).startsWith(match))
        return range;
    // The preview's lines without their final line end, found again in the text.
    QStringView line = QStringView(preview.text).mid(preview.prefixLength);
    while (!line.isEmpty() && LXIsLineEnd(line.back()))
        line.chop(1);
    if (line.isEmpty() || inLine >= line.size() || range.location < std::uint64_t(inLine))
        return {};
    // The place where the trimmed line began when the hit was found: a hit at 120, 4 characters
    // in, gives 116. If the line is now at 140, the result begins at 144.
    const std::uint64_t lineWas = range.location - std::uint64_t(inLine);
    std::uint64_t best = lineWas;
    std::uint64_t bestDistance = UINT64_MAX;
    // Places come in ascending order, so the distance shrinks and then grows; the first that is no
    // nearer ends the loop, and a tie keeps the earlier place.
    for (qsizetype at = text.indexOf(line); at >= 0; at = text.indexOf(line, at + 1)) {
        const auto found = std::uint64_t(at);
        const std::uint64_t distance = found > lineWas ? found - lineWas : lineWas - found;
        if (distance >= bestDistance)
            break; // further from here on
        best = found;
        bestDistance = distance;
    }
    if (bestDistance == UINT64_MAX)
        return {};
    return {best + std::uint64_t(inLine), range.length};
}

} // namespace KVFindPreview
