// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindTextSearch.h"

#include "workspace/find/KVFindRegex.h"
#include "workspace/find/KVFindTextHits.h"
#include "workspace/find/KVFindUtf8Hits.h"

#include <QScopeGuard>

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KVFindTextSearch {

namespace {

// The limit a search of one text makes hits up to.
qsizetype limitOf(const HitCount* count) {
    return count ? count->limit : std::numeric_limits<qsizetype>::max();
}

// The hits a maker made, its count of all of them going to `count`, with the failure of the
// match that stopped the search (none when it went to the end).
template <typename Maker>
QList<KVFileLocation> takeCounted(Maker& maker, HitCount* count, UErrorCode failure = U_ZERO_ERROR) {
    if (count) {
        count->found = maker.found();
        count->failure = failure;
    }
    return maker.takeHits();
}

} // namespace

QList<KVFileLocation> literalHitsInUtf8(const QString& path, KVFindUtf8Text& text, const QByteArray& needle,
                                        bool foldAscii, std::size_t from, HitCount* count) {
    KVFindUtf8Hits maker(path, text, limitOf(count));
    const auto length = std::size_t(needle.size());
    for (std::size_t found = text.find(needle, from, foldAscii); found != KVFindUtf8Text::npos;
         found = text.find(needle, found + length, foldAscii))
        maker.add(found, length);
    return takeCounted(maker, count);
}

QList<KVFileLocation> regexHitsInUtf8(const QString& path, KVFindUtf8Text& text,
                                      const icu::RegexPattern& pattern, const RegexStart& begins,
                                      std::size_t from, UText*& input,
                                      std::unique_ptr<icu::RegexMatcher>& matcher, HitCount* count) {
    UErrorCode status = U_ZERO_ERROR;
    input = utext_openUTF8(input, reinterpret_cast<const char*>(text.bytes()), int64_t(text.size()), &status);
    if (U_SUCCESS(status) && !matcher)
        matcher.reset(pattern.matcher(status));
    if (U_FAILURE(status) || !matcher)
        return {};
    matcher->reset(input);
    KVFindRegex::limitSteps(*matcher, int64_t(text.size()), status);
    // The matcher is left on an empty text: these bytes go when the call returns.
    const auto release = qScopeGuard([&matcher] {
        static const icu::UnicodeString empty;
        matcher->reset(empty);
    });
    KVFindUtf8Hits maker(path, text, limitOf(count));
    const unsigned char* bytes = text.bytes();
    const std::size_t size = text.size();
    if (!begins.required.isEmpty()) {
        // Every match holds the required text and stays on one line: only the lines that hold
        // the text are searched, each as a region of the whole text whose bounds the matcher sees
        // through (look-arounds, word boundaries) and does not take for the text's ends (^, $),
        // so each line gives the matches a search of the whole text finds on it.
        matcher->useTransparentBounds(true);
        matcher->useAnchoringBounds(false);
        for (std::size_t found = from; found != KVFindUtf8Text::npos;) {
            const std::size_t lineStart = text.lineStart(found);
            const std::size_t lineEnd = text.lineEndAfter(found);
            status = U_ZERO_ERROR;
            matcher->region(int64_t(lineStart), int64_t(lineEnd), status);
            while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
                const int64_t start = matcher->start64(status);
                const int64_t end = matcher->end64(status);
                if (U_SUCCESS(status) && end > start)
                    maker.add(std::size_t(start), std::size_t(end - start));
            }
            if (U_FAILURE(status))
                break;
            found = text.find(begins.required, lineEnd, begins.foldRequired);
        }
        // The matcher is kept for the next file, which it searches whole.
        matcher->useTransparentBounds(false);
        matcher->useAnchoringBounds(true);
        return takeCounted(maker, count, U_FAILURE(status) ? status : U_ZERO_ERROR);
    }
    // The next place a match may begin at or after `place`.
    const auto nextStart = [&](std::size_t place) {
        if (!begins.firstBytes)
            return text.find(begins.leading, place, false);
        const std::array<bool, 256>& first = *begins.firstBytes;
        while (place < size && !first[bytes[place]])
            ++place;
        return place < size ? place : KVFindUtf8Text::npos;
    };
    std::size_t at = begins.firstBytes ? nextStart(from) : from;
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
        at = nextStart(next);
    }
    return takeCounted(maker, count, U_FAILURE(status) ? status : U_ZERO_ERROR);
}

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

QList<KVFileLocation> hitsWithPattern(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                                      const QString& leading, const QString& path, const QString& text,
                                      std::unique_ptr<icu::RegexMatcher>* reusable, HitCount* count) {
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
    KVFindTextHits maker(path, text, limitOf(count));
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
        return takeCounted(maker, count);
    }
    if (!pattern)
        return {};
    const icu::UnicodeString input = KVFindRegex::aliasUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> own;
    std::unique_ptr<icu::RegexMatcher>& matcher = reusable ? *reusable : own;
    if (matcher)
        matcher->reset(input);
    else
        matcher.reset(pattern->matcher(input, status));
    if (matcher && U_SUCCESS(status))
        KVFindRegex::limitSteps(*matcher, input.length(), status);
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
    return takeCounted(maker, count, U_FAILURE(status) ? status : U_ZERO_ERROR);
}

} // namespace KVFindTextSearch
