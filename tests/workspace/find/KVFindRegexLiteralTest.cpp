// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindRegexLiteral.h"

#include <gtest/gtest.h>

#include <bitset>
#include <optional>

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

// The first bytes hold every byte a match can begin with; a beginning that could let a match
// begin elsewhere gives none.
TEST(KVFindRegexLiteral, FirstBytesHoldEveryByteAMatchCanBeginWith) {
    const struct {
        QString expression;
        bool matchCase;
        std::optional<QByteArray> holds; // the ASCII bytes it holds, when it gives first bytes
        bool beyondAscii = false;        // it holds the bytes from 0x80
    } cases[] = {
        {QStringLiteral("[A-C]\\w+Error"), true, QByteArray("ABC")},
        {QStringLiteral("[a-c]x"), false, QByteArray("abcABC"), true},
        {QStringLiteral("^[_x0-2]+"), true, QByteArray("_x012")},
        {QStringLiteral("\\b[\\]\\-]"), true, QByteArray("]-")},
        {QStringLiteral("[-a]"), true, QByteArray("-a")},
        {QStringLiteral("[\\d.]"), true, QByteArray("0123456789."), true},
        {QStringLiteral("\\s"), true, QByteArray(" \t\n\v\f\r"), true},
        {QStringLiteral("[\u00E9]"), true, QByteArray(), true},
        {QStringLiteral("[^a]"), true, std::nullopt},
        {QStringLiteral("[[a-z]&&[^q]]"), true, std::nullopt},
        {QStringLiteral("[a-z--q]"), true, std::nullopt},
        {QStringLiteral("[:Letter:]"), true, std::nullopt},
        {QStringLiteral("[\\p{L}]"), true, std::nullopt},
        {QStringLiteral("[a-z]*x"), true, std::nullopt}, // perhaps there no times
        {QStringLiteral("[a-z]?x"), true, std::nullopt},
        {QStringLiteral("[ab]|c"), true, std::nullopt},
        {QStringLiteral("(a)"), true, std::nullopt},
        {QStringLiteral("\\W"), true, std::nullopt},
        {QStringLiteral("[abc"), true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression.toStdString());
        const std::optional<std::bitset<256>> bytes =
            KVFindRegexLiteral::firstBytes(c.expression, c.matchCase);
        ASSERT_EQ(bytes.has_value(), c.holds.has_value());
        if (!bytes)
            continue;
        std::bitset<256> expected;
        for (char byte : *c.holds)
            expected.set((unsigned char)byte);
        for (unsigned byte = 0x80; c.beyondAscii && byte < 256; ++byte)
            expected.set(byte);
        EXPECT_EQ(*bytes, expected);
    }
}

// The required text is held by every match, and only an expression whose matches cannot hold a
// line end gives one: its matches then lie on the lines of that text. Anything that could let a
// match leave the text out or cross a line gives none.
TEST(KVFindRegexLiteral, RequiredTextIsHeldByEveryMatchOnOneLine) {
    const struct {
        QString expression;
        QString required;
    } cases[] = {
        {QStringLiteral("[A-Z]\\w+Error"), QStringLiteral("Error")},
        {QStringLiteral("\\w+_private\\d"), QStringLiteral("_private")},
        {QStringLiteral("[a-z]+ = None\\b"), QStringLiteral(" = None")},
        {QStringLiteral("\\d+\\.\\d+ seconds"), QStringLiteral(" seconds")},
        {QStringLiteral(".raise Ty+peError\\("), QStringLiteral("raise Ty")}, // the longest run
        {QStringLiteral("(?:ab|cd)\\w+xyz"), QStringLiteral("xyz")},          // an alternative in a group
        {QStringLiteral("(?<=\\.)\\w+Warning$"), QStringLiteral("Warning")},
        {QStringLiteral("[_a-z]\\w*colou?r"), QStringLiteral("colo")},
        {QStringLiteral("\\S+ab{0,2}cdef"), QStringLiteral("cdef")},
        {QStringLiteral("[\\w.-]+@example"), QStringLiteral("@example")},
        {QStringLiteral("\\w+x"), QString()}, // one character is not looked for
        {QStringLiteral("[A-Z]\\w+Error|Warning"), QString()},
        {QStringLiteral("[A-Z]\\s+Error"), QString()}, // "\\s" holds the line end
        {QStringLiteral("[^a]Error"), QString()},
        {QStringLiteral("\\WError"), QString()},
        {QStringLiteral("\\DError"), QString()},
        {QStringLiteral("[\\n ]Error"), QString()},
        {QStringLiteral("[\\x00-z]Error"), QString()},
        {QStringLiteral("\\x41Error"), QString()},
        {QStringLiteral("\\p{Lu}Error"), QString()},
        {QStringLiteral("(?i)[a-z]Error"), QString()},
        {QStringLiteral("(?x)[a-z] Error"), QString()},
        {QStringLiteral("[a-z]\\QError\\E"), QString()},
        {QStringLiteral("(\\w)\\1Error"), QString()},
        {QStringLiteral("[a-z](?=\\n)Error"), QString()},
        {QStringLiteral("[[a-z]&&[^q]]Error"), QString()},
        {QStringLiteral("[a-z]Err?or"), QStringLiteral("Er")},
        {QStringLiteral("[a-z](?:Error)"), QString()}, // a group's text is not read
        {QStringLiteral("\\GError"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVFindRegexLiteral::requiredLiteral(c.expression), c.required)
            << c.expression.toStdString();
}
