// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "parsing/parser/GMParser.h"
#include "parsing/tokenizer/GMTokenizer.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the highlighter from outside: a provider gives it styles parsed from a small stylesheet,
// it highlights a text under a grammar name, and the tests compare the runs that come back.
// selectors() turns the runs into a readable line, and expectCoverage() checks that they tile the
// text. The provider here gives the same styles whichever highlighter or grammar asks. The
// highlighter is handed only its address, so a test declares the provider first and it is
// destroyed last. The later tests compare stored runs with streamed ones and bound their memory.
class FixedProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    // The stylesheet is parsed once, at construction, so later requests cost no parsing and get
    // equal styles.
    explicit FixedProvider(const QString& css) : styles(KVThemeManager::attributesFromCSSSource(css)) {}
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override {
        ++asked;
        return styles;
    }
    // Not const, so that a test can put in the attributes of a theme loaded from a file after
    // construction.
    LXThemeStyles styles;
    int asked = 0;
};

// Joins the runs as selector=text with one blank between them. A run that is itself a blank
// therefore shows as two blanks: "def f" gives "functionKeyword=def .text=  functionName=f".
QString selectors(const LXHighlightRuns& runs, const QString& text) {
    QStringList parts;
    for (const LXHighlightRun& run : runs)
        parts << run.selector + QLatin1Char('=') + text.mid(qsizetype(run.offset), qsizetype(run.length));
    return parts.join(QLatin1Char(' '));
}

// The runs lie in order, without gap or overlap, over the whole text.
void expectCoverage(const LXHighlightRuns& runs, const QString& text) {
    // Holds the end of the runs seen so far. For "def f", runs of 3 and 1 characters move it to 3
    // and then 4, so the third run must start at 4.
    std::uint64_t cursor = 0;
    for (const LXHighlightRun& run : runs) {
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // statement.
        ASSERT_EQ(run.offset, cursor);
        // An empty run would leave the cursor where it is and pass the offset check, so it has to
        // be refused by itself.
        ASSERT_GT(run.length, 0u);
        ASSERT_TRUE(run.style);
        cursor += run.length;
    }
    // Catches runs that stop short of the end. With no runs at all the cursor stays 0, which
    // passes only for an empty text.
    EXPECT_EQ(cursor, std::uint64_t(text.size()));
}

// Styles the six token rules of a header such as "def f(x):", all in one colour. Neighbours like
// "f" and "(" must still come back as two runs, because their selectors differ.
const char* leafTheme =
    ".default { color: #000000; background-color: #ffffff; font: 12px Menlo; }\n"
    "functionKeyword, functionName, openParen, functionParam, closeParen, colon { color: #ff0000; }\n";

// The rule stack as the highlighter's callbacks see it: the interior rules around the token.
TEST(LXSyntaxHighlighter, RuleStackHoldsTheInteriorRulesAroundALeaf) {
    // Notes the rule stack at each matched token and otherwise behaves as the highlighter does.
    class Recording : public LXSyntaxHighlighter {
    public:
        void parserDidMatchLeaf(GMParser& parser, const QString& ruleName) override {
            // Taken before the base class handles the match, so the stack is seen as it stands on
            // entry. The outermost rule comes first and the token's own rule is not on the stack,
            // only before the colon.
            stacks.append(ruleName + QLatin1Char(':') + ruleStack().join(QLatin1Char('/')));
            // The override replaces the highlighter's own handling of the token, so the call has
            // to be passed on for highlighting to go on as usual.
            LXSyntaxHighlighter::parserDidMatchLeaf(parser, ruleName);
        }
        QStringList stacks;
    };
    // No grammar rule has a style here, so the stacks recorded below also show that unstyled rules
    // are put on the stack.
    FixedProvider provider(QStringLiteral(".default { color: #000000; }\n"));
    Recording highlighter;
    highlighter.setAttributesProvider(&provider);
    ASSERT_TRUE(
        highlighter.highlightedStringForStringOfGrammar(QStringLiteral("def f(x):\n"), QStringLiteral("py")));
    // Guards the two at() calls below, which need the index to be in range. More tokens follow the
    // name, hence "at least".
    ASSERT_GE(highlighter.stacks.size(), 2);
    EXPECT_EQ(highlighter.stacks.at(0), "functionKeyword:program/element/definition/functionDef");
    EXPECT_EQ(highlighter.stacks.at(1),
              "functionName:program/element/definition/functionDef/functionNameAny");
    EXPECT_TRUE(highlighter.ruleStack().isEmpty()) << "every rule has ended";
}

} // namespace

TEST(LXSyntaxHighlighter, AFunctionHeaderGivesARunPerRuleWithWhitespaceInText) {
    FixedProvider provider(QString::fromLatin1(leafTheme));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const QString text = QStringLiteral("def f(x):");
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    ASSERT_TRUE(runs);
    // Pins the order, the selectors and the split into runs at once; the blank after "def" is a
    // run of its own between two styled tokens.
    EXPECT_EQ(selectors(*runs, text).toStdString(),
              "functionKeyword=def .text=  functionName=f openParen=( functionParam=x closeParen=) colon=:");
    EXPECT_EQ(highlighter.advance(), 0u);
    expectCoverage(*runs, text);
    // Whitespace carries ".text": ".default" without its background.
    const LXTextStylePtr space = runs->at(1).style;
    // leafTheme gives ".default" a white background, so an empty value here shows that it was left
    // out on purpose and was not missing from the theme.
    EXPECT_FALSE(space->backgroundColor);
    EXPECT_EQ(LXQColorOf(space->foregroundColor), QColor(Qt::black));
    ASSERT_TRUE(highlighter.tokenizer());
}

TEST(LXSyntaxHighlighter, TokensOfUnstyledRulesTakeTheInnermostStyledRuleElseText) {
    FixedProvider provider(
        QStringLiteral(".default { color: #000000; }\nfunctionParams { color: #00ff00; }\n"));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const QString text = QStringLiteral("def f(x):");
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    ASSERT_TRUE(runs);
    const QString described = selectors(*runs, text);
    // "x" is matched by functionParam, which has no style, so the search goes outwards to
    // functionParams. "def" has no styled rule around it and ends at ".text".
    EXPECT_TRUE(described.contains(QStringLiteral("functionParams=x"))) << described.toStdString();
    EXPECT_TRUE(described.startsWith(QStringLiteral(".text=def"))) << described.toStdString();
}

// The words of a dotted base-class name are matched by the rule around its dots: with that rule
// styled, they take its style, not the style of the dot after them.
TEST(LXSyntaxHighlighter, WordsOfADottedBaseNameTakeTheStyleOfTheirOwnRule) {
    // The two rules get different colours and selectors, so a word that took the style of the dot
    // after it would show as "dot=mod" in the described runs.
    FixedProvider provider(QStringLiteral(".default { color: #000000; }\ninheritedClass { color: #ff0000; }\n"
                                          "dot { color: #0000ff; }\n"));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const QString text = QStringLiteral("class A(B, mod.Mixin, pkg.sub.Base):");
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    ASSERT_TRUE(runs);
    expectCoverage(*runs, text);
    const QString described = selectors(*runs, text);
    EXPECT_TRUE(described.contains(QStringLiteral("inheritedClass=B")));
    // One string covers three runs, so it also checks that nothing lies between the word, the dot
    // and the next word.
    EXPECT_TRUE(described.contains(QStringLiteral("inheritedClass=mod dot=. inheritedClass=Mixin")))
        << described.toStdString();
    EXPECT_TRUE(described.contains(
        QStringLiteral("inheritedClass=pkg dot=. inheritedClass=sub dot=. inheritedClass=Base")))
        << described.toStdString();
}

TEST(LXSyntaxHighlighter, RunsCoverEveryTextExactlyOnceWhateverTheThemeDefines) {
    // Sizes are counted in UTF-16 units: the emoji in the last text takes two, and the runs have
    // to add up to that count.
    QStringList texts = {
        QStringLiteral("x = 1\n"),
        QStringLiteral("\"\"\"never closed\nprint(1)\n"),
        QStringLiteral("class A(B, metaclass=M):\n    def get(self): return 'a' # c\n"),
        QStringLiteral("(Pdb) p x\n*** NameError: name 'x' is not defined\n"),
        QStringLiteral("  \t\n\n  "),
        QStringLiteral("é ü ∑ 😀 = \"ünï\"\n"),
    };
    // An extra sample of real code where this file exists; elsewhere the test runs with one text
    // less. The read stops at 60000 bytes wherever that falls, so the sample may end in the middle
    // of a statement.
    QFile decimal(QStringLiteral("/usr/lib/python3.11/_pydecimal.py"));
    if (decimal.open(QIODevice::ReadOnly))
        texts << QString::fromUtf8(decimal.read(60000));
    // The fixed seed gives the same 40 texts on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    // Rich in quotes, brackets, backslashes, line ends and string prefix letters, so that random
    // picks often open something they never close.
    const QString alphabet = QStringLiteral("abc ()[]{}:'\"#\\\n\t.,=+-*/@0x1e5rbuRBU$");
    for (int i = 0; i < 40; ++i) {
        QString mixed;
        for (int n = 0; n < 200; ++n)
            mixed += alphabet.at(random.bounded(int(alphabet.size())));
        texts << mixed;
    }

    // The two ends of the scale: a theme that styles no rule, and the one that ships.
    FixedProvider onlyDefault(QStringLiteral(".default { color: #000000; }"));
    // Braces are needed: with round brackets this line would declare a function. The empty
    // stylesheet only fills the place until the next statement sets the real styles.
    FixedProvider shipped{QString()};
    shipped.styles = KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath() +
                                                     QStringLiteral("/Default.css"))
                         ->attributes();
    for (FixedProvider* provider : {&onlyDefault, &shipped}) {
        LXSyntaxHighlighter highlighter;
        // One highlighter with cached parsers takes all the texts in turn, so state left over from
        // a broken text would spoil the runs of the next one.
        highlighter.setCacheParsers(true);
        highlighter.setAttributesProvider(provider);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.left(60).toStdString());
            const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
            ASSERT_TRUE(runs);
            expectCoverage(*runs, text);
            for (const LXHighlightRun& run : *runs) {
                // Whitespace (characters 0 to 32) is never styled by a rule.
                const QString piece = text.mid(qsizetype(run.offset), qsizetype(run.length));
                // Only runs made up wholly of such characters are tested. A string or comment with
                // blanks among its letters keeps the selector of its rule.
                if (std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c.unicode() <= 32; })) {
                    EXPECT_EQ(run.selector, QStringLiteral(".text"));
                }
            }
        }
    }
}

TEST(LXSyntaxHighlighter, EmptyTextAndUnknownGrammars) {
    FixedProvider provider(QString::fromLatin1(leafTheme));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const auto empty = highlighter.highlightedStringForStringOfGrammar(QString(), QStringLiteral("py"));
    // A result without runs differs from no result: the first means there was nothing to
    // highlight, the second that the text could not be highlighted.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(highlighter.advance(), 0u);

    // Known names without a parser, and unknown names: no parser, no result for text.
    for (const char* grammar : {"css", "js", "nonsense"}) {
        EXPECT_EQ(highlighter.parserForGrammarNamed(QString::fromLatin1(grammar)), nullptr) << grammar;
        EXPECT_FALSE(highlighter.highlightedStringForStringOfGrammar(QStringLiteral("x"),
                                                                     QString::fromLatin1(grammar)));
        // Empty text gives a result even for a name without a parser, so a caller can't use it to
        // find out whether a grammar is supported.
        EXPECT_TRUE(highlighter.highlightedStringForStringOfGrammar(QString(), QString::fromLatin1(grammar)));
    }
}

TEST(LXSyntaxHighlighter, GrammarNamesAreLookedUpInLowerCaseAndCachedAsGiven) {
    LXSyntaxHighlighter highlighter;
    highlighter.setCacheParsers(true);
    GMParser* upper = highlighter.parserForGrammarNamed(QStringLiteral("PY"));
    GMParser* lower = highlighter.parserForGrammarNamed(QStringLiteral("py"));
    ASSERT_TRUE(upper);
    ASSERT_TRUE(lower);
    // The lookup ignores case but the cache key does not, so "PY" and "py" each get a parser of
    // their own.
    EXPECT_NE(upper, lower);
    // With caching on, asking again under the same spelling has to return the same object, not a
    // fresh parser.
    EXPECT_EQ(highlighter.parserForGrammarNamed(QStringLiteral("py")), lower);
    EXPECT_TRUE(upper->silentlyConsumesWhitespace());
    // The grammar states its editor data when it parses.
    ASSERT_TRUE(highlighter.highlightedStringForStringOfGrammar(QStringLiteral("x"), QStringLiteral("py")));
    EXPECT_EQ(highlighter.markersForGrammarNamed(QStringLiteral("py")).statementTerminator,
              QStringLiteral(":"));
    EXPECT_EQ(highlighter.markersForGrammarNamed(QStringLiteral("py")).singleLineComment,
              QStringLiteral("#"));
    // No parser states anything for this name, so its markers stay empty. QString treats null and
    // empty as equal, so either passes.
    EXPECT_EQ(highlighter.markersForGrammarNamed(QStringLiteral("css")).statementTerminator, QString());
}

TEST(LXSyntaxHighlighter, SelectionAndFocusStylesComeFromTheProvider) {
    FixedProvider provider(
        QStringLiteral(".default { color: #000000; }\n.selection { background-color: #0000ff; }\n"
                       ".focus { font-style: underline; }\n"));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    // Checked before the pointer is followed in the next statements.
    ASSERT_TRUE(highlighter.selectionAttributesForGrammarNamed(QStringLiteral("py")));
    EXPECT_EQ(
        LXQColorOf(highlighter.selectionAttributesForGrammarNamed(QStringLiteral("py"))->backgroundColor),
        QColor(Qt::blue));
    // The stylesheet's "font-style: underline" arrives as underlineStyle 1, not as a font trait.
    EXPECT_EQ(highlighter.focusAttributesForGrammarNamed(QStringLiteral("py"))->underlineStyle, 1);
    EXPECT_EQ(LXQColorOf(highlighter.defaultAttributesForGrammarNamed(QStringLiteral("py"))->foregroundColor),
              QColor(Qt::black));
}

TEST(LXSyntaxHighlighter, WithoutAProviderItReadsAndCachesTheGrammarsOwnStylesheet) {
    LXSyntaxHighlighter highlighter;
    // No "py.css" ships, so the styles are empty; highlighting still covers the text.
    const LXThemeStyles styles = highlighter.myAttributesForGrammarNamed(QStringLiteral("py"));
    EXPECT_TRUE(styles.isEmpty());
    // Here not even ".default" is defined, yet expectCoverage() still demands a style on each run,
    // so the highlighter has to supply one itself.
    const QString text = QStringLiteral("import os\n");
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    ASSERT_TRUE(runs);
    expectCoverage(*runs, text);
}

TEST(LXSyntaxHighlighter, RecoveryTellsWhereReliableStylingBeginsAgain) {
    FixedProvider provider(QString::fromLatin1(leafTheme));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    // A function header without a name: recovery skips the rest of the header.
    const QString broken = QStringLiteral("def (x):\n  pass\n");
    const auto runs = highlighter.highlightedStringForStringOfGrammar(broken, QStringLiteral("py"));
    ASSERT_TRUE(runs);
    // The characters that recovery skips still need runs; skipping must not leave a hole in the
    // text.
    expectCoverage(*runs, broken);
    // "def " is four characters long, so 4 is the offset of the opening bracket, which stands
    // where the name was expected.
    EXPECT_EQ(highlighter.advance(), 4u);
    // The next clean highlight starts over.
    ASSERT_TRUE(
        highlighter.highlightedStringForStringOfGrammar(QStringLiteral("pass\n"), QStringLiteral("py")));
    // The same highlighter was used for the broken text, so 0 shows that the value is reset for
    // each text and does not add up.
    EXPECT_EQ(highlighter.advance(), 0u);
}

// Shapes a user may open by accident or that an attacker may send: each is highlighted whole,
// in runs that cover it once, and the runs take at most 10 bytes for each character (a run
// for nearly every character in the worst of them, 8 bytes each).
TEST(LXSyntaxHighlighter, HostileShapesGiveRunsThatCoverTheTextOnceInLittleMemory) {
    // Appends whole copies until the length is reached, so the result can be a little longer: "x =
    // 1; " has 7 characters and 28572 copies give 200004. The reserve leaves room for that last
    // copy. The part must not be empty, or the loop would not end.
    const auto repeated = [](const QString& part, qsizetype length) {
        QString text;
        text.reserve(length + part.size());
        while (text.size() < length)
            text += part;
        return text;
    };
    const qsizetype size = 200000;
    QString loneSurrogates;
    // Each line adds 14 characters, so about 14286 lines are built and both remainders run through
    // their whole range several times. The two surrogates of a line sit in separate strings, so
    // they can't join into a valid pair.
    for (qsizetype i = 0; loneSurrogates.size() < size; ++i)
        loneSurrogates += QStringLiteral("s = '") + QChar(0xD800 + int(i % 0x800)) +
                          QStringLiteral("' + \"") + QChar(0xDC00 + int(i % 0x400)) + QStringLiteral("\"\n");
    // The brackets nest 100000 deep, and the unterminated string runs to the end of the text. In
    // the last shape fromUtf8() puts replacement characters in place of the malformed bytes before
    // the highlighter sees them.
    const struct {
        const char* name;
        QString text;
    } shapes[] = {
        {"one line", repeated(QStringLiteral("x = 1; "), size)},
        {"unterminated string", QStringLiteral("s = \"") + QString(size, QLatin1Char('a'))},
        {"short lines", repeated(QStringLiteral("x = 1\n"), size)},
        {"nested brackets",
         QStringLiteral("x = ") + QString(size / 2, QLatin1Char('(')) + QString(size / 2, QLatin1Char(')'))},
        {"NUL characters",
         repeated(QStringLiteral("x = ") + QChar(0) + QChar(0) + QStringLiteral(" + 1\n"), size)},
        {"lone surrogates", loneSurrogates},
        {"invalid UTF-8",
         QString::fromUtf8(QByteArray("x = '\xff\xfe\xc3' # \x80\x80\n").repeated(size / 16))},
    };
    FixedProvider provider(QStringLiteral(".default { color: #000000; }\nidentifier { color: #ff0000; }\n"
                                          "number { color: #00ff00; }\nstring { color: #0000ff; }\n"));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const auto runs = highlighter.highlightedStringForStringOfGrammar(shape.text, QStringLiteral("py"));
        ASSERT_TRUE(runs);
        expectCoverage(*runs, shape.text);
        // The limit grows with the text: 200004 characters may take 2000040 bytes. Adding a field
        // to the stored runs can break this.
        EXPECT_LE(runs->memoryUsed(), std::size_t(10 * shape.text.size()));
    }
}

// Runs read back as they were written, whatever their size: offsets and lengths past what a
// stored run holds, and a token longer than the pieces it is gathered in.
TEST(LXSyntaxHighlighter, RunsKeepLongLengthsAndManyStyles) {
    LXHighlightRuns runs;
    const auto style = std::make_shared<LXTextStyle>();
    QList<LXHighlightRun> written;
    // Each run gets a style object and a selector of its own, so none of the 300 can share an
    // entry with another.
    for (int i = 0; i < 300; ++i) // more styles than a stored run numbers
        written.append({std::uint64_t(i), 1, QStringLiteral(".s%1").arg(i), std::make_shared<LXTextStyle>()});
    // Ends at 2^30 + 300, just where the next run begins with the same style. They must still come
    // back as two runs, since append() is not to join neighbours.
    written.append({300, std::uint64_t(1) << 30, QStringLiteral(".long"), style});
    written.append({(std::uint64_t(1) << 30) + 300, 5, QStringLiteral(".long"), style});
    // Starts far past the end of the run before it: the container keeps gaps as given and does not
    // work out offsets from the lengths. The cast comes before the shift because 33 places do not
    // fit a 32-bit int.
    written.append({std::uint64_t(1) << 33, 7, QStringLiteral(".far"), style});
    for (const LXHighlightRun& run : written)
        runs.append(run);
    ASSERT_EQ(runs.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i)
        EXPECT_EQ(runs.at(i), written.at(i)) << i;
    // A copy shares until it is changed.
    LXHighlightRuns copy = runs;
    // Begins at 0, before the runs already there, so append() has to accept offsets that go
    // backwards too.
    copy.append({0, 1, QStringLiteral(".x"), style});
    EXPECT_EQ(runs.size(), written.size());
    EXPECT_EQ(copy.size(), written.size() + 1);

    // A string of more characters than a gathered piece holds comes back as one run.
    FixedProvider provider(QStringLiteral(".default { color: #000000; }\nstring { color: #0000ff; }\n"));
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const QString text =
        QStringLiteral("s = '") + QString((1 << 22) + 10, QLatin1Char('a')) + QStringLiteral("'\n");
    const auto highlighted = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    ASSERT_TRUE(highlighted);
    expectCoverage(*highlighted, text);
    const auto longest = std::max_element(
        highlighted->begin(), highlighted->end(),
        [](const LXHighlightRun& a, const LXHighlightRun& b) { return a.length < b.length; });
    // The 2^22 + 10 letters plus the two quotes make 2^22 + 12; a run split at the edge of a piece
    // would be shorter.
    EXPECT_EQ((*longest).length, std::uint64_t((1 << 22) + 12));
    EXPECT_EQ((*longest).selector, QStringLiteral("string"));
}

// Writes a run as text, such as "0 3 functionKeyword", so that kept and streamed runs can be
// compared without their style pointers, which belong to two different highlighters.
std::string described(std::uint64_t offset, std::uint64_t length, const QString& selector) {
    return std::to_string(offset) + ' ' + std::to_string(length) + ' ' + selector.toStdString();
}

// A sink is handed the very runs the highlighter would keep, in batches while the parse goes
// on, whatever the theme leaves unstyled (tokens of unstyled rules wait on the parser's stack,
// and the runs after them wait with them) and however long a token is.
TEST(LXSyntaxHighlighter, ARunSinkGetsTheKeptRunsAsTheyBecomeFinal) {
    // Collects what is streamed, in order, and counts the calls.
    class Recorder : public LXHighlightRunSink {
    public:
        void highlighterDidFinishRuns(const LXSyntaxHighlighter& highlighter, const LXStreamedRun* runs,
                                      std::size_t count) override {
            ++batches;
            for (std::size_t i = 0; i < count; ++i) {
                // A streamed run carries a slot number instead of a selector, and only the calling
                // highlighter can resolve it. The text is copied out at once, so nothing refers to
                // the batch after the call returns.
                const LXHighlightRuns::Slot& slot = highlighter.styleSlots().at(runs[i].slot);
                received.push_back(described(runs[i].offset, runs[i].length, slot.selector));
            }
        }
        std::vector<std::string> received;
        int batches = 0;
    };
    QString manyLines;
    QString longHeader = QStringLiteral("class A(B ,");
    // Builds two opposites: 3000 groups of short statements that can be finished early, and a
    // single class header with 3000 base names that stays open until its last line.
    for (int i = 0; i < 3000; ++i) {
        longHeader += QStringLiteral("C%1 ,").arg(i);
        // arg() fills in each "%1" of the line, so one call numbers the variable, the hex literal
        // and the class: for 7 it gives x7, 0x7 and A7.
        manyLines += QStringLiteral("import os; x%1 = len('a') + 0x%1 # c\nclass A%1:\n    pass\n").arg(i);
    }
    longHeader += QStringLiteral("D):\n    pass\n");
    // Checks further down recognise manyLines and longHeader by their size alone, so no other text
    // here may have the same length as either.
    const QString texts[] = {
        manyLines,
        longHeader,
        QStringLiteral("s = '") + QString((1 << 22) + 10, QLatin1Char('a')) + QStringLiteral("'\nx = 1\n"),
        QStringLiteral("s = \"") + QString(100000, QLatin1Char('a')),
        QStringLiteral("x = ") + QString(20000, QLatin1Char('(')) + QString(20000, QLatin1Char(')')),
        QStringLiteral("  \n"),
    };
    FixedProvider onlyDefault(QStringLiteral(".default { color: #000000; }"));
    FixedProvider noKeywords(
        QStringLiteral(".default { color: #000000; }\nidentifier, number { color: #ff0000; }\n"));
    // The base classes wait on the stack until the closing parenthesis takes them all.
    FixedProvider closeParen(
        QStringLiteral(".default { color: #000000; }\ncloseParen, comma { color: #ff0000; }\n"));
    FixedProvider shipped{QString()};
    shipped.styles = KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath() +
                                                     QStringLiteral("/Default.css"))
                         ->attributes();
    for (FixedProvider* provider : {&onlyDefault, &noKeywords, &closeParen, &shipped}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.left(40).toStdString());
            // Both highlighters are new for each pair of theme and text and differ only in the
            // sink, so a difference in the runs can come only from streaming.
            LXSyntaxHighlighter keeping;
            keeping.setAttributesProvider(provider);
            const auto kept = keeping.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
            ASSERT_TRUE(kept);

            Recorder recorder;
            LXSyntaxHighlighter streaming;
            streaming.setAttributesProvider(provider);
            // Has to be set before highlighting starts. The recorder is declared first, so it
            // outlives the highlighter that points to it.
            streaming.setRunSink(&recorder);
            const auto none = streaming.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
            ASSERT_TRUE(none);
            // With a sink the call still reports success, but the runs go to the sink alone and
            // the returned list stays empty.
            EXPECT_TRUE(none->isEmpty());
            std::vector<std::string> keptRuns;
            for (const LXHighlightRun& run : *kept)
                keptRuns.push_back(described(run.offset, run.length, run.selector));
            // Compared inside EXPECT_TRUE so that a failure prints two counts and not thousands of
            // runs.
            EXPECT_TRUE(recorder.received == keptRuns)
                << recorder.received.size() << " runs streamed, " << keptRuns.size() << " kept";
            EXPECT_EQ(streaming.advance(), keeping.advance());
            if (provider == &closeParen && text.size() == longHeader.size()) {
                // Whatever was made final while they waited, the base classes take the style
                // of the parenthesis that took them.
                const QString head = QStringLiteral("class A(");
                // The base names hold no brackets, so the first closing one ends the header.
                const qsizetype end = text.indexOf(QLatin1Char(')'));
                for (const LXHighlightRun& run : *kept) {
                    const QString piece = text.mid(qsizetype(run.offset), qsizetype(run.length));
                    // Leaves only the base names: the run must start inside the brackets, and the
                    // letter test drops commas and blanks.
                    if (run.offset >= std::uint64_t(head.size()) && run.offset < std::uint64_t(end) &&
                        piece.front().isLetter()) {
                        ASSERT_EQ(run.selector, QStringLiteral("closeParen")) << run.offset;
                    }
                }
            }
            if (text.size() == manyLines.size() && provider == &shipped) {
                // The comparison above would also pass if all runs came in one batch at the end;
                // this count would not.
                EXPECT_GT(recorder.batches, 10) << "the runs are handed out while the parse goes on";
            }
        }
    }
}
