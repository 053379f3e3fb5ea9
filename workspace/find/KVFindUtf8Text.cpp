// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindUtf8Text.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The wider scan is built for x86-64 with the compilers that take a function's own target, and
// used where the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KV_FIND_HAS_AVX2 1
#include <immintrin.h>
#else
#define KV_FIND_HAS_AVX2 0
#endif

namespace {

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The paragraph separator U+2029, a line end, is E2 80 A9 in UTF-8.
bool isParagraphSeparatorAt(const unsigned char* d, std::size_t i, std::size_t n) {
    return d[i] == 0xE2 && i + 2 < n && d[i + 1] == 0x80 && d[i + 2] == 0xA9;
}

// The length of the UTF-8 sequence that begins with the byte at `i` (which is not ASCII), as the
// strict decoder takes it; 0 when it is not one (an overlong form, a surrogate, a value past
// U+10FFFF, a cut sequence).
std::size_t sequenceLength(const unsigned char* d, std::size_t i, std::size_t n) {
    const unsigned char b = d[i];
    // The second byte's range depends on the first; the others are 80–BF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (i + length > n || d[i + 1] < low || d[i + 1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!isContinuation(d[i + k]))
            return 0;
    return length;
}

// The set bits of a mask that has few of them (one per line end found).
unsigned countBits(unsigned mask) {
    unsigned count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

unsigned char lowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Whether the needle is at `at`; with `foldAscii` the needle is lower-case ASCII and the text's
// ASCII letters match in either case.
bool literalAt(const unsigned char* at, const unsigned char* p, std::size_t m, bool foldAscii) {
    if (!foldAscii)
        return std::memcmp(at, p, m) == 0;
    for (std::size_t k = 0; k < m; ++k)
        if (lowerAscii(at[k]) != p[k])
            return false;
    return true;
}

// How common each byte is in source code and prose, as ranks: 0 the most common (the blank);
// a byte not listed is rarer than every listed one. Measured over the Python standard library.
constexpr std::array<unsigned char, 256> byteRanks = [] {
    constexpr char common[] =
        " e\ntsrnaioldfc_up'm.h,)(0\"gT:=bxEy-AIL#wNRvkSCO\\>1DP2MFUH][G*B35W48j69zq+%/7"
        "VKX<Y}{;`|Z!Q@?J&^$~\t";
    std::array<unsigned char, 256> ranks{};
    ranks.fill(255);
    for (std::size_t k = 0; k + 1 < sizeof common; ++k)
        ranks[static_cast<unsigned char>(common[k])] = static_cast<unsigned char>(k);
    return ranks;
}();

// The needle's two places a scan looks at: those of its least common bytes (as folded), so that
// few places of a text pass both and are compared whole. For "import" these are "m" and "p",
// where the first and last bytes, "i" and "t", are among the most common of any source.
struct LiteralScan {
    std::size_t rareAt = 0;
    std::size_t otherAt = 0;
    unsigned char rare = 0; // the bytes there, folded
    unsigned char other = 0;
    unsigned char fold = 0; // 0x20 when folding
};

LiteralScan literalScan(const unsigned char* p, std::size_t m, bool foldAscii) {
    LiteralScan scan;
    scan.fold = foldAscii ? 0x20 : 0;
    const auto rank = [&](std::size_t k) { return byteRanks[p[k]]; }; // a folding needle is lower-case
    for (std::size_t k = 1; k < m; ++k)
        if (rank(k) > rank(scan.rareAt))
            scan.rareAt = k;
    // The second place: the least common of the others, a byte unlike the first preferred.
    scan.otherAt = scan.rareAt == 0 ? m - 1 : 0;
    const auto better = [&](std::size_t k, std::size_t than) {
        const bool differs = p[k] != p[scan.rareAt];
        const bool thanDiffers = p[than] != p[scan.rareAt];
        return differs != thanDiffers ? differs : rank(k) > rank(than);
    };
    for (std::size_t k = 0; k < m; ++k)
        if (k != scan.rareAt && better(k, scan.otherAt))
            scan.otherAt = k;
    scan.rare = p[scan.rareAt] | scan.fold;
    scan.other = p[scan.otherAt] | scan.fold;
    return scan;
}

// The first of the candidates a vector scan marked (bit k: the place i + k) that holds the whole
// needle, or npos.
inline std::size_t firstMatchAmong(unsigned mask, const unsigned char* data, std::size_t i,
                                   const unsigned char* p, std::size_t m, bool foldAscii) {
    for (; mask; mask &= mask - 1) {
        const std::size_t at = i + std::size_t(std::countr_zero(mask));
        if (literalAt(data + at, p, m, foldAscii))
            return at;
    }
    return KVFindUtf8Text::npos;
}

#if KV_FIND_HAS_AVX2
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The scan thirty-two places at a time, on processors that have the instructions for it: the
// first match, or npos with `i` at the first place it did not look at.
__attribute__((target("avx2"))) std::size_t findCandidatesAvx2(const unsigned char* data, std::size_t& i,
                                                               std::size_t last, const unsigned char* p,
                                                               std::size_t m, const LiteralScan& scan) {
    const __m256i rareBytes = _mm256_set1_epi8(char(scan.rare));
    const __m256i otherBytes = _mm256_set1_epi8(char(scan.other));
    const __m256i folding = _mm256_set1_epi8(char(scan.fold));
    const bool foldAscii = scan.fold != 0;
    while (i + 32 <= last + 1) {
        const __m256i rare = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + scan.rareAt)), folding);
        const __m256i other = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + scan.otherAt)), folding);
        auto mask = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(rare, rareBytes), _mm256_cmpeq_epi8(other, otherBytes))));
        if (const std::size_t at = firstMatchAmong(mask, data, i, p, m, foldAscii);
            at != KVFindUtf8Text::npos)
            return at;
        i += 32;
    }
    return KVFindUtf8Text::npos;
}

// Blocks of sixty-four ASCII bytes without a carriage return from `i` on, before `end`, on
// processors that have the wider instructions: their line feeds go to `lines`; the answer is
// the first byte not counted.
__attribute__((target("avx2"))) std::size_t countPlainBlocksAvx2(const unsigned char* d, std::size_t i,
                                                                 std::size_t end, std::uint64_t& lines) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero;
    while (i + 64 <= end && (i == 0 || d[i - 1] != '\r')) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 32));
        const __m256i plain = _mm256_or_si256(_mm256_or_si256(v0, _mm256_cmpeq_epi8(v0, carriageReturn)),
                                              _mm256_or_si256(v1, _mm256_cmpeq_epi8(v1, carriageReturn)));
        if (_mm256_movemask_epi8(plain))
            break;
        // Each byte lane counts its line feeds (at most two), and the lanes are summed.
        const __m256i lanes = _mm256_sub_epi8(
            zero, _mm256_add_epi8(_mm256_cmpeq_epi8(v0, lineFeed), _mm256_cmpeq_epi8(v1, lineFeed)));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(lanes, zero));
        i += 64;
    }
    alignas(32) std::uint64_t parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sums);
    lines += parts[0] + parts[1] + parts[2] + parts[3];
    return i;
}
#endif

} // namespace

KVFindUtf8Text::KVFindUtf8Text(const char* data, std::size_t size)
    : m_data(reinterpret_cast<const unsigned char*>(data)), m_size(size) {
    validate();
}

void KVFindUtf8Text::validate() {
    const unsigned char* d = m_data;
    const std::size_t n = m_size;
    std::size_t i = 0;
    bool ascii = true;
    while (i < n) {
#if defined(__SSE2__)
        // Sixty-four bytes at a time while they are ASCII, the most common case.
        const auto load = [d](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        };
        while (i + 64 <= n && _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(load(i), load(i + 16)),
                                                             _mm_or_si128(load(i + 32), load(i + 48)))) == 0)
            i += 64;
        while (i + 16 <= n &&
               _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i))) == 0)
            i += 16;
        if (i >= n)
            break;
#endif
        const unsigned char b = d[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        ascii = false;
        const std::size_t length = sequenceLength(d, i, n);
        if (length == 0)
            return;
        i += length;
    }
    m_valid = true;
    m_ascii = ascii;
}

std::size_t KVFindUtf8Text::find(const QByteArray& needle, std::size_t from, bool foldAscii) const {
    return findLiteral(m_data, m_size, needle, from, foldAscii);
}

std::size_t KVFindUtf8Text::findLiteral(const unsigned char* data, std::size_t size, const QByteArray& needle,
                                        std::size_t from, bool foldAscii) {
    const auto m = std::size_t(needle.size());
    if (m == 0 || from > size || size - from < m)
        return npos;
    const auto* p = reinterpret_cast<const unsigned char*>(needle.constData());
    // Folding sets bit 5 of both sides: an ASCII letter then matches in either case, and what
    // else comes to match by it is ruled out by the exact comparison of the candidates.
    const LiteralScan scan = literalScan(p, m, foldAscii);
    const std::size_t last = size - m; // the last place a match may begin
    std::size_t i = from;
#if KV_FIND_HAS_AVX2
    if (hasAvx2()) {
        const std::size_t found = findCandidatesAvx2(data, i, last, p, m, scan);
        if (found != npos)
            return found;
    }
#endif
#if defined(__SSE2__)
    // Sixteen places at a time: those where both of the needle's least common bytes are.
    const __m128i rareBytes = _mm_set1_epi8(char(scan.rare));
    const __m128i otherBytes = _mm_set1_epi8(char(scan.other));
    const __m128i folding = _mm_set1_epi8(char(scan.fold));
    while (i + 16 <= last + 1) {
        const __m128i rare =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + scan.rareAt)), folding);
        const __m128i other =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + scan.otherAt)), folding);
        auto mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(rare, rareBytes), _mm_cmpeq_epi8(other, otherBytes))));
        if (const std::size_t at = firstMatchAmong(mask, data, i, p, m, foldAscii); at != npos)
            return at;
        i += 16;
    }
#endif
    for (; i <= last; ++i)
        if ((data[i + scan.rareAt] | scan.fold) == scan.rare &&
            (data[i + scan.otherAt] | scan.fold) == scan.other && literalAt(data + i, p, m, foldAscii))
            return i;
    return npos;
}

void KVFindUtf8Text::advanceTo(std::size_t byte) {
    const unsigned char* d = m_data;
    const std::size_t n = m_size;
    byte = std::min(byte, n);
    std::size_t i = m_counted;
    while (i < byte) {
#if defined(__SSE2__)
        // Blocks of ASCII without a carriage return: count their line feeds at once, sixty-four
        // bytes at a time while they last, then sixteen.
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const auto load = [d](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        };
        const auto plain = [&](const __m128i& v) {
            return _mm_or_si128(v, _mm_cmpeq_epi8(v, carriageReturn));
        };
        const auto feeds = [&](const __m128i& v) { return _mm_cmpeq_epi8(v, lineFeed); }; // -1 a line feed
#if KV_FIND_HAS_AVX2
        if (hasAvx2()) {
            const std::size_t plainEnd = countPlainBlocksAvx2(d, i, byte, m_line);
            m_units += plainEnd - i;
            i = plainEnd;
        }
#endif
        while (i + 64 <= byte && (i == 0 || d[i - 1] != '\r')) {
            const __m128i v0 = load(i), v1 = load(i + 16), v2 = load(i + 32), v3 = load(i + 48);
            if (_mm_movemask_epi8(
                    _mm_or_si128(_mm_or_si128(plain(v0), plain(v1)), _mm_or_si128(plain(v2), plain(v3)))))
                break;
            // Each byte lane counts its line feeds (at most four), and the lanes are summed.
            const __m128i lanes =
                _mm_sub_epi8(_mm_setzero_si128(), _mm_add_epi8(_mm_add_epi8(feeds(v0), feeds(v1)),
                                                               _mm_add_epi8(feeds(v2), feeds(v3))));
            const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
            m_line += std::uint64_t(_mm_cvtsi128_si64(sums)) +
                      std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
            m_units += 64;
            i += 64;
        }
        while (i + 16 <= byte) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, carriageReturn))))
                break;
            const auto feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineFeed)));
            m_line += countBits(feeds);
            if ((feeds & 1) && i > 0 && d[i - 1] == '\r')
                ++m_pairs;
            m_units += 16;
            i += 16;
        }
        if (i >= byte)
            break;
#endif
        const unsigned char b = d[i];
        if (b < 0x80) {
            ++m_units;
            if (b == '\n') {
                ++m_line;
                if (i > 0 && d[i - 1] == '\r')
                    ++m_pairs;
            } else if (b == '\r' && !(i + 1 < n && d[i + 1] == '\n')) {
                ++m_line; // a pair is counted at its line feed
            }
        } else if (!isContinuation(b)) {
            m_units += b >= 0xF0 ? 2 : 1;
            if (isParagraphSeparatorAt(d, i, n))
                ++m_line;
        }
        ++i;
    }
    m_counted = std::max(m_counted, i);
}

std::uint64_t KVFindUtf8Text::unitsBetween(std::size_t from, std::size_t to) const {
    if (m_ascii)
        return to - from;
    std::uint64_t units = 0;
    for (std::size_t i = from; i < to; ++i)
        if (!isContinuation(m_data[i]))
            units += m_data[i] >= 0xF0 ? 2 : 1;
    return units;
}

QString KVFindUtf8Text::decode(std::size_t from, std::size_t to) const {
    const QByteArrayView bytes(m_data + from, qsizetype(to - from));
    if (m_ascii)
        return QString::fromLatin1(bytes);
    // As the file's text is decoded: a byte-order mark stays in it as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

std::size_t KVFindUtf8Text::lineStart(std::size_t byte) const {
    const unsigned char* d = m_data;
    std::size_t i = std::min(byte, m_size);
    while (i > 0) {
        const unsigned char c = d[i - 1];
        if (c == '\n' || c == '\r' || (c == 0xA9 && i >= 3 && isParagraphSeparatorAt(d, i - 3, m_size)))
            break;
        --i;
    }
    return i;
}

std::size_t KVFindUtf8Text::lineEndAfter(std::size_t byte) const {
    const unsigned char* d = m_data;
    const std::size_t n = m_size;
    for (std::size_t i = byte; i < n; ++i) {
        if (d[i] == '\n')
            return i + 1;
        if (d[i] == '\r')
            return i + 1 < n && d[i + 1] == '\n' ? i + 2 : i + 1;
        if (isParagraphSeparatorAt(d, i, n))
            return i + 3;
    }
    return n;
}

bool KVFindUtf8Text::decodeStrict(QByteArrayView bytes, QString& text) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto n = std::size_t(bytes.size());
    text.resize(qsizetype(n)); // never more units than bytes
    auto* out = reinterpret_cast<char16_t*>(text.data());
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < n) {
#if defined(__SSE2__)
        // ASCII sixteen bytes at a time, widened to sixteen units.
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            if (_mm_movemask_epi8(v))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(v, zero));
            i += 16;
            o += 16;
        }
        if (i >= n)
            break;
#endif
        const unsigned char b = in[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            continue;
        }
        // A byte-order mark is a character like the others here: it stays as U+FEFF.
        const std::size_t length = sequenceLength(in, i, n);
        if (length == 0)
            return false;
        char32_t c = b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (in[i + k] & 0x3F);
        if (c >= 0x10000) {
            out[o++] = QChar::highSurrogate(c);
            out[o++] = QChar::lowSurrogate(c);
        } else {
            out[o++] = char16_t(c);
        }
        i += length;
    }
    text.resize(qsizetype(o));
    return true;
}
