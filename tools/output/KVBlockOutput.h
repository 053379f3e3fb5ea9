// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Standard output gathered in large blocks: the tools write many small pieces (a run, a trace
// line), and a write for each would cost more than the work that made them.
class KVBlockOutput {
public:
    KVBlockOutput() = default;
    KVBlockOutput(const KVBlockOutput&) = delete;
    KVBlockOutput& operator=(const KVBlockOutput&) = delete;
    ~KVBlockOutput() { flush(); }

    void append(const char* bytes, std::size_t n) {
        if (m_used + n > sizeof m_buffer) {
            flush();
            if (n > sizeof m_buffer) {
                std::fwrite(bytes, 1, n, stdout);
                return;
            }
        }
        std::memcpy(m_buffer + m_used, bytes, n);
        m_used += n;
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), std::size_t(bytes.size())); }
    void append(char c) {
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = c;
    }
    void appendNumber(std::uint64_t value) {
        static constexpr char pairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        while (value >= 100) {
            const auto two = std::size_t(value % 100) * 2;
            value /= 100;
            *--p = pairs[two + 1];
            *--p = pairs[two];
        }
        if (value >= 10) {
            *--p = pairs[value * 2 + 1];
            *--p = pairs[value * 2];
        } else {
            *--p = char('0' + value);
        }
        append(p, std::size_t(end - p));
    }
    // UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
    void appendText(QStringView text) {
        // At most three bytes for each UTF-16 unit, written without a check per byte.
        constexpr qsizetype chunk = 4096;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min(from + chunk, text.size());
            if (to < text.size() && text[to - 1].isHighSurrogate())
                --to; // a pair stays together
            char* out = space(3 * std::size_t(chunk));
            for (qsizetype i = from; i < to; ++i) {
                char32_t c = text[i].unicode();
                if (c < 0x80) {
                    *out++ = char(c);
                    continue;
                }
                if (QChar::isHighSurrogate(c) && i + 1 < to && text[i + 1].isLowSurrogate())
                    c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
                else if (QChar::isSurrogate(c))
                    c = 0xFFFD;
                out = appendEncoded(out, c);
            }
            commit(out);
            from = to;
        }
    }
    void flush() {
        std::fwrite(m_buffer, 1, m_used, stdout);
        m_used = 0;
    }

    // For writers of their own forms: room for at least `n` bytes (n at most the block size),
    // written through the pointer and then handed back with commit(end).
    char* space(std::size_t n) {
        if (m_used + n > sizeof m_buffer)
            flush();
        return m_buffer + m_used;
    }
    void commit(char* end) { m_used = std::size_t(end - m_buffer); }
    // The end of the block: a writer that has room for a few pieces may write them all
    // before it commits.
    char* limit() { return m_buffer + sizeof m_buffer; }

    // One code point as UTF-8 (up to four bytes) at `out`; returns the end.
    static char* appendEncoded(char* out, char32_t c) {
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
        return out;
    }

private:
    char m_buffer[1 << 16];
    std::size_t m_used = 0;
};
