// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "workspace/find/KVFindParameters.h"

#include <QString>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

// The search's regular expression as ICU takes it, and the views between Qt's and ICU's strings.
namespace KVFindRegex {

// The parameters' expression compiled (case folded unless case is matched); none, and `error`
// says why, when it is not valid.
std::unique_ptr<icu::RegexPattern> compile(const KVFindParameters& parameters, platform::Error* error);

icu::UnicodeString toUnicode(const QString& text);
// A read-only view of the text for searching: no copy is made.
icu::UnicodeString aliasUnicode(const QString& text);
QString fromUnicode(const icu::UnicodeString& text);

// An error of find in project with the reason given.
platform::Error findError(const QString& reason);

// Sets the match steps (in ICU's units, each ten thousand backtracking steps: about a fifth of a
// millisecond) that one match of `matcher` in a text of `length` characters may take before it
// gives up: 5,000 and one per hundred characters, over ten times what an ordinary expression
// takes to look through a text without finding a match. An expression that backtracks without
// end ("(a+)+$" on a long run of "a") would otherwise hold a search, and the pane's results,
// for ever.
void limitSteps(icu::RegexMatcher& matcher, int64_t length, UErrorCode& status);

// Why a search or a replace of the file `path` (none: of a text) stopped at a match that failed
// with `status`:
// the step limit or the memory for backtracking ran out, or another failure of the matcher.
QString matchFailureReason(const QString& path, UErrorCode status);

} // namespace KVFindRegex
