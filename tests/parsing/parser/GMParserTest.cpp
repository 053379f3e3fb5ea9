// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/parsing/parser/ParserTestGrammars.h"
#include "tests/parsing/tokenizer/TokenizerTestSupport.h"

#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <stdexcept>

namespace {

using namespace korvane::testing;

// Exercises the parser runtime from the token kind table up to whole parses with trials, memo,
// recovery and delegate events. A few tests hand the parser a tokenizer and call it directly; many
// give a ScriptedParser a script that parseStringError runs as the start rule, so expectations
// inside it see the parser in the middle of a parse. Locals captured by reference carry results
// out of the script. An exception leaving a script is contained by parseStringError, so the lines
// after the throw do not run.
TEST(GMParser, kindTablesAndLazyKinds) {
    ListGrammar g;
    EXPECT_EQ(g.stringForTokenKind(GMTokenKindAny), "Any");
    EXPECT_EQ(g.stringForTokenKind(ListGrammar::KindComma), ",");
    EXPECT_EQ(g.stringForTokenKind(-1), QString::fromUtf8("\u00ABEOF\u00BB"));
    EXPECT_EQ(g.tokenKindForString("("), ListGrammar::KindOpen);
    // 0 is the answer for a text that has no kind.
    EXPECT_EQ(g.tokenKindForString("nope"), 0);

    // "(" is in the kind table and gets KindOpen. "word" and "3" are not, so their kinds follow
    // from their token types.
    g.setTokenizer(std::make_shared<GMTokenizer>(QStringLiteral("( word 3")));
    EXPECT_EQ(g.nextToken()->tokenKind(), ListGrammar::KindOpen) << "a literal's kind even for a symbol";
    EXPECT_EQ(g.nextToken()->tokenKind(), GMTokenKindWord);
    EXPECT_EQ(g.nextToken()->tokenKind(), GMTokenKindNumber);
    EXPECT_EQ(g.nextToken()->tokenKind(), GMTokenKindEOF);
}

// The kind look-up answers exactly what the kind table holds: literals of any first
// character and length (the empty one and very long ones too), texts that differ from a
// literal only in their last character or length, a table grown well past its first size,
// and entries written into the table directly rather than through addTokenKind.
TEST(GMParser, kindLookUpAnswersExactlyTheTable) {
    GMParser p;
    QHash<QString, std::int64_t> expected;
    // Literals are numbered upwards from here: the eight below get 14 to 21, and w0 to w299 get 22
    // to 321. No literal may get 0, since that means "not found".
    std::int64_t kind = 14;
    // Both maps must receive the same number, so the counter moves on only after its second use.
    const auto add = [&](const QString& literal) {
        expected.insert(literal, kind);
        p.addTokenKind(literal, kind++);
    };
    const QStringList literals = {QStringLiteral("("),
                                  QStringLiteral("def"),
                                  QStringLiteral("\u00e9t\u00e9"),
                                  QString(70, u'x'),
                                  QString(63, u'y'),
                                  QStringLiteral("\\"),
                                  QStringLiteral("'''"),
                                  QString::fromUtf8("\xF0\x9F\x98\x80")};
    for (const QString& literal : literals)
        add(literal);
    for (int i = 0; i < 300; ++i) // growth well past the first table
        add(QStringLiteral("w%1").arg(i));
    // Besides the literals themselves, these are near misses: "de" and "deg" around "def", 69 and
    // 71 letters around 70, "w300" just past the last one added, and a word that differs from its
    // literal only in the last accent.
    const QStringList probes = literals + QStringList{QString(),
                                                      QStringLiteral(""),
                                                      QStringLiteral("de"),
                                                      QStringLiteral("deg"),
                                                      QStringLiteral("def "),
                                                      QString(71, u'x'),
                                                      QString(69, u'x'),
                                                      QString(64, u'y'),
                                                      QStringLiteral(" "),
                                                      QStringLiteral("# note"),
                                                      QStringLiteral("12"),
                                                      QStringLiteral("w299"),
                                                      QStringLiteral("w300"),
                                                      QStringLiteral("\u00e9t\u00e8")};
    // A probe missing from the expected map must give 0, so wrong hits are caught as well as
    // missed ones.
    const auto checkAll = [&](const char* when) {
        for (const QString& probe : probes)
            EXPECT_EQ(p.tokenKindForString(probe), expected.value(probe, 0))
                << when << " " << probe.toStdString();
    };
    checkAll("added");

    // Written straight into the table: a new literal, the empty one, a changed and a removed kind.
    p.tokenKindTab().insert(QStringLiteral("de"), 500);
    expected.insert(QStringLiteral("de"), 500);
    checkAll("inserted directly");
    // Qt treats a null and an empty QString as equal, so this one entry must answer for both empty
    // probes.
    p.tokenKindTab().insert(QString(), 501);
    expected.insert(QString(), 501);
    // The assignment goes through a reference, after the call on the table has returned. The next
    // look-up must still see the new value.
    p.tokenKindTab()[QStringLiteral("def")] = 502;
    expected[QStringLiteral("def")] = 502;
    p.tokenKindTab().remove(QStringLiteral("("));
    expected.remove(QStringLiteral("("));
    // One-character literals have a table of their own, which must follow every write.
    p.tokenKindTab()[QStringLiteral("\\")] = 503;
    expected[QStringLiteral("\\")] = 503;
    checkAll("changed directly");
    // The counter stands at 322, so "deg" gets 322 and the backslash gets 323, replacing the 503
    // written directly.
    add(QStringLiteral("deg"));
    add(QStringLiteral("\\"));
    checkAll("added after direct writes");

    // Tokens take their kind from the same look-up, whatever their type.
    p.setTokenizer(std::make_shared<GMTokenizer>(QStringLiteral("deg w7 de ( 12")));
    // "deg" is 322, "w7" is 22 + 7 = 29 and "de" is 500. "(" was removed from the table above, so
    // it falls back to the symbol kind.
    for (std::int64_t want :
         {expected.value(QStringLiteral("deg")), expected.value(QStringLiteral("w7")), std::int64_t(500),
          std::int64_t(GMTokenKindSymbol), std::int64_t(GMTokenKindNumber)})
        EXPECT_EQ(p.nextToken()->tokenKind(), want);
}

TEST(GMParser, fillReadsOneTokenMoreThanTheShortfall) {
    GMParser p;
    p.setTokenizer(std::make_shared<GMTokenizer>(QStringLiteral("a b c d")));
    // A shortfall of 1 reads two tokens. By the same rule a shortfall of -1 reads none, so the
    // next fill leaves the buffer as it is.
    p.fill(1);
    EXPECT_EQ(p.lookahead().size(), 2u);
    p.fill(-1);
    EXPECT_EQ(p.lookahead().size(), 2u);
    p.sync(2);
    EXPECT_EQ(p.lookahead().size(), 2u) << "nothing to read while the token is buffered";
    // Two tokens are buffered and the third is asked for: the shortfall is 1, so two more are read
    // and the buffer holds four.
    p.sync(3);
    EXPECT_EQ(p.lookahead().size(), 4u);
}

TEST(GMParser, matchingBuiltInKinds) {
    ScriptedParser p;
    QStringList log;
    p.script = [&](ScriptedParser& s) {
        // The empty kind matches without taking a token, so the position logged next is still 0.
        s.matchDiscard(GMTokenKindEmpty, false);
        log << QString::number(s.p());
        // The argument says whether to discard the matched token. "a" is kept and "b" is
        // discarded, which leaves one object on the stack.
        s.matchAny(false);
        s.matchAny(true);
        log << QString::number(s.assembly()->stack().size());
        // The end can be matched repeatedly, as matching it does not move past it.
        s.matchEOF(false);
        s.matchEOF(false);
        // Exceptions are thrown as pointers to an object that belongs to the parser, so a handler
        // must not delete what it catches.
        try {
            s.matchAny(false);
        } catch (GMRecognitionException* e) {
            log << e->name();
        }
    };
    platform::Error error;
    EXPECT_TRUE(p.parseStringError("a b", &error).isValid());
    EXPECT_EQ(log, (QStringList{"0", "1", "Failed to match next input token"}));

    ScriptedParser q;
    q.script = [](ScriptedParser& s) {
        // A 0 ends the list of kinds: the Any before it counts here, while the one after it in the
        // next line does not.
        EXPECT_TRUE(s.predicts({GMTokenKindAny, 0}));
        EXPECT_FALSE(s.predicts({0, GMTokenKindAny}));
        EXPECT_TRUE(s.predicts(GMKindSet{GMTokenKindAny}));
        // This takes "x", the only token. What follows is the end of input, which Any does not
        // cover.
        s.matchAny(true);
        EXPECT_FALSE(s.predicts({GMTokenKindAny, 0}));
        EXPECT_TRUE(s.predicts({GMTokenKindEOF}));
        EXPECT_FALSE(s.predicts(GMKindSet{GMTokenKindAny}));
    };
    EXPECT_TRUE(q.parseStringError("x", nullptr).isValid());
}

TEST(GMParser, trialsLeavePositionAssemblyAndDelegateUntouched) {
    RecordingDelegate delegate;
    ScriptedParser p(&delegate);
    bool parsed = true;
    std::int64_t before = -1, after = -1;
    QStringList stackBefore, stackAfter;
    p.script = [&](ScriptedParser& s) {
        s.keep(GMTokenKindWord);
        before = s.p();
        stackBefore = stackTexts(*s.assembly());
        // The trial matches b and c and then fails at d, which is not a number. By then it has
        // moved the position, matched tokens and passed a leaf, and all of that must leave no
        // trace.
        parsed = s.speculate([&] {
            s.leaf("inner", [&] { s.keep(GMTokenKindWord); });
            s.execute([&] { ADD_FAILURE() << "no action runs in a trial"; });
            s.keep(GMTokenKindWord);
            // Drops the c just matched. The "a" kept before the trial must not be touched by it.
            s.discard();
            s.keep(GMTokenKindNumber); // fails
        });
        after = s.p();
        stackAfter = stackTexts(*s.assembly());
    };
    p.parseStringError("a b c d", nullptr);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(before, after);
    EXPECT_EQ(stackBefore, stackAfter);
    EXPECT_EQ(stackAfter, QStringList{"a"});
    EXPECT_TRUE(delegate.events.isEmpty()) << delegate.events.join(' ').toStdString();
}

TEST(GMParser, memoRemembersOutcomesOfRulesTriedInTrials) {
    ScriptedParser p;
    GMMemoTable failing, passing;
    int failingRuns = 0, passingRuns = 0;
    QStringList reasons;
    std::int64_t jumpedTo = -1;
    p.script = [&](ScriptedParser& s) {
        // The counter goes up before the match, so it counts runs of the body even when the body
        // fails. "a" at index 0 is a word, so asking for a number fails.
        const auto failRule = [&] {
            s.memo(failing, [&] {
                ++failingRuns;
                s.keep(GMTokenKindNumber);
            });
        };
        const auto passRule = [&] {
            s.memo(passing, [&] {
                ++passingRuns;
                s.keep(GMTokenKindWord);
                s.keep(GMTokenKindWord);
            });
        };
        // Opens a trial by hand, because the memo is used only while one is running. It stays open
        // until unmark below.
        s.mark();
        // The first round runs the body and records the failure; the second throws straight from
        // the memo. That is why failingRuns ends at 1 and the two reasons differ.
        for (int i = 0; i < 2; ++i) {
            try {
                failRule();
            } catch (GMRecognitionException* e) {
                reasons << e->reason().section('\n', 0, 0);
            }
        }
        passRule();
        // Back at index 0, the second call finds the recorded success and jumps to index 2 without
        // running the body.
        s.seek(0);
        passRule();
        jumpedTo = s.p();
        s.unmark();
        // The tables are keyed by the token index where the rule began. -1 records a failure; any
        // other value is the index after the match, here 2 for the words a and b.
        EXPECT_EQ(failing.value(0), -1);
        EXPECT_EQ(passing.value(0), 2);
        // Outside a trial the memo is neither read nor written.
        passRule();
        EXPECT_EQ(passingRuns, 2);
    };
    p.parseStringError("a b c", nullptr);
    EXPECT_EQ(failingRuns, 1);
    EXPECT_EQ(reasons, (QStringList{"Line : 1", "already failed prior attempt at start token index 0"}));
    EXPECT_EQ(jumpedTo, 2);
}

TEST(GMParser, consumingTheWholeBufferEmptiesItAndTheMemo) {
    ScriptedParser p;
    GMMemoTable table;
    p.script = [&](ScriptedParser& s) {
        // Only a trial writes to the memo, so the rule is first tried on "a" to get an entry into
        // the table.
        s.speculate([&] { s.memo(table, [&] { s.keep(GMTokenKindWord); }); });
        EXPECT_EQ(table.size(), 1);
        s.keep(GMTokenKindWord);
        s.keep(GMTokenKindWord);
        // With both buffered tokens taken and no trial open, the buffer is emptied and indices
        // start again from 0. The two tokens it then holds are "c" and the end.
        EXPECT_EQ(s.p(), 0);
        EXPECT_EQ(s.lookahead().size(), 2u) << "emptied, then refilled by sync 1";
        // Memo entries are keyed by token index. Kept after the renumbering, the entry for "a" at
        // 0 would be taken for an outcome at "c".
        EXPECT_TRUE(table.isEmpty());
    };
    EXPECT_TRUE(p.parseStringError("a b c", nullptr).isValid());
}

TEST(GMParser, followSetsAreCounted) {
    ScriptedParser p;
    p.pushFollow(5);
    p.pushFollow(5);
    p.popFollow(5);
    // Two pushes and one pop leave a count of 1; the entry disappears only when the count reaches
    // zero.
    EXPECT_EQ(p.resyncSet().value(5), 1);
    p.popFollow(5);
    EXPECT_FALSE(p.resyncSet().contains(5));

    // Nested recovery points on the same kind do not remove each other's entry.
    RecordingDelegate delegate;
    ScriptedParser q(&delegate);
    q.setEnableAutomaticErrorRecovery(true);
    q.script = [](ScriptedParser& s) {
        // The inner body fails at "a", and recovery skips to the first ")", which the completion
        // drops. The outer body then fails at "b" and recovers at the second ")" in the same way.
        // If leaving the inner point removed the kind altogether, the outer one would have nothing
        // to stop at.
        s.recoveryPoint(
            ListGrammar::KindClose,
            [&] {
                s.recoveryPoint(
                    ListGrammar::KindClose, [&] { s.keep(GMTokenKindNumber); },
                    [&] { s.drop(ListGrammar::KindClose); });
                EXPECT_EQ(s.resyncSet().value(ListGrammar::KindClose), 1);
                s.keep(GMTokenKindNumber);
            },
            [&] { s.drop(ListGrammar::KindClose); });
        EXPECT_TRUE(s.resyncSet().isEmpty());
        s.matchEOF(true);
    };
    // Gives ")" the kind the recovery points wait for. This has to happen before the parse reads
    // any token.
    q.addTokenKind(")", ListGrammar::KindClose);
    platform::Error error;
    EXPECT_TRUE(q.parseStringError("a ) b )", &error).isValid()) << error.failureReason.toStdString();
    // The numbers are stack sizes at each failure: first the skipped "a" alone, then "a" and "b".
    EXPECT_EQ(delegate.events, (QStringList{"fail:1", "fail:2"}));
}

TEST(GMParser, recoveryAtTheEndOfInputSkipsEverything) {
    RecordingDelegate delegate;
    QStringList skipped;
    // The texts are copied while the delegate is being called, since the assembly is only lent to
    // it for the call.
    delegate.onFail = [&](GMAssembly& a) { skipped = stackTexts(a); };
    ListGrammar g(&delegate);
    g.recovering = true;
    g.setEnableAutomaticErrorRecovery(true);
    platform::Error error;
    // The recovery point waits for the end of input, so the ")" in the middle does not stop the
    // skipping.
    const QVariant result = g.parseStringError("(1, ) x y", &error);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(delegate.events.filter("fail").size(), 1);
    // "1" parses as the items, the "," then fails the list: everything from there is skipped.
    EXPECT_EQ(skipped, (QStringList{"(", "1", ",", ")", "x", "y"}));
}

TEST(GMParser, withoutRecoveryTheSameExceptionGoesOn) {
    ScriptedParser p;
    const GMRecognitionException* inner = nullptr;
    const GMRecognitionException* outer = nullptr;
    QString innerReason, outerReason;
    p.script = [&](ScriptedParser& s) {
        try {
            s.recoveryPoint(
                GMTokenKindEOF,
                [&] {
                    try {
                        s.keep(GMTokenKindNumber);
                    } catch (GMRecognitionException* e) {
                        inner = e;
                        // The text is copied here because the exception object belongs to the
                        // parser. The comparison below then shows that recoveryPoint let both the
                        // object and its text through unchanged.
                        innerReason = e->reason();
                        throw;
                    }
                },
                [&] { ADD_FAILURE() << "no completion without recovery"; });
        } catch (GMRecognitionException* e) {
            outer = e;
            outerReason = e->reason();
        }
        // With automatic recovery off, resync declines.
        EXPECT_FALSE(s.resync());
    };
    p.parseStringError("word", nullptr);
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(inner, &p.exception());
    EXPECT_EQ(innerReason, outerReason);
    EXPECT_TRUE(outerReason.contains("Expected : Number\n"));
}

// The checked forms parse as the throwing ones do: the same actions with the same stacks,
// the same rule bodies run (so the memo is read and written alike), and the same error record
// for the same failure. A failed trial makes no texts: after a parse that succeeded despite
// failed trials, the parser's recognition exception is still empty.
TEST(GMParser, checkedFormsParseAsTheThrowingOnesDo) {
    const char* const inputs[] = {"(1, a(2, (3)), b)",
                                  "()",
                                  "(a(), bad)",
                                  "(a(b(c(d))))",
                                  "(1, )",
                                  "(1 2)",
                                  "(",
                                  "x",
                                  "(1,,2)",
                                  "(bad)",
                                  "(a(1)",
                                  "(a b)",
                                  "(1) 2",
                                  ""};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        RecordingDelegate thrown, checked;
        QStringList thrownStacks, checkedStacks;
        // Records the stack at each action, so two runs with equal events but different stacks are
        // told apart.
        thrown.onRule = [&](GMParser&, GMRuleId, GMAssembly& a) { thrownStacks << stackTexts(a).join(' '); };
        checked.onRule = [&](GMParser&, GMRuleId, GMAssembly& a) {
            checkedStacks << stackTexts(a).join(' ');
        };
        ListGrammar g(&thrown);
        CheckedListGrammar c(&checked);
        platform::Error thrownError, checkedError;
        const bool thrownParsed = g.parseStringError(input, &thrownError).isValid();
        const bool checkedParsed = c.parseStringError(input, &checkedError).isValid();
        EXPECT_EQ(checkedParsed, thrownParsed);
        // CheckedListGrammar has no leaf or interior callbacks, so only the rule events of the
        // throwing run are compared.
        EXPECT_EQ(checked.events, thrown.events.filter(QStringLiteral("rule:")));
        EXPECT_EQ(checkedStacks, thrownStacks);
        // Equal counts show that the memo spared both grammars the same runs of the item body.
        EXPECT_EQ(c.itemBodies, g.itemBodies);
        EXPECT_EQ(checkedError.domain, thrownError.domain);
        EXPECT_EQ(checkedError.failureReason, thrownError.failureReason);
        EXPECT_EQ(checkedError.userInfo, thrownError.userInfo);
        // Checked on success only: after a failure the exception is filled in to make the error
        // record.
        if (checkedParsed)
            EXPECT_TRUE(c.exception().reason().isEmpty()) << c.exception().reason().toStdString();
        EXPECT_TRUE(c.tokenizer()->string().isEmpty());
    }
}

TEST(GMParser, successfulParseAnswersTargetOrAssemblyAndEventsNest) {
    RecordingDelegate delegate;
    delegate.onRule = [](GMParser&, GMRuleId rule, GMAssembly& a) {
        // Runs for the inner list as well as the outer one. Once a target is set, the parse
        // answers it instead of the assembly.
        if (rule == ListGrammar::RuleList)
            a.setTarget(QVariant(QStringLiteral("list done")));
    };
    ListGrammar g(&delegate);
    EXPECT_EQ(g.parseStringError("(1, (x))", nullptr).toString(), "list done");
    // Rule 2 is an item, 1 the items and 0 a list. The inner list reports its own rule 0 before
    // the item that holds it reports rule 2, and did-interior comes before rule 0 because the
    // action encloses the interior.
    EXPECT_EQ(delegate.events.join(' '),
              "will-interior:list will-leaf:number did-leaf:number rule:2 will-interior:list will-leaf:word "
              "did-leaf:word rule:2 rule:1 did-interior:list rule:0 rule:2 rule:1 did-interior:list rule:0");

    ListGrammar plain;
    const auto assembly = assemblyOf(plain.parseStringError("(a, b(1))", nullptr));
    ASSERT_TRUE(assembly);
    // Opening parentheses, words and numbers are kept, while commas and closing parentheses are
    // dropped.
    EXPECT_EQ(stackTexts(*assembly), (QStringList{"(", "a", "b", "(", "1"}));
    EXPECT_FALSE(plain.assembly()) << "the parser keeps nothing between parses";
    EXPECT_TRUE(plain.tokenizer()->string().isEmpty());

    // A reused parser starts from the beginning of each new text.
    EXPECT_TRUE(plain.parseStringError("(2)", nullptr).isValid());
}

TEST(GMParser, delegateHearsOnlyWhatItAnswers) {
    RecordingDelegate delegate;
    // Only this one bit is set, so will-leaf and both interior callbacks stay silent.
    delegate.answered = unsigned(GMParserCallback::DidMatchLeaf);
    ListGrammar g(&delegate);
    g.parseStringError("(1, x)", nullptr);
    EXPECT_EQ(delegate.events.filter("leaf").join(' '), "did-leaf:number did-leaf:word");
    EXPECT_TRUE(delegate.events.filter("interior").isEmpty());
}

TEST(GMParser, silentWhitespaceStaysOffTheRulesButOnTheAssembly) {
    ScriptedParser p;
    p.setSilentlyConsumesWhitespace(true);
    p.script = [](ScriptedParser& s) {
        // LA and LT look past whitespace, so the loop sees three words and no blanks.
        while (s.LA(1) != GMTokenKindEOF) {
            EXPECT_FALSE(s.LT(1)->isWhitespace());
            s.keep(GMTokenKindWord);
        }
    };
    const auto assembly = assemblyOf(p.parseStringError("a  b\tc", nullptr));
    ASSERT_TRUE(assembly);
    EXPECT_EQ(stackTexts(*assembly), (QStringList{"a", "  ", "b", "\t", "c"}));
    // The tokenizer has to hand over whitespace tokens for the parser to put them on the assembly,
    // so its whitespace state is set to report them.
    EXPECT_TRUE(p.tokenizer()->whitespaceState()->reportsWhitespaceTokens());
}

TEST(GMParser, parsesAGivenTokenList) {
    ListGrammar g;
    QList<GMTokenPtr> tokens;
    for (const char* t : {"(", "7", ")"}) {
        // The item rule takes "7" by its number kind, so it needs the number type and value. The
        // parentheses get their kinds from the table by their text.
        const bool isNumber = QByteArray(t) == "7";
        tokens << GMToken::tokenWithTokenTypeStringValueDoubleValue(
            isNumber ? GMTokenTypeNumber : GMTokenTypeSymbol, t, isNumber ? 7 : 0);
    }
    // The list holds no end token, yet the grammar's match of the end succeeds once the three
    // tokens are used up.
    const auto assembly = assemblyOf(g.parseTokensError(tokens, nullptr));
    ASSERT_TRUE(assembly);
    EXPECT_EQ(stackTexts(*assembly), (QStringList{"(", "7"}));
}

TEST(GMParser, stackConveniences) {
    ScriptedParser p;
    p.script = [](ScriptedParser& s) {
        // Must be set before the number is read, so that "1e999999" comes as a single number.
        s.tokenizer()->numberState()->setAllowsScientificNotation(true);
        // The values are popped in the reverse order of these pushes. The quoted string also loses
        // its quotes on the way out.
        s.pushBool(true);
        s.pushInteger(-3);
        s.pushDouble(2.5);
        s.pushAll({QVariant(QStringLiteral("'q'"))});
        EXPECT_EQ(s.popQuotedString(), "q");
        EXPECT_EQ(s.popDouble(), 2.5);
        EXPECT_EQ(s.popInteger(), -3);
        EXPECT_TRUE(s.popBool());
        s.keep(GMTokenKindNumber);
        // 1e999999 is far beyond the range of a double and of 64 bits, so the result is held at
        // the largest unsigned value, 2^64 - 1.
        EXPECT_EQ(s.popUnsignedInteger(), 18446744073709551615u) << "saturated";
        EXPECT_EQ(GMParser::reversedArray({1, 2}), (QVariantList{2, 1}));
    };
    EXPECT_TRUE(p.parseStringError("1e999999", nullptr).isValid());
}

} // namespace
