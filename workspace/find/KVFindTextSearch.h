// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "workspace/find/KVFindParameters.h"
#include "workspace/find/KVFindUtf8Text.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <array>
#include <cstddef>
#include <limits>
#include <memory>

// The search of one file's text for the hits: a literal or a regular expression, in a decoded
// text or in a UTF-8 file's bytes as they are.
namespace KVFindTextSearch {

// How many of a text's hits are made in full (the others are counted only), and how many
// matches the search of the text found in all.
struct HitCount {
    qsizetype limit = std::numeric_limits<qsizetype>::max();
    qsizetype found = 0;
    // Set where a match failed (the step limit or the backtracking memory ran out): the hits
    // are those before it, and the rest of the text was not searched.
    UErrorCode failure = U_ZERO_ERROR;
};

// The hits of a literal in a file's UTF-8 bytes (`needle` is the literal in UTF-8, lower-case
// with `foldAscii`). None begins before the byte `from`.
QList<KVFileLocation> literalHitsInUtf8(const QString& path, KVFindUtf8Text& text, const QByteArray& needle,
                                        bool foldAscii, std::size_t from, HitCount* count = nullptr);

// Where a regular expression's matches are looked for: at its leading text (in UTF-8), every
// match beginning there; else, with `required`, on the lines that hold that text (lower-case
// ASCII with `foldRequired`), which every match holds and never leaves; else, when `firstBytes`
// is set, at a character whose first byte it holds (never a continuation byte).
struct RegexStart {
    QByteArray leading;
    QByteArray required;
    bool foldRequired = false;
    const std::array<bool, 256>* firstBytes = nullptr;
};

// The hits of a regular expression in a file's valid UTF-8 bytes, tried at the places where a
// match may begin alone, on the bytes as they are; the first of them (for a leading text), the
// first place of the required text, or the first byte looked at (for first bytes) is `from`.
// `input` and `matcher` are kept for the next file.
QList<KVFileLocation> regexHitsInUtf8(const QString& path, KVFindUtf8Text& text,
                                      const icu::RegexPattern& pattern, const RegexStart& begins,
                                      std::size_t from, UText*& input,
                                      std::unique_ptr<icu::RegexMatcher>& matcher, HitCount* count = nullptr);

// Where `needle` is first found in `text` at or after `from`, as QString::indexOf finds it
// (-1 when nowhere), without comparing at every place: eight places at a time, only those
// whose first and last characters may be the needle's are compared. Without case, a character
// beyond ASCII may fold onto an ASCII one (the Kelvin sign is a "k"), so such places are
// compared too; a needle that does not begin and end in ASCII is left to indexOf.
qsizetype findLiteral(const QString& text, qsizetype from, const QString& needle, Qt::CaseSensitivity cs);

// The hits of one text, with the regular expression compiled already for a regex search, and
// `leading` the text its every match begins with (when it has one): the expression is then
// tried only where that text is. `reusable`, when given, keeps the matcher for the next text
// (making one per file costs more than searching many a small file).
QList<KVFileLocation> hitsWithPattern(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                                      const QString& leading, const QString& path, const QString& text,
                                      std::unique_ptr<icu::RegexMatcher>* reusable = nullptr,
                                      HitCount* count = nullptr);

} // namespace KVFindTextSearch
