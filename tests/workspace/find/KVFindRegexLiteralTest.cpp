// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindRegexLiteral.h"

#include <gtest/gtest.h>

// The leading text is what every match must begin with; anything that could let a match begin
// otherwise gives none, so that no match is ever passed over.
TEST(KVFindRegexLiteral, LeadingTextIsWhatEveryMatchBeginsWith) {
    const struct {
        QString expression;
        bool matchCase;
        QString leading;
    } cases[] = {
        {QStringLiteral("def\\s+_\\w+\\("), true, QStringLiteral("def")},
        {QStringLiteral("return None"), true, QStringLiteral("return None")},
        {QStringLiteral("a\\.b\\(c\\)"), true, QStringLiteral("a.b(c)")},
        {QStringLiteral("^import \\w"), true, QStringLiteral("import ")},
        {QStringLiteral("\\bself\\b"), true, QStringLiteral("self")},
        {QStringLiteral("ne+dle"), true, QStringLiteral("ne")},  // repeated: what follows may come later
        {QStringLiteral("nee*dle"), true, QStringLiteral("ne")}, // perhaps there no times
        {QStringLiteral("colou?r"), true, QStringLiteral("colo")},
        {QStringLiteral("ab{0,2}c"), true, QStringLiteral("a")},
        {QStringLiteral("caf\u00E9 au lait"), true, QStringLiteral("caf")}, // ASCII alone
        {QStringLiteral("x\\d+"), true, QStringLiteral("x")},
        {QStringLiteral("a*b"), true, QString()},
        {QStringLiteral("[dD]ef"), true, QString()},
        {QStringLiteral("(?i)def"), true, QString()},
        {QStringLiteral("(def|class) "), true, QString()},
        {QStringLiteral("def|class"), true, QString()}, // an alternative anywhere
        {QStringLiteral("def\\|x"), true, QString()},
        {QStringLiteral("\\x41BC"), true, QString()},
        {QStringLiteral("\\Qa.b\\E"), true, QString()},
        {QStringLiteral(".def"), true, QString()},
        {QStringLiteral("def"), false, QString()}, // a folded letter may be no ASCII
        {QString(), true, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVFindRegexLiteral::leadingLiteral(c.expression, c.matchCase), c.leading)
            << c.expression.toStdString() << " match case " << c.matchCase;
}
