// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/patterns/KVPattern.h"

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A regular expression (ICU syntax) written between slashes, with optional flags after the last
// slash: "i" case-insensitive, "m" anchors at line boundaries, "x" comments and white space, "s"
// "." matches line separators, "u" Unicode word boundaries. Without "i" the case sensitivity
// follows the setting "KVRegexPatternsDefaultCaseSensitive" (absent: insensitive), read when the
// text is set. Matches a name when it finds the expression anywhere in it; an expression that does
// not compile is logged and matches nothing.
class KVRegexPattern : public KVPattern {
public:
    explicit KVRegexPattern(const QString& string);
    ~KVRegexPattern() override;

    bool isMatch(const QString& name) const override;

    // The compiled expression; null when the text gives none.
    const icu::RegexPattern* regex() const { return m_regex.get(); }
    void setRegex(std::unique_ptr<icu::RegexPattern> regex);

    // The setting that decides the case sensitivity of patterns without the "i" flag.
    static const QString& defaultCaseSensitiveKey();

protected:
    void stringDidChange() override;
    const char* className() const override { return "KVRegexPattern"; }

private:
    std::unique_ptr<icu::RegexPattern> m_regex;
};
