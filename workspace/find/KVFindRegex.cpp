// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindRegex.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace KVFindRegex {

// Compiles the request's expression for ICU, carries text between Qt and ICU, limits how long a
// match may run and words the failures. Both string types hold UTF-16, so the units are taken over
// without re-encoding. A failure to compile comes back as an error object, while a failure during
// matching is an ICU status that is turned into a sentence for the user.
icu::UnicodeString toUnicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// The result points into the buffer of `text`, which must outlive it and stay unchanged meanwhile.
// The `false` says that the end is given by the length, not by a terminating zero.
icu::UnicodeString aliasUnicode(const QString& text) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

platform::Error findError(const QString& reason) {
    return platform::Error{QCoreApplication::applicationName(), 0, reason, {}, {}};
}

std::unique_ptr<icu::RegexPattern> compile(const KVFindParameters& parameters, platform::Error* error) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const uint32_t flags = parameters.matchCase() ? 0 : UREGEX_CASE_INSENSITIVE;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(toUnicode(parameters.searchText()), flags, parseError, status));
    // ICU reports a bad expression through `status` alone; warnings do not count as failures, so
    // the pattern is kept then.
    if (U_FAILURE(status)) {
        platform::setError(
            error, findError(QStringLiteral("The regular expression “%1” is not valid (%2).")
                                 .arg(parameters.searchText(), QString::fromLatin1(u_errorName(status)))));
        return nullptr;
    }
    return pattern;
}

void limitSteps(icu::RegexMatcher& matcher, int64_t length, UErrorCode& status) {
    // A text of 1,000,000 characters gets 5000 + 10,000 = 15,000 steps.
    const int64_t steps = 5000 + length / 100;
    // ICU takes a 32-bit limit, so the sum is capped before the cast; otherwise a huge length
    // could wrap to a wrong or negative limit.
    matcher.setTimeLimit(int32_t(std::min<int64_t>(steps, std::numeric_limits<int32_t>::max())), status);
}

QString matchFailureReason(const QString& path, UErrorCode status) {
    const QString where = path.isEmpty() ? QStringLiteral("the text") : QStringLiteral("“%1”").arg(path);
    switch (status) {
    // The status a match ends with when it uses up the limit set by limitSteps.
    case U_REGEX_TIME_OUT:
        return QStringLiteral("The regular expression takes too long on %1 (it tries ever more ways to "
                              "match); it was not searched whole. A simpler expression finds the same "
                              "text sooner.")
            .arg(where);
    case U_REGEX_STACK_OVERFLOW:
        return QStringLiteral("The regular expression needs too much memory on %1 (a repetition that "
                              "keeps every step it takes); it was not searched whole.")
            .arg(where);
    default:
        return QStringLiteral("The regular expression could not be matched in %1 (%2); it was not "
                              "searched whole.")
            .arg(where, QString::fromLatin1(u_errorName(status)));
    }
}

} // namespace KVFindRegex
