// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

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

} // namespace KVFindRegexLiteral
