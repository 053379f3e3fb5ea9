// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindRegex.h"

#include <QCoreApplication>

namespace KVFindRegex {

icu::UnicodeString toUnicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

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
    if (U_FAILURE(status)) {
        platform::setError(
            error, findError(QStringLiteral("The regular expression “%1” is not valid (%2).")
                                 .arg(parameters.searchText(), QString::fromLatin1(u_errorName(status)))));
        return nullptr;
    }
    return pattern;
}

} // namespace KVFindRegex
