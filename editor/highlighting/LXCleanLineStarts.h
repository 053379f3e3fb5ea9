// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The line starts of a Python text at which its tokenizer is in its first state: outside every
// string, bracket and backslash line join. A highlight of a stretch that begins and ends at such
// places colours it as a highlight of the whole text does, so the editor restyles from one to
// another after an edit, never from or to the inside of a docstring.
//
// The places are found by a light scan of the text, kept, and forgotten from an edit on: a place
// depends only on the text before it, except where a triple quote that is never closed (read as
// code) could yet be closed by an edit after it.
class LXCleanLineStarts {
public:
    // Characters [from, from + length) of the text, fewer at its end.
    using Reader = std::function<QString(std::uint64_t from, std::uint64_t length)>;

    // The text changed at `position`: what was learnt after it is forgotten.
    void textChangedAt(std::uint64_t position);
    // A new text: everything is forgotten.
    void clear();

    // The last such place at or before `position` (0 at worst).
    std::uint64_t atOrBefore(std::uint64_t position, const Reader& read, std::uint64_t length);
    // Whether `position` is such a place.
    bool isCleanStart(std::uint64_t position, const Reader& read, std::uint64_t length) {
        return position <= length && atOrBefore(position, read, length) == position;
    }
    // The first such place at or after `position`, or `length` when none follows.
    std::uint64_t atOrAfter(std::uint64_t position, const Reader& read, std::uint64_t length);
    // Whether a triple quote that is never closed begins before `position`: what follows it is
    // a string still being written (the highlight reads it as code until it is closed).
    bool followsUnclosedTripleQuote(std::uint64_t position, const Reader& read, std::uint64_t length) {
        atOrBefore(position, read, length);
        return m_firstUnclosedTriple < position;
    }

private:
    // Scans on from the last known place until one at or after `position` (and some way past it),
    // or the text's end.
    void scan(std::uint64_t position, const Reader& read, std::uint64_t length);

    std::vector<std::uint64_t> m_starts{0};           // ascending; scanning resumes at the last one
    std::uint64_t m_scannedTo = 0;                    // every place up to here is in m_starts
    std::uint64_t m_firstUnclosedTriple = UINT64_MAX; // a triple quote read as code, when < max
};
