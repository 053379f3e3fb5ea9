// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindEngine.h"

#include "editor/support/LXLineEnds.h"
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/encoding/KVTextFileWriter.h"
#include "platform/FileReader.h"
#include "workspace/find/KVFindLog.h"
#include "workspace/find/KVFindRegexLiteral.h"
#include "workspace/find/KVFindUtf8Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace KVFindEngine {
namespace {

icu::UnicodeString toUnicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// A read-only view of the text for searching: no copy is made.
icu::UnicodeString aliasUnicode(const QString& text) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

platform::Error findError(const QString& reason) {
    return platform::Error{QCoreApplication::applicationName(), 0, reason, {}, {}};
}

std::unique_ptr<icu::RegexPattern> compileRegex(const KVFindParameters& parameters, platform::Error* error) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const uint32_t flags = parameters.matchCase() ? 0 : UREGEX_CASE_INSENSITIVE;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(toUnicode(parameters.searchText()), flags, parseError, status));
    if (U_FAILURE(status)) {
        platform::setError(
            error, findError(QStringLiteral("The regular expression “%1” is not valid (%2).")
                                 .arg(parameters.searchText(), QString::fromLatin1(u_errorName(status)))));
        return nullptr;
    }
    return pattern;
}

// Counts the "\r\n" pairs whose "\n" lies in [from, to).
qsizetype countCarriageReturnLineFeeds(const QString& text, qsizetype from, qsizetype to) {
    qsizetype count = 0;
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i)
        if (d[i] == u'\n' && d[i - 1] == u'\r')
            ++count;
    return count;
}

// A text that begins with a byte-order mark: the editor holds the text after it.
bool startsWithByteOrderMark(const QString& text) {
    return text.startsWith(QChar(0xFEFF));
}

// Whether the ranges of a file's text and those of the editor's differ.
bool editorRangesDiffer(const QString& text) {
    return startsWithByteOrderMark(text) || text.contains(QLatin1String("\r\n"));
}

// Hit ranges count characters as an editor holds the text, where "\r\n" is one line end and a
// leading byte-order mark is no character. This gives the ranges of the file's own text back,
// for ranges in ascending order.
QList<platform::Range> textRangesForEditorRanges(const QString& text, const QList<platform::Range>& ranges) {
    QList<platform::Range> result;
    result.reserve(ranges.size());
    qsizetype textIndex = startsWithByteOrderMark(text) ? 1 : 0;
    quint64 editorIndex = 0;
    auto advanceTo = [&](quint64 target) {
        while (editorIndex < target && textIndex < text.size()) {
            const bool pair = text.at(textIndex) == QLatin1Char('\r') && textIndex + 1 < text.size() &&
                              text.at(textIndex + 1) == QLatin1Char('\n');
            textIndex += pair ? 2 : 1;
            ++editorIndex;
        }
        return editorIndex == target ? textIndex : text.size() + 1;
    };
    for (const platform::Range& range : ranges) {
        if (range.isNotFound() || range.location < editorIndex) {
            result.append(range);
            continue;
        }
        const qsizetype start = advanceTo(range.location);
        const quint64 startEditorIndex = editorIndex;
        const qsizetype savedTextIndex = textIndex;
        const qsizetype end = advanceTo(range.location + range.length);
        result.append(platform::Range{quint64(start), quint64(end >= start ? end - start : 0)});
        // The next range may begin inside this one.
        textIndex = savedTextIndex;
        editorIndex = startEditorIndex;
    }
    return result;
}

int decimalDigits(quint64 value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// The preview of a hit: the whole lines `lines` that the match touches (line ends included), the
// match at [matchStart, matchStart + matchLength) of them, with the leading whitespace and line
// ends left out and the line number in front, right-aligned in `fieldWidth` digits.
KVPreviewText makePreview(QStringView lines, qsizetype matchStart, qsizetype matchLength, quint64 lineNumber,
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

// Builds hits in order, counting lines incrementally from the previous hit.
class HitMaker {
public:
    HitMaker(const QString& path, const QString& text)
        : m_path(path), m_text(text), m_mark(startsWithByteOrderMark(text) ? 1 : 0) {}

    void add(qsizetype location, qsizetype length) {
        const LXLineEndCount counted = LXCountLineEndsAndPairs(m_text, m_countedTo, location);
        m_line += counted.lineEnds;
        m_pairsBefore += qsizetype(counted.pairs);
        m_countedTo = location;
        if (m_fieldWidth == 0)
            m_fieldWidth = std::max(3, decimalDigits(m_line));

        const qsizetype pairsInside = countCarriageReturnLineFeeds(m_text, location, location + length);
        // The byte-order mark is before every hit but one that takes it in.
        const qsizetype markBefore = location > 0 ? m_mark : 0;
        const qsizetype markInside = location == 0 && length > 0 ? m_mark : 0;
        KVFileLocation hit = KVFileLocation::fileLocationWithURLStringSelectedRange(
            m_path, platform::Range{quint64(location - m_pairsBefore - markBefore),
                                    quint64(length - pairsInside - markInside)});
        hit.setLineNumber(m_line);
        hit.setSelected(true);
        hit.setPreview(preview(location, length));
        m_hits.append(std::move(hit));
    }

    QList<KVFileLocation> takeHits() { return std::move(m_hits); }

private:
    KVPreviewText preview(qsizetype location, qsizetype length) const {
        qsizetype start = location;
        while (start > 0 && !LXIsLineEnd(m_text.at(start - 1)))
            --start;
        qsizetype end = location + std::max<qsizetype>(length, 1) - 1;
        while (end < m_text.size() && !LXIsLineEnd(m_text.at(end)))
            ++end;
        if (end < m_text.size()) { // take the line end with the line
            if (m_text.at(end) == QLatin1Char('\r') && end + 1 < m_text.size() &&
                m_text.at(end + 1) == QLatin1Char('\n'))
                ++end;
            ++end;
        }
        end = std::min(end, m_text.size());
        return makePreview(QStringView(m_text).mid(start, end - start), location - start, length, m_line,
                           m_fieldWidth);
    }

    const QString& m_path;
    const QString& m_text;
    const qsizetype m_mark; // 1 when the text begins with a byte-order mark
    QList<KVFileLocation> m_hits;
    quint64 m_line = 1;
    qsizetype m_pairsBefore = 0;
    qsizetype m_countedTo = 0;
    int m_fieldWidth = 0;
};

// Builds the hits of matches in a file's UTF-8 bytes, in order, without decoding the file: the
// same hits as in the decoded text. Lines and characters are counted on from the previous hit.
class Utf8HitMaker {
public:
    Utf8HitMaker(const QString& path, KVFindUtf8Text& text)
        : m_path(path), m_text(text),
          m_mark(text.size() >= 3 && std::memcmp(text.bytes(), "\xEF\xBB\xBF", 3) == 0) {}

    // A match of the bytes [found, found + length), after the last one added.
    void add(std::size_t found, std::size_t length) {
        KVFindUtf8Text& text = m_text;
        const unsigned char* bytes = text.bytes();
        text.advanceTo(found);
        if (m_fieldWidth == 0)
            m_fieldWidth = std::max(3, decimalDigits(text.line()));
        // The pairs whose line feed the match holds count once in the editor's range.
        quint64 pairsInside = 0;
        for (std::size_t i = std::max<std::size_t>(found, 1); i < found + length; ++i)
            if (bytes[i] == '\n' && bytes[i - 1] == '\r')
                ++pairsInside;
        const quint64 units = text.unitsBetween(found, found + length);
        // The editor holds the text after a byte-order mark.
        const quint64 markBefore = m_mark && found > 0 ? 1 : 0;
        const quint64 markInside = m_mark && found == 0 ? 1 : 0;
        KVFileLocation hit = KVFileLocation::fileLocationWithURLStringSelectedRange(
            m_path,
            platform::Range{text.units() - text.pairs() - markBefore, units - pairsInside - markInside});
        hit.setLineNumber(text.line());
        hit.setSelected(true);

        // The last character of the match decides which line the preview ends with.
        std::size_t last = found + length - 1;
        while (last > found && (bytes[last] & 0xC0) == 0x80)
            --last;
        const std::size_t lineStart = text.lineStart(found);
        const std::size_t lineEnd = text.lineEndAfter(last);
        // Hits on one line share its preview text.
        const bool sameLines = lineStart == m_previousLineStart && lineEnd == m_previousLineEnd;
        if (!sameLines) {
            m_lines = text.decode(lineStart, lineEnd);
            m_previousLineStart = lineStart;
            m_previousLineEnd = lineEnd;
        }
        KVPreviewText preview = makePreview(m_lines, qsizetype(text.unitsBetween(lineStart, found)),
                                            qsizetype(units), text.line(), m_fieldWidth);
        if (sameLines && !m_hits.isEmpty())
            preview.text = m_hits.last().preview().text; // the same characters, held once
        hit.setPreview(preview);
        m_hits.append(std::move(hit));
    }

    QList<KVFileLocation> takeHits() { return std::move(m_hits); }

private:
    const QString& m_path;
    KVFindUtf8Text& m_text;
    const bool m_mark; // the bytes begin with a byte-order mark
    QList<KVFileLocation> m_hits;
    int m_fieldWidth = 0;
    std::size_t m_previousLineStart = KVFindUtf8Text::npos;
    std::size_t m_previousLineEnd = 0;
    QString m_lines;
};

// The hits of a literal in a file's UTF-8 bytes (`needle` is the literal in UTF-8, lower-case
// with `foldAscii`). None begins before the byte `from`.
QList<KVFileLocation> hitsInUtf8(const QString& path, KVFindUtf8Text& text, const QByteArray& needle,
                                 bool foldAscii, std::size_t from) {
    Utf8HitMaker maker(path, text);
    const auto length = std::size_t(needle.size());
    for (std::size_t found = text.find(needle, from, foldAscii); found != KVFindUtf8Text::npos;
         found = text.find(needle, found + length, foldAscii))
        maker.add(found, length);
    return maker.takeHits();
}

// The hits of a regular expression in a file's valid UTF-8 bytes, with `leading` the text (in
// UTF-8) its every match begins with, first found at the byte `from`: the expression is tried at
// the places of that text alone, on the bytes as they are. `input` and `matcher` are kept for
// the next file.
QList<KVFileLocation> regexHitsInUtf8(const QString& path, KVFindUtf8Text& text,
                                      const icu::RegexPattern& pattern, const QByteArray& leading,
                                      std::size_t from, UText*& input,
                                      std::unique_ptr<icu::RegexMatcher>& matcher) {
    UErrorCode status = U_ZERO_ERROR;
    input = utext_openUTF8(input, reinterpret_cast<const char*>(text.bytes()), int64_t(text.size()), &status);
    if (U_SUCCESS(status) && !matcher)
        matcher.reset(pattern.matcher(status));
    if (U_FAILURE(status) || !matcher)
        return {};
    matcher->reset(input);
    // The matcher is left on an empty text: these bytes go when the call returns.
    const auto release = qScopeGuard([&matcher] {
        static const icu::UnicodeString empty;
        matcher->reset(empty);
    });
    Utf8HitMaker maker(path, text);
    std::size_t at = from;
    while (at != KVFindUtf8Text::npos) {
        status = U_ZERO_ERROR;
        const bool found = matcher->lookingAt(int64_t(at), status);
        if (U_FAILURE(status))
            break;
        std::size_t next = at + 1;
        if (found) {
            const int64_t start = matcher->start64(status);
            const int64_t end = matcher->end64(status);
            if (U_FAILURE(status))
                break;
            if (end > start) {
                maker.add(std::size_t(start), std::size_t(end - start));
                next = std::size_t(end);
            }
        }
        at = text.find(leading, next, false);
    }
    return maker.takeHits();
}

// Where `needle` is first found in `text` at or after `from`, as QString::indexOf finds it
// (-1 when nowhere), without comparing at every place: eight places at a time, only those
// whose first and last characters may be the needle's are compared. Without case, a character
// beyond ASCII may fold onto an ASCII one (the Kelvin sign is a "k"), so such places are
// compared too; a needle that does not begin and end in ASCII is left to indexOf.
qsizetype findLiteral(const QString& text, qsizetype from, const QString& needle, Qt::CaseSensitivity cs) {
    const qsizetype m = needle.size();
    const qsizetype n = text.size();
    const char16_t first = needle.front().unicode();
    const char16_t last = needle.back().unicode();
    if (m == 0 || first >= 0x80 || last >= 0x80 || from < 0)
        return text.indexOf(needle, from, cs);
    const bool fold = cs == Qt::CaseInsensitive;
    const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
    const auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; };
    const char16_t firstA = fold ? lower(first) : first;
    const char16_t firstB = fold ? upper(first) : first;
    const char16_t lastA = fold ? lower(last) : last;
    const char16_t lastB = fold ? upper(last) : last;
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    const QStringView wanted(needle);
    const auto matchesAt = [&](qsizetype at) {
        return fold ? QStringView(d + at, m).compare(wanted, Qt::CaseInsensitive) == 0
                    : std::memcmp(d + at, wanted.utf16(), std::size_t(m) * sizeof(char16_t)) == 0;
    };
    const auto mayBe = [&](char16_t c, char16_t a, char16_t b) {
        return c == a || c == b || (fold && c >= 0x80);
    };
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i fa = _mm_set1_epi16(short(firstA));
    const __m128i fb = _mm_set1_epi16(short(firstB));
    const __m128i la = _mm_set1_epi16(short(lastA));
    const __m128i lb = _mm_set1_epi16(short(lastB));
    const __m128i beyondAscii = _mm_set1_epi16(short(fold ? 0xFF80 : 0));
    const __m128i zero = _mm_setzero_si128();
    const auto candidates = [&](const __m128i& v, const __m128i& a, const __m128i& b) {
        // Equal to either case, or (folding) beyond ASCII.
        const __m128i wide =
            _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(v, beyondAscii), zero), _mm_set1_epi16(-1));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)), wide);
    };
    while (i + 8 + m - 1 <= n) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + m - 1));
        // Two mask bits a place.
        auto mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(candidates(head, fa, fb), candidates(tail, la, lb)))) &
            0x5555u;
        while (mask) {
            const qsizetype at = i + qsizetype(std::countr_zero(mask) / 2);
            if (matchesAt(at))
                return at;
            mask &= mask - 1;
        }
        i += 8;
    }
#endif
    for (; i + m <= n; ++i)
        if (mayBe(d[i], firstA, firstB) && mayBe(d[i + m - 1], lastA, lastB) && matchesAt(i))
            return i;
    return -1;
}

// The hits of one text, with the regular expression compiled already for a regex search, and
// `leading` the text its every match begins with (when it has one): the expression is then
// tried only where that text is. `reusable`, when given, keeps the matcher for the next text
// (making one per file costs more than searching many a small file).
QList<KVFileLocation> hitsWithPattern(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                                      const QString& leading, const QString& path, const QString& text,
                                      std::unique_ptr<icu::RegexMatcher>* reusable = nullptr) {
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
    HitMaker maker(path, text);
    if (!parameters.useRegex()) {
        const Qt::CaseSensitivity cs = parameters.matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype length = parameters.searchText().size();
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype found = findLiteral(text, start, parameters.searchText(), cs);
            if (found < 0)
                break;
            maker.add(found, length);
            start = found + length;
        }
        return maker.takeHits();
    }
    if (!pattern)
        return {};
    const icu::UnicodeString input = aliasUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> own;
    std::unique_ptr<icu::RegexMatcher>& matcher = reusable ? *reusable : own;
    if (matcher)
        matcher->reset(input);
    else
        matcher.reset(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return {};
    // The matcher is left on an empty text: this one goes when the call returns.
    const auto release = qScopeGuard([&matcher] {
        static const icu::UnicodeString empty;
        if (matcher)
            matcher->reset(empty);
    });
    int32_t start = 0;
    while (start < input.length()) {
        status = U_ZERO_ERROR;
        if (leading.isEmpty()) {
            if (!matcher->find(start, status) || U_FAILURE(status))
                break;
        } else {
            // The leftmost match begins at a place of the leading text: the first one where the
            // expression matches, as the matcher's own search would find it.
            const qsizetype at = findLiteral(text, start, leading, Qt::CaseSensitive);
            if (at < 0)
                break;
            const bool found = matcher->lookingAt(int32_t(at), status);
            if (U_FAILURE(status))
                break;
            if (!found) {
                start = int32_t(at + 1);
                continue;
            }
        }
        const int32_t matchStart = matcher->start(status);
        const int32_t matchEnd = matcher->end(status);
        if (U_FAILURE(status))
            break;
        if (matchEnd == matchStart) {
            start = matchStart + 1;
            continue;
        }
        maker.add(matchStart, matchEnd - matchStart);
        start = matchEnd;
    }
    return maker.takeHits();
}

// Whether the bytes are ASCII alone.
bool isAsciiOnly(const unsigned char* b, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))))
            return false;
#endif
    for (; i < n; ++i)
        if (b[i] >= 0x80)
            return false;
    return true;
}

bool isAsciiCompatible(platform::StringEncoding encoding) {
    switch (encoding) {
    case platform::NoStringEncoding: // a Python file's coding declaration names such an encoding
    case platform::ASCIIStringEncoding:
    case platform::UTF8StringEncoding:
    case platform::ISOLatin1StringEncoding:
    case platform::ISOLatin2StringEncoding:
    case platform::WindowsCP1250StringEncoding:
    case platform::WindowsCP1251StringEncoding:
    case platform::WindowsCP1252StringEncoding:
    case platform::WindowsCP1253StringEncoding:
    case platform::WindowsCP1254StringEncoding:
    case platform::MacOSRomanStringEncoding:
        return true;
    default:
        return false;
    }
}

// What a literal search knows about the bytes a hit needs, so that a file whose bytes cannot
// hold one is passed over before it is decoded.
class LiteralFilter {
public:
    // `leading` is the text that every match of a regular expression begins with, or empty.
    LiteralFilter(const KVFindParameters& parameters, const QString& leading) {
        if (parameters.useRegex() && !leading.isEmpty()) {
            // Case is matched and the text is ASCII (as the expression gives it).
            m_needle = leading.toLatin1();
            m_caseSensitive = true;
            m_ascii = true;
            m_active = true;
            return;
        }
        if (parameters.useRegex() || parameters.searchText().isEmpty())
            return;
        const QString& text = parameters.searchText();
        m_caseSensitive = parameters.matchCase();
        m_ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        m_needle = m_ascii ? text.toLatin1() : text.toUtf8();
        if (!m_caseSensitive)
            m_needle = m_needle.toLower();
        m_active = m_ascii || m_caseSensitive;
        m_bytes = m_active && text.isValidUtf16();
    }

    // Whether a UTF-8 file's bytes can be searched for the needle as they are: a literal with
    // match case, or one of ASCII alone (ASCII letters then match in either case, in a file of
    // ASCII alone: letters beyond ASCII can fold onto ASCII ones).
    bool searchesBytes() const { return m_bytes; }
    // The literal in UTF-8; lower-case without match case.
    const QByteArray& needle() const { return m_needle; }

    // Where in the bytes, in `encoding`, the first hit may begin: npos when they cannot hold
    // one, the needle's first place when it was looked for, else 0.
    std::size_t mayHold(const QByteArray& bytes, platform::StringEncoding encoding) const {
        if (!m_active || !isAsciiCompatible(encoding))
            return 0;
        if (!m_ascii && encoding != platform::UTF8StringEncoding)
            return 0;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        const auto n = std::size_t(bytes.size());
        if (m_caseSensitive) {
            const std::size_t found = KVFindUtf8Text::findLiteral(b, n, m_needle, 0, false);
            if (found != KVFindUtf8Text::npos || m_ascii)
                return found;
            // A file that begins as UTF-8 may be a Python file in the encoding its coding
            // line names, where the literal's letters beyond ASCII are other bytes.
            const platform::StringEncoding declared =
                KVFileEncodingDetector::stringEncodingFromCodingDeclaration(bytes);
            return declared && declared != platform::UTF8StringEncoding ? 0 : KVFindUtf8Text::npos;
        }
        // Letters beyond ASCII can fold onto ASCII ones ("K", the Kelvin sign, is "k"): only a
        // file of ASCII alone is decided here.
        if (!isAsciiOnly(b, n))
            return 0;
        return KVFindUtf8Text::findLiteral(b, n, m_needle, 0, true);
    }

private:
    QByteArray m_needle;
    bool m_active = false;
    bool m_bytes = false;
    bool m_ascii = false;
    bool m_caseSensitive = false;
};

// Python source in another encoding than the detected one says so in its first two lines; the
// encoding it names goes to `encoding` when the text decodes in it.
std::optional<QString> textInDeclaredEncoding(const QByteArray& bytes, const QString& path,
                                              platform::StringEncoding* encoding = nullptr) {
    if (!path.endsWith(QLatin1StringView(".py")) && !path.endsWith(QLatin1StringView(".pyw")))
        return std::nullopt;
    const platform::StringEncoding declared =
        KVFileEncodingDetector::stringEncodingFromCodingDeclaration(bytes);
    if (!declared)
        return std::nullopt;
    platform::Result<QString> text = KVDecodeText(bytes, declared);
    if (!text)
        return std::nullopt;
    if (encoding)
        *encoding = declared;
    return std::move(text.value());
}

// The encodings whose text has NUL bytes: in any other, a NUL makes a file binary.
bool isWideEncoding(platform::StringEncoding encoding) {
    switch (encoding) {
    case platform::UnicodeStringEncoding:
    case platform::UTF16BigEndianStringEncoding:
    case platform::UTF16LittleEndianStringEncoding:
    case platform::UTF32StringEncoding:
    case platform::UTF32BigEndianStringEncoding:
    case platform::UTF32LittleEndianStringEncoding:
        return true;
    default:
        return false;
    }
}

// Why a file that is no regular file was not searched.
QString specialFileReason(const QString& path, mode_t type) {
    return QStringLiteral("“%1” was not searched: %2.").arg(path, platform::notARegularFileReason(type));
}

// How much of a file is read before it is known to be text.
constexpr qsizetype firstBlock = 64 * 1024;

// One search: the calling thread walks the tree and hands the results on in walk order, while
// a pool of workers reads and searches the files.
class SearchRun {
public:
    SearchRun(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
              const SearchCallbacks& callbacks, const icu::RegexPattern* pattern)
        : m_parameters(parameters), m_excludePatterns(excludePatterns), m_callbacks(callbacks),
          m_pattern(pattern),
          m_leading(parameters.useRegex()
                        ? KVFindRegexLiteral::leadingLiteral(parameters.searchText(), parameters.matchCase())
                        : QString()),
          m_filter(parameters, m_leading) {}

    void run(const QString& root, bool rootIsDir) {
        // At most four by default: a file takes little work, and more threads cost more in
        // hand-offs and in time waiting for a processor than they gain (measured over the
        // standard library).
        m_threadLimit = m_callbacks.threads;
        if (m_threadLimit <= 0)
            m_threadLimit = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
        m_workers.reserve(std::size_t(m_threadLimit));
        if (rootIsDir)
            walkDir(root);
        else
            addFiles({root});
        {
            std::lock_guard lock(m_mutex);
            m_walkDone = true;
        }
        m_workAvailable.notify_all();
        finish();
        for (std::thread& worker : m_workers)
            worker.join();
    }

private:
    struct File {
        QString path;
        bool regular = false; // the walk saw a regular file
        bool done = false;
        QList<KVFileLocation> hits;
        QString skipReason;
    };

    bool cancelled() const { return m_callbacks.cancelled && m_callbacks.cancelled->load(); }

    // The entries are read with their types, so that most need no look-up of their own.
    void walkDir(const QString& dirPath) {
        if (cancelled())
            return;
        struct Entry {
            QString name;
            unsigned char type;
        };
        std::vector<Entry> entries;
        {
            DIR* dir = opendir(QFile::encodeName(dirPath).constData());
            if (!dir) {
                qCWarning(korvaneFindLog, "%s",
                          qPrintable(QStringLiteral("The folder “%1” couldn’t be read.").arg(dirPath)));
                return;
            }
            // Read whole before going deeper, so that a deep tree does not hold a folder open per level.
            while (const dirent* entry = readdir(dir)) {
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                entries.push_back(Entry{QFile::decodeName(name), entry->d_type});
            }
            closedir(dir);
        }
        const QString prefix = dirPath.endsWith(QLatin1Char('/')) ? dirPath : dirPath + QLatin1Char('/');
        // The folder's files go to the workers together, before each sub-folder's and after
        // the folder is read, so that the workers are woken once a folder and not once a file.
        QStringList files; // regular files, then those the walk could not tell
        qsizetype regularFiles = 0;
        const auto handOver = [&] {
            addFiles(files.mid(0, regularFiles), true);
            addFiles(files.mid(regularFiles));
            files.clear();
            regularFiles = 0;
        };
        for (const Entry& entry : entries) {
            if (cancelled())
                return;
            if (shouldExclude(entry.name, m_excludePatterns))
                continue;
            const QString path = prefix + entry.name;
            mode_t type = DTTOIF(entry.type);
            if (entry.type == DT_UNKNOWN) {
                struct stat info;
                if (lstat(QFile::encodeName(path).constData(), &info) == 0)
                    type = info.st_mode & S_IFMT;
            }
            if (S_ISLNK(type)) {
                // A link to a folder is not followed: it could lead outside the project or loop.
                // A link to a file is searched as the file; a broken one fails when it is read.
                struct stat target;
                type = stat(QFile::encodeName(path).constData(), &target) == 0 ? target.st_mode & S_IFMT
                                                                               : S_IFREG;
                if (S_ISDIR(type))
                    continue;
            }
            if (S_ISDIR(type)) {
                handOver();
                walkDir(path);
                continue;
            }
            if (!S_ISREG(type) && type != 0) {
                // Never opened: a named pipe would wait for a writer, a device could act on it.
                handOver();
                addSpecialFile(path, type);
                continue;
            }
            if (entry.type == DT_REG && regularFiles == files.size()) {
                files.append(path);
                ++regularFiles;
            } else {
                files.append(path);
            }
        }
        handOver();
        handOn();
    }

    // Queues a file that is not searched because it is no regular file, so that it is listed
    // as skipped in its place in the walk.
    void addSpecialFile(const QString& path, mode_t type) {
        std::lock_guard lock(m_mutex);
        m_files.push_back(File{path, false, false, {}, specialFileReason(path, type)});
    }

    // Queues files, starting more workers while there are more files than idle ones (so that a
    // search of a few files starts few threads).
    void addFiles(const QStringList& paths, bool regular = false) {
        if (paths.isEmpty())
            return;
        int start = 0;
        {
            std::lock_guard lock(m_mutex);
            for (const QString& path : paths)
                m_files.push_back(File{path, regular, false, {}, {}});
            start =
                std::clamp(int(m_files.size() - m_next) - m_idle, 0, m_threadLimit - int(m_workers.size()));
        }
        for (int i = 0; i < start; ++i)
            m_workers.emplace_back([this] { work(); });
        if (paths.size() == 1)
            m_workAvailable.notify_one();
        else
            m_workAvailable.notify_all();
    }

    // Delivers the files that are done, in walk order, up to the first that is not.
    void handOn() {
        std::unique_lock lock(m_mutex);
        handOnLocked(lock);
    }

    void handOnLocked(std::unique_lock<std::mutex>& lock) {
        while (m_handedOn < m_files.size() && m_files[m_handedOn].done) {
            File& file = m_files[m_handedOn++];
            const QString path = std::move(file.path);
            const QList<KVFileLocation> hits = std::move(file.hits);
            const QString reason = std::move(file.skipReason);
            file = File();
            lock.unlock();
            if (!hits.isEmpty() && !cancelled())
                m_callbacks.deliver(path, hits);
            else if (!reason.isEmpty() && m_callbacks.skipped && !cancelled())
                m_callbacks.skipped(path, reason);
            lock.lock();
        }
    }

    // Once the walk is done the calling thread searches files too, handing on what is done
    // between them, and waits only for the last files the workers hold: a worker wakes it
    // for those alone, not once a file.
    void finish() {
        Buffers buffers;
        std::unique_lock lock(m_mutex);
        for (;;) {
            handOnLocked(lock);
            if (m_handedOn == m_files.size())
                return;
            if (m_next < m_files.size()) {
                searchNext(lock, buffers);
                continue;
            }
            m_walkerWaiting = true;
            m_fileDone.wait(lock, [this] { return m_files[m_handedOn].done; });
            m_walkerWaiting = false;
        }
    }

    // Each searching thread's bytes and text, in memory kept from one file to the next.
    struct Buffers {
        QByteArray bytes;
        QString text;
        std::unique_ptr<icu::RegexMatcher> matcher; // made for the first file a regular expression searches
        UText* utf8 = nullptr;                      // a UTF-8 file's bytes as the matcher reads them
        Buffers() = default;
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;
        ~Buffers() { utext_close(utf8); }
    };

    // Searches the first file nobody has taken; called and returning with the lock held.
    void searchNext(std::unique_lock<std::mutex>& lock, Buffers& buffers) {
        const std::size_t index = m_next++;
        const QString path = m_files[index].path;
        QString reason = m_files[index].skipReason; // set for a file that is not to be opened
        const bool regular = m_files[index].regular;
        lock.unlock();
        QList<KVFileLocation> hits;
        if (!cancelled() && reason.isEmpty())
            hits = searchFile(path, regular, buffers, &reason);
        lock.lock();
        File& file = m_files[index];
        file.hits = std::move(hits);
        file.skipReason = std::move(reason);
        file.done = true;
        if (index == m_handedOn && m_walkerWaiting)
            m_fileDone.notify_one();
    }

    void work() {
        Buffers buffers;
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_workAvailable.wait(lock, [this] { return m_next < m_files.size() || m_walkDone; });
            --m_idle;
            if (m_next == m_files.size())
                return;
            searchNext(lock, buffers);
        }
    }

    // What reading a file for a search found.
    struct FileRead {
        int error = 0;          // the error number when it could not be read
        mode_t specialType = 0; // the type of a file that is no regular file, which is not read
        bool binary = false;    // a NUL byte came where its encoding has none
        platform::StringEncoding encoding = platform::NoStringEncoding;
    };

    // Reads a regular file whole into `buffer` (growing it as needed, never shrinking it) and
    // detects its encoding. Opening never waits, and only a file the walk saw as regular, or
    // that is regular once open, is read: a named pipe read would wait for a writer. A file is
    // binary at its first NUL byte unless a byte-order mark or its encoding attribute makes it
    // UTF-16 or UTF-32 text: the reading stops there, so a large library or image costs its
    // first block only.
    static FileRead readFile(const QString& path, bool regular, QByteArray& buffer) {
        FileRead result;
        buffer.resize(0);
        const int fd =
            open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            result.error = errno;
            return result;
        }
        const auto closeFile = qScopeGuard([fd] { close(fd); });
        // The size is asked for when it matters: a file the walk did not see, or one larger
        // than the first block.
        qsizetype size = -1;
        const auto askSize = [&] {
            struct stat info;
            if (fstat(fd, &info) != 0) {
                result.error = errno;
                return false;
            }
            if (!S_ISREG(info.st_mode)) {
                result.specialType = info.st_mode & S_IFMT;
                return false;
            }
            size = qsizetype(info.st_size);
            return true;
        };
        if (!regular && !askSize())
            return result;
        // Room for the whole file and one byte more, which shows that it has ended; growing
        // by doubling, without copying what the last file left.
        const auto ensureRoom = [&buffer](qsizetype size) {
            if (size > buffer.capacity()) {
                buffer = QByteArray();
                buffer.reserve(qsizetype(std::bit_ceil(std::size_t(size))));
            }
            buffer.resize(std::max(size, buffer.capacity()));
        };
        ensureRoom(std::max<qsizetype>(size + 1, firstBlock));
        qsizetype used = 0;
        qsizetype checked = 0; // the bytes looked at for a NUL
        bool detected = false;
        bool mayHoldNul = false;
        for (;;) {
            // A file that goes on past the first block: room for all of it at once.
            if (size < 0 && used == firstBlock && !askSize())
                break;
            if (used == buffer.size() || buffer.size() <= size) {
                QByteArray bytes = std::move(buffer);
                ensureRoom(std::max(used * 2, size + 1));
                std::memcpy(buffer.data(), bytes.constData(), std::size_t(used));
            }
            // The first block alone until the file is known to be text.
            const qsizetype room = buffer.size() - used;
            const qsizetype want = detected ? room : std::min(room, firstBlock - used);
            const ssize_t got = read(fd, buffer.data() + used, std::size_t(want));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                result.error = errno;
            if (got > 0)
                used += got;
            const bool ended = got <= 0;
            if (!detected && used > 0 && (ended || used >= firstBlock)) {
                // The detector looks at the first bytes and whether the file goes on after them.
                result.encoding = KVFileEncodingDetector::instance().stringEncodingForDataFromOpenFile(
                    QByteArray::fromRawData(buffer.constData(), used), fd);
                detected = true;
                mayHoldNul = isWideEncoding(result.encoding);
            }
            if (detected && !mayHoldNul && used > checked) {
                if (std::memchr(buffer.constData() + checked, 0, std::size_t(used - checked))) {
                    result.binary = true;
                    break;
                }
                checked = used;
            }
            if (ended)
                break;
        }
        buffer.resize(result.binary || result.error || result.specialType ? 0 : used);
        return result;
    }

    QList<KVFileLocation> searchFile(const QString& path, bool regular, Buffers& buffers,
                                     QString* reason) const {
        QByteArray& buffer = buffers.bytes;
        QString& reusedText = buffers.text;
        std::unique_ptr<icu::RegexMatcher>& matcher = buffers.matcher;
        const FileRead read = readFile(path, regular, buffer);
        if (read.error) {
            char message[256];
            *reason = QStringLiteral("The file “%1” couldn’t be read: %2")
                          .arg(path, QString::fromLocal8Bit(strerror_r(read.error, message, sizeof message)));
            return {};
        }
        if (read.specialType) {
            *reason = specialFileReason(path, read.specialType);
            return {};
        }
        const QByteArray& bytes = buffer;
        if (read.binary || bytes.isEmpty())
            return {};
        const platform::StringEncoding encoding = read.encoding;
        const std::size_t firstPlace = m_filter.mayHold(bytes, encoding);
        if (firstPlace == KVFindUtf8Text::npos)
            return {};
        // A UTF-8 file: a literal, or a regular expression with a leading text, is looked for in
        // its bytes, the text made for the hits alone; else the text is decoded into memory kept
        // from file to file.
        if (!m_callbacks.sourceForFile && encoding == platform::UTF8StringEncoding) {
            if (m_filter.searchesBytes()) {
                KVFindUtf8Text utf8(bytes.constData(), std::size_t(bytes.size()));
                if (utf8.isValid() && (m_parameters.matchCase() || utf8.isAscii()))
                    return hitsInUtf8(path, utf8, m_filter.needle(), !m_parameters.matchCase(), firstPlace);
            } else if (m_pattern && !m_leading.isEmpty()) {
                KVFindUtf8Text utf8(bytes.constData(), std::size_t(bytes.size()));
                if (utf8.isValid())
                    return regexHitsInUtf8(path, utf8, *m_pattern, m_filter.needle(), firstPlace,
                                           buffers.utf8, matcher);
            }
            if (KVFindUtf8Text::decodeStrict(bytes, reusedText))
                return hitsWithPattern(m_parameters, m_pattern, m_leading, path, reusedText, &matcher);
        }
        std::optional<QString> text;
        if (m_callbacks.sourceForFile) {
            platform::Error error;
            text = m_callbacks.sourceForFile(path, &error);
            // A text the source could not decode may still be searched in the encoding its
            // coding line names; else the source's reason is the one given.
            if (!text && !error.failureReason.isEmpty()) {
                text = textInDeclaredEncoding(bytes, path);
                if (!text)
                    *reason = QStringLiteral("“%1” was not searched: %2").arg(path, error.description());
            }
        } else {
            text = searchableText(bytes, path, reason);
        }
        if (!text)
            return {};
        return hitsWithPattern(m_parameters, m_pattern, m_leading, path, *text, &matcher);
    }

    const KVFindParameters& m_parameters;
    const KVPatternList& m_excludePatterns;
    const SearchCallbacks& m_callbacks;
    const icu::RegexPattern* m_pattern;
    const QString m_leading; // the text every match of the expression begins with, if any
    const LiteralFilter m_filter;

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_fileDone;
    std::deque<File> m_files;   // in walk order; a handed-on entry is emptied
    std::size_t m_next = 0;     // the first file no worker has taken
    std::size_t m_handedOn = 0; // the first file not delivered
    bool m_walkDone = false;
    bool m_walkerWaiting = false; // the calling thread waits for the first file not handed on
    int m_idle = 0;               // workers waiting for a file
    int m_threadLimit = 1;
    std::vector<std::thread> m_workers; // started by the walking thread only
};

} // namespace

QList<KVFileLocation> hitsInText(const KVFindParameters& parameters, const QString& path, const QString& text,
                                 platform::Error* error) {
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
    std::unique_ptr<icu::RegexPattern> pattern;
    if (parameters.useRegex() && !(pattern = compileRegex(parameters, error)))
        return {};
    const QString leading =
        parameters.useRegex()
            ? KVFindRegexLiteral::leadingLiteral(parameters.searchText(), parameters.matchCase())
            : QString();
    return hitsWithPattern(parameters, pattern.get(), leading, path, text);
}

bool isValidSearch(const KVFindParameters& parameters, platform::Error* error) {
    return !parameters.useRegex() || compileRegex(parameters, error) != nullptr;
}

bool shouldExclude(const QString& name, const KVPatternList& excludePatterns) {
    if (name.startsWith(QLatin1Char('.')))
        return true;
    for (const std::shared_ptr<const KVPattern>& pattern : excludePatterns)
        if (pattern && pattern->isMatch(name))
            return true;
    return false;
}

void search(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
            const SearchCallbacks& callbacks) {
    const QFileInfo root(parameters.rootPath());
    if (parameters.rootPath().isEmpty() || !root.exists() || parameters.searchText().isEmpty())
        return;
    std::unique_ptr<icu::RegexPattern> pattern;
    if (parameters.useRegex()) {
        platform::Error error;
        pattern = compileRegex(parameters, &error);
        if (!pattern) { // the same expression fails for every file
            qCWarning(korvaneFindLog, "%s", qPrintable(error.description()));
            return;
        }
    }
    SearchRun(parameters, excludePatterns, callbacks, pattern.get()).run(parameters.rootPath(), root.isDir());
}

std::optional<QString> searchableText(const QByteArray& bytes, const QString& path, QString* reason) {
    const platform::StringEncoding detected =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
    platform::Result<QString> text =
        detected ? KVDecodeText(bytes, detected) : platform::Result<QString>(platform::Error{});
    if (text)
        return std::move(text.value());
    if (std::optional<QString> declared = textInDeclaredEncoding(bytes, path))
        return declared;
    if (reason)
        *reason = detected
                      ? QStringLiteral("“%1” was not searched: its bytes are not valid %2 text.")
                            .arg(path, platform::ianaNameFromStringEncoding(detected).toUpper())
                      : QStringLiteral("“%1” was not searched: its text encoding couldn’t be determined.")
                            .arg(path);
    return std::nullopt;
}

QString replacedText(const KVFindParameters& parameters, const QString& text,
                     const QList<KVFileLocation>& hits, platform::Error* error) {
    if (parameters.useRegex()) {
        std::unique_ptr<icu::RegexPattern> pattern = compileRegex(parameters, error);
        if (!pattern)
            return text;
        const icu::UnicodeString input = toUnicode(text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
        // Only the matches that are ticked hits are replaced: an unticked hit (or a match the
        // search did not list) keeps its text, written back as a literal replacement.
        QList<platform::Range> editorRanges;
        for (const KVFileLocation& hit : hits)
            editorRanges.append(hit.selectedRange());
        const QList<platform::Range> textRanges =
            editorRangesDiffer(text) ? textRangesForEditorRanges(text, editorRanges) : editorRanges;
        QSet<QPair<quint64, quint64>> ticked;
        for (qsizetype i = 0; i < hits.size() && i < textRanges.size(); ++i) {
            if (hits.at(i).selected() && !hits.at(i).selectedRange().isNotFound())
                ticked.insert({textRanges.at(i).location, textRanges.at(i).length});
        }
        const icu::UnicodeString replacement = toUnicode(parameters.replaceText());
        icu::UnicodeString output;
        while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            if (ticked.contains({quint64(start), quint64(end - start)})) {
                matcher->appendReplacement(output, replacement, status);
            } else {
                QString literal = text.mid(start, end - start);
                literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                    .replace(QLatin1Char('$'), QLatin1String("\\$"));
                matcher->appendReplacement(output, toUnicode(literal), status);
            }
        }
        if (U_SUCCESS(status))
            matcher->appendTail(output);
        if (U_FAILURE(status)) {
            platform::setError(error, findError(QStringLiteral("The replacement “%1” is not valid (%2).")
                                                    .arg(parameters.replaceText(),
                                                         QString::fromLatin1(u_errorName(status)))));
            return text;
        }
        return fromUnicode(output);
    }

    const Qt::CaseSensitivity cs = parameters.matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result = text;
    // The hits in text order, each with its range in this text.
    QList<qsizetype> order(hits.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return hits.at(a).selectedRange().location < hits.at(b).selectedRange().location;
    });
    QList<platform::Range> editorRanges;
    for (qsizetype index : order)
        editorRanges.append(hits.at(index).selectedRange());
    const QList<platform::Range> textRanges =
        editorRangesDiffer(text) ? textRangesForEditorRanges(text, editorRanges) : editorRanges;
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        const KVFileLocation& hit = hits.at(order.at(i));
        if (!hit.selected() || hit.selectedRange().isNotFound())
            continue;
        const platform::Range range = textRanges.at(i);
        if (range.end() > quint64(result.size()))
            continue;
        const QStringView found = QStringView(result).mid(qsizetype(range.location), qsizetype(range.length));
        if (found.compare(parameters.searchText(), cs) != 0)
            continue;
        result.replace(qsizetype(range.location), qsizetype(range.length), parameters.replaceText());
    }
    return result;
}

platform::Result<bool> replaceInFile(const KVFindParameters& parameters, const QString& path,
                                     const QList<KVFileLocation>& hits) {
    // A named pipe put in the file's place since the search would block the replace for ever.
    const platform::Result<QByteArray> read = platform::readRegularFile(path);
    if (!read)
        return findError(
            QStringLiteral("The file “%1” couldn’t be read: %2").arg(path, read.error().failureReason));
    const QByteArray& bytes = read.value();
    if (bytes.isEmpty())
        return false;

    // The whole file goes to the detector, as when the search read it: it looks at the first
    // bytes only, but needs to know that the file goes on after a character they cut.
    platform::StringEncoding encoding =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
    platform::Result<QString> text =
        encoding ? KVDecodeText(bytes, encoding) : platform::Result<QString>(platform::Error{});
    // As the search read it: a Python file that is no text in the detected encoding is read in
    // the one its coding line names, and written back in that one.
    if (!text) {
        if (std::optional<QString> declared = textInDeclaredEncoding(bytes, path, &encoding))
            text = std::move(*declared);
    }
    if (!text && !encoding)
        return findError(
            QStringLiteral("The text encoding of “%1” couldn’t be determined; it was left unchanged.")
                .arg(path));
    if (!text)
        return findError(
            QStringLiteral("The file “%1” couldn’t be read in its encoding; it was left unchanged. %2")
                .arg(path, text.error().description()));

    platform::Error replaceError;
    const QString replaced = replacedText(parameters, text.value(), hits, &replaceError);
    if (!replaceError.failureReason.isEmpty())
        return replaceError;
    if (replaced == text.value())
        return false;

    const platform::Result<void> written = KVWriteTextFile(path, replaced, encoding);
    if (!written)
        return written.error();
    return true;
}

} // namespace KVFindEngine
