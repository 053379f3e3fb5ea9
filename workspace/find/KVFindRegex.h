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

} // namespace KVFindRegex
