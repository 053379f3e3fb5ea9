// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// How a failed parse is reported: the error record, its place and its texts.
#include "tests/parsing/parser/ParserTestGrammars.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace korvane::testing;

TEST(GMParser, failedParseGivesTheErrorRecord) {
    struct Case {
        bool silent;
        const char* input;
        const char* near;
    } cases[] = {
        // Every buffered token of the failing line, those after the failing one included; with
        // silent whitespace the whitespace tokens give the spacing (the line feed belongs to
        // the line it ends on).
        {false, "(1,\n2 3)", "Near : 2 3 ) \n"},
        {true, "(1,\n2 3)", "Near : \n2 3)\n"},
        {false, "(1,\n\n\n2,\n3 4)", "Near : 3 4 ) \n"},
    };
    for (const Case& c : cases) {
        ListGrammar g;
        g.setSilentlyConsumesWhitespace(c.silent);
        platform::Error error;
        EXPECT_FALSE(g.parseStringError(c.input, &error).isValid());
        EXPECT_EQ(error.domain, "GramletErrorDomain");
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.userInfo.value(GMParser::errorDescriptionKey()).toString(),
                  "Failed to match next input token");
        const QString reason = error.userInfo.value(GMParser::errorFailureReasonKey()).toString();
        EXPECT_EQ(reason, error.failureReason);
        EXPECT_TRUE(reason.startsWith("Line : ")) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.near))) << c.input << "\n" << reason.toStdString();
        EXPECT_TRUE(reason.endsWith("Found : 3") || reason.endsWith("Found : 4")) << reason.toStdString();
        EXPECT_TRUE(error.userInfo.contains(GMParser::errorRangeKey()));
        EXPECT_TRUE(error.userInfo.contains(GMParser::errorLineNumberKey()));
        EXPECT_TRUE(g.tokenizer()->string().isEmpty());
    }

    ListGrammar g;
    platform::Error error;
    g.parseStringError("(1, 2 3)", &error);
    EXPECT_EQ(error.userInfo.value(GMParser::errorRangeKey()).value<platform::Range>(),
              (platform::Range{6, 1}));
    EXPECT_EQ(error.userInfo.value(GMParser::errorLineNumberKey()).toULongLong(), 1u);
}

// A failed parse is reported at the furthest token any pass reached, with the last failure
// there: a trial that went further than the real pass tells where the grammar could go no
// further, not where the alternative holding the fault began.
TEST(GMParser, aFailedParseIsReportedAtTheFurthestTokenATrialCouldNotTake) {
    const struct {
        const char* input;
        const char* message;
        const char* found;
        platform::Range range;
        quint64 line;
        quint64 column;
    } rows[] = {
        // The call a(2 3) lacks its ")"; "a" alone is an item, so the real pass fails at "(".
        {"(1, a(2 3))", "Expected : )\n", "3", {8, 1}, 1, 9},
        {"(a(1,\n  b c))", "Expected : )\n", "c", {10, 1}, 2, 5},
        // No trial gets further than the real pass: its own failure.
        {"(1 2)", "Expected : )\n", "2", {3, 1}, 1, 4},
        // At the end of the text: after its last character.
        {"(1,", "No viable alternative found in rule 'items'.", "\u00abEOF\u00bb", {3, 0}, 1, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        ListGrammar thrown;
        CheckedListGrammar checked;
        for (GMParser* parser : {static_cast<GMParser*>(&thrown), static_cast<GMParser*>(&checked)}) {
            platform::Error error;
            ASSERT_FALSE(parser->parseStringError(QString::fromUtf8(row.input), &error).isValid());
            EXPECT_TRUE(error.failureReason.startsWith(QStringLiteral("Line : %1\n").arg(row.line)))
                << error.failureReason.toStdString();
            EXPECT_TRUE(error.failureReason.contains(QLatin1Char('\n') + QString::fromUtf8(row.message) +
                                                     QLatin1Char('\n')))
                << error.failureReason.toStdString();
            EXPECT_TRUE(
                error.failureReason.endsWith(QStringLiteral("Found : ") + QString::fromUtf8(row.found)))
                << error.failureReason.toStdString();
            EXPECT_EQ(error.userInfo.value(GMParser::errorRangeKey()).value<platform::Range>(), row.range);
            EXPECT_EQ(error.userInfo.value(GMParser::errorLineNumberKey()).toULongLong(), row.line);
            EXPECT_EQ(error.userInfo.value(GMParser::errorColumnNumberKey()).toULongLong(), row.column);
        }
    }
}

TEST(GMParser, predicatesAndOtherFailures) {
    ListGrammar g;
    platform::Error error;
    g.parseStringError("(bad)", &error);
    EXPECT_EQ(error.userInfo.value(GMParser::errorDescriptionKey()).toString(),
              "Failed to match next input token");

    ScriptedParser p;
    p.script = [](ScriptedParser& s) { s.testAndThrow([] { return false; }); };
    EXPECT_FALSE(p.parseStringError("x", &error).isValid());
    EXPECT_EQ(error.userInfo.value(GMParser::errorDescriptionKey()).toString(), "Predicate failed");
    EXPECT_EQ(error.failureReason, "Line : 1\nNear : x \n\nFound : x") << "the message line is empty";

    // Any other exception ends the parse the same way, without a range or line.
    ScriptedParser q;
    q.script = [](ScriptedParser&) { throw std::runtime_error("boom"); };
    EXPECT_FALSE(q.parseStringError("x", &error).isValid());
    EXPECT_EQ(error.failureReason, "boom");
    EXPECT_TRUE(error.userInfo.value(GMParser::errorRangeKey()).value<platform::Range>().isNotFound());
    EXPECT_EQ(error.userInfo.value(GMParser::errorLineNumberKey()).toULongLong(), 0u);
    EXPECT_TRUE(q.tokenizer()->string().isEmpty());

    // Without an error pointer the failure is still contained.
    EXPECT_FALSE(q.parseStringError("x", nullptr).isValid());

    // Parsed text is never used as a format.
    ListGrammar percent;
    percent.parseStringError("(1 %1 %s %n)", &error);
    EXPECT_TRUE(error.failureReason.endsWith("Found : %")) << error.failureReason.toStdString();
}

TEST(GMParser, anyInputEndsInAResultOrAnErrorRecord) {
    std::uint32_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const char* pieces[] = {"(", ")", ",", "1", "x", "bad", " ", "\n", "f(", "'", "/*"};
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int n = int(next() % 24);
        for (int i = 0; i < n; ++i)
            text += QString::fromLatin1(pieces[next() % std::size(pieces)]);
        RecordingDelegate delegate;
        ListGrammar recovering(&delegate);
        recovering.recovering = true;
        recovering.setEnableAutomaticErrorRecovery(true);
        EXPECT_TRUE(recovering.parseStringError(text, nullptr).isValid()) << qPrintable(text);
        EXPECT_LE(delegate.events.filter("fail").size(), 1);

        ListGrammar strict;
        platform::Error error;
        const bool parsed = strict.parseStringError(text, &error).isValid();
        EXPECT_EQ(parsed, error.domain.isEmpty()) << qPrintable(text);
        EXPECT_TRUE(strict.tokenizer()->string().isEmpty());
        EXPECT_TRUE(strict.resyncSet().isEmpty() && strict.markers().empty() && strict.lookahead().empty());
    }
}

} // namespace
