// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXCleanLineStarts.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kChunk = 65536;

// The text read a chunk at a time, characters past its end being null.
class ChunkedText {
public:
    ChunkedText(const LXCleanLineStarts::Reader& read, std::uint64_t length)
        : m_read(read), m_length(length) {}
    QChar at(std::uint64_t i) {
        if (i >= m_length)
            return {};
        if (i < m_from || i >= m_from + std::uint64_t(m_chunk.size())) {
            m_from = i;
            m_chunk = m_read(i, std::min(kChunk, m_length - i));
            if (m_chunk.isEmpty())
                return {};
        }
        return m_chunk.at(qsizetype(i - m_from));
    }
    std::uint64_t length() const { return m_length; }

private:
    const LXCleanLineStarts::Reader& m_read;
    std::uint64_t m_length;
    std::uint64_t m_from = 0;
    QString m_chunk;
};

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

} // namespace

void LXCleanLineStarts::clear() {
    m_starts.assign(1, 0);
    m_scannedTo = 0;
    m_firstUnclosedTriple = UINT64_MAX;
}

void LXCleanLineStarts::textChangedAt(std::uint64_t position) {
    // A place depends on the text before it; one after a never-closed triple quote also on
    // whether that quote stays unclosed.
    const std::uint64_t keep = std::min(position, m_firstUnclosedTriple);
    m_starts.erase(std::upper_bound(m_starts.begin(), m_starts.end(), keep), m_starts.end());
    if (m_starts.empty())
        m_starts.push_back(0);
    m_scannedTo = std::min(m_scannedTo, keep);
    if (m_firstUnclosedTriple >= m_starts.back())
        m_firstUnclosedTriple = UINT64_MAX; // scanned again
}

std::uint64_t LXCleanLineStarts::atOrBefore(std::uint64_t position, const Reader& read,
                                            std::uint64_t length) {
    position = std::min(position, length);
    if (m_scannedTo < position)
        scan(position, read, length);
    return *(std::upper_bound(m_starts.begin(), m_starts.end(), position) - 1);
}

std::uint64_t LXCleanLineStarts::atOrAfter(std::uint64_t position, const Reader& read, std::uint64_t length) {
    if (position >= length)
        return length;
    if (m_starts.back() < position && m_scannedTo < length)
        scan(position, read, length);
    const auto found = std::lower_bound(m_starts.begin(), m_starts.end(), position);
    return found == m_starts.end() ? length : std::min(*found, length);
}

void LXCleanLineStarts::scan(std::uint64_t position, const Reader& read, std::uint64_t length) {
    ChunkedText text(read, length);
    enum class State { Code, Single, Triple };
    State state = State::Code;
    QChar quote;
    std::uint64_t opener = 0; // where the triple quote being read began
    int depth = 0;
    bool joined = false; // a backslash ends the line so far
    std::uint64_t i = m_starts.back();
    // Reading the text costs as much as a chunk however little is used, so a scan goes on to the
    // end of the chunk it read even where the place asked for comes sooner: scanning line by line
    // through a long text then reads it once, not once a line.
    const std::uint64_t target = std::max(position, i + kChunk / 2);
    while (true) {
        if (i >= length) {
            if (state != State::Triple)
                break;
            // Never closed: the three quotes are a symbol, and the text after them code.
            m_firstUnclosedTriple = std::min(m_firstUnclosedTriple, opener);
            state = State::Code;
            i = opener + 3;
            continue;
        }
        const QChar c = text.at(i);
        if (state == State::Single) {
            if (c == u'\\') {
                i += 2; // takes the next character, a line end too
            } else if (isLineEnd(c)) {
                state = State::Code; // unclosed: the string ends with its line
            } else {
                if (c == quote)
                    state = State::Code;
                ++i;
            }
            continue;
        }
        if (state == State::Triple) {
            if (c == u'\\') {
                i += 2;
            } else if (c == quote && text.at(i + 1) == quote && text.at(i + 2) == quote) {
                state = State::Code;
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (isLineEnd(c)) {
            i += c == u'\r' && text.at(i + 1) == u'\n' ? 2 : 1;
            if (depth == 0 && !joined && i > m_starts.back()) {
                m_starts.push_back(i);
                if (i >= target) {
                    m_scannedTo = i;
                    return;
                }
            }
            joined = false;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\f') {
            ++i;
            continue;
        }
        joined = c == u'\\';
        if (c == u'#' || (c == u'*' && text.at(i + 1) == u'*' && text.at(i + 2) == u'*')) {
            // A comment, or a debugger's error line: to the line's end.
            while (i < length && !isLineEnd(text.at(i)))
                ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (text.at(i + 1) == c && text.at(i + 2) == c) {
                state = State::Triple;
                opener = i;
                i += 3;
            } else {
                state = State::Single;
                ++i;
            }
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if ((c == u')' || c == u']' || c == u'}') && depth > 0)
            --depth;
        ++i;
    }
    m_scannedTo = length;
}
