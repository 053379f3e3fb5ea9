// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/patterns/KVPattern.h"

#include <regex.h>

// A wildcard: "*" stands for any run of characters and the whole name must match; ".tld" stands
// for a top-level domain with an optional label before it. Matched as a POSIX extended expression
// over the name's UTF-8 bytes, case-sensitively; a wildcard that does not compile matches nothing.
class KVWildcardPattern : public KVPattern {
public:
    explicit KVWildcardPattern(const QString& string);
    ~KVWildcardPattern() override;

    // "*" becomes ".*", a character of ".*+?^$()[]{}" is escaped, everything else is copied.
    static QString escapeRegexpMetaCharactors(const QString& text);
    // The translation with every ".tld" expanded to the top-level-domain expression.
    static QString regexpFromURIGlob(const QString& text);

    bool isMatch(const QString& name) const override;

protected:
    void stringDidChange() override;
    const char* className() const override { return "KVWildcardPattern"; }

private:
    void releasePattern();

    regex_t m_pattern{};
    bool m_compiled = false;
};
