// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <bitset>
#include <optional>

// The plain text that every match of a regular expression begins with, read from the
// expression's first characters, so that a search jumps from one place of that text to the
// next (and passes over a file without it) instead of trying the expression at every character.
namespace KVFindRegexLiteral {

// The ASCII characters every match of `expression` begins with, in order; empty when the
// expression does not show them plainly: it begins with a class, a group or an escape that is
// no quoted character, its first character may be repeated no times, it has an alternative
// anywhere, or case is not matched (a folded letter may match characters beyond ASCII). Zero-
// width assertions in front ("^", "\b") are passed over: the match still begins at the text.
QString leadingLiteral(const QString& expression, bool matchCase);

// The bytes a match's first character can begin with in UTF-8, for an expression that begins
// with a class ("[A-Z]", "[_a-z0-9]", "\\w", "\\d", "\\s") that must be there at least once:
// its ASCII characters (both cases unless case is matched) and, when it may hold any character
// beyond ASCII, every byte from 0x80. None for any other beginning (a negated or nested class, a
// group, a property, an optional class) or an alternative anywhere. Zero-width assertions in
// front are passed over as for the leading text.
std::optional<std::bitset<256>> firstBytes(const QString& expression, bool matchCase);

// The longest run of plain ASCII characters (two at least) that every match of `expression`
// holds, for an expression none of whose matches can hold a line end, so that its matches lie
// on the lines that hold the run alone. Empty unless the expression is built of plain
// characters, ".", "\\d", "\\w", "\\S", "\\h", quoted characters, classes of such characters
// (not negated, nested or combined), zero-width assertions, groups of the same (an alternative
// inside a group only) and quantifiers; inline options ("(?i)", "(?x)") and quoting ("\\Q")
// give none. The run is what the expression spells: without match case it stands for its
// letters in either case.
QString requiredLiteral(const QString& expression);

} // namespace KVFindRegexLiteral
