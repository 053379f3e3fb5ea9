// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/editor/textview/TextViewFixture.h"

#include "editor/support/LXEditorFunctions.h"

#include <QTest>

#include <initializer_list>
#include <tuple>
#include <utility>

namespace {

using Keys = std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto None = Qt::NoModifier;

// In before and after, "|" marks the caret and "«»" encloses a selection; neither is part of the
// text.
struct MoveCase {
    const char* name;
    const char* before;
    // An initializer_list does not own its elements. The copies that ValuesIn makes still point at
    // the arrays behind moveCases, so that table must keep static lifetime.
    Keys keys;
    const char* after;
};

class Moves : public TextViewTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, KeysMoveAndGrowTheSelection) {
    const MoveCase& c = GetParam();
    set(QString::fromUtf8(c.before));
    // The keys go to one view in sequence, so the selection's anchor carries over from one press
    // to the next; the Shift cases depend on that.
    for (const auto& [key, modifiers] : c.keys)
        QTest::keyClick(view.get(), key, modifiers);
    EXPECT_EQ(state(), QString::fromUtf8(c.after)) << c.name;
}

// Shift cases fix which end moves: from 2, three steps right and two left leave the caret at 3 and
// «c» selected. Home goes to the line's first non-blank, or to column 0 when already there, and
// from column 0 back to the text. Shift+Home after Shift+End returns to the anchor instead of
// running on to the line's text, but when the anchor is on an earlier line it stops at the text
// and keeps the selection.
const MoveCase moveCases[] = {
    {"Ctrl+Right ends an identifier with underscores",
     "x = my_v|ar_name (1)",
     {{Qt::Key_Right, Ctrl}},
     "x = my_var_name| (1)"},
    {"Ctrl+Right again skips blanks and stops after the next token",
     "x = my_var_name| (1)",
     {{Qt::Key_Right, Ctrl}},
     "x = my_var_name (|1)"},
    {"Ctrl+Left goes to the start of the token before", "foo.bar|", {{Qt::Key_Left, Ctrl}}, "foo.|bar"},
    {"Ctrl+Left over blanks", "a   b  |", {{Qt::Key_Left, Ctrl}}, "a   |b  "},
    {"Ctrl+Right jumps over a whole string", "x = |'a b c' + y", {{Qt::Key_Right, Ctrl}}, "x = 'a b c'| + y"},
    {"Ctrl+Right at the end stays", "abc|", {{Qt::Key_Right, Ctrl}}, "abc|"},
    {"Ctrl+Shift+Right grows by tokens",
     "|ab cd",
     {{Qt::Key_Right, Ctrl | Shift}, {Qt::Key_Right, Ctrl | Shift}},
     "«ab cd»"},
    {"Alt+Right stops at camel-case humps", "|fooBarBaz", {{Qt::Key_Right, Alt}}, "foo|BarBaz"},
    {"Alt+Right twice", "|fooBarBaz", {{Qt::Key_Right, Alt}, {Qt::Key_Right, Alt}}, "fooBar|Baz"},
    {"Alt+Right stops before a capitalised word after capitals",
     "|HTTPServer",
     {{Qt::Key_Right, Alt}},
     "HTTP|Server"},
    {"Alt+Right stops before an underscore", "|one_two", {{Qt::Key_Right, Alt}}, "one|_two"},
    {"Alt+Left stops after an underscore", "one_two|", {{Qt::Key_Left, Alt}}, "one_|two"},
    {"Alt+Right stops at words inside a string",
     "x = |'ab cd'",
     {{Qt::Key_Right, Alt}, {Qt::Key_Right, Alt}},
     "x = 'ab| cd'"},
    {"Alt+Right through a number stops at the point", "|3.25", {{Qt::Key_Right, Alt}}, "3|.25"},
    {"Alt+Shift+Left after Alt+Shift+Right collapses",
     "a |fooBar",
     {{Qt::Key_Right, Alt | Shift}, {Qt::Key_Left, Alt | Shift}},
     "a |fooBar"},
    {"Shift+Right three times then Shift+Left twice",
     "ab|cdef",
     {{Qt::Key_Right, Shift},
      {Qt::Key_Right, Shift},
      {Qt::Key_Right, Shift},
      {Qt::Key_Left, Shift},
      {Qt::Key_Left, Shift}},
     "ab«c»def"},
    {"Shift+Left then Shift+Right shrinks back",
     "ab|cd",
     {{Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}, {Qt::Key_Right, Shift}},
     "a«b»cd"},
    {"Shift+Right at the end does nothing", "ab|", {{Qt::Key_Right, Shift}}, "ab|"},
    {"Shift+End selects to the line end", "a|bc\ndef", {{Qt::Key_End, Shift}}, "a«bc»\ndef"},
    {"Shift+Home selects to the line start", "abc\nde|f", {{Qt::Key_Home, Shift}}, "abc\n«de»f"},
    {"Shift+End after Shift+Home comes back",
     "abc\nde|f",
     {{Qt::Key_Home, Shift}, {Qt::Key_End, Shift}},
     "abc\nde|f"},
    {"Shift+Home after Shift+End comes back",
     "a|bc\ndef",
     {{Qt::Key_End, Shift}, {Qt::Key_Home, Shift}},
     "a|bc\ndef"},
    {"End goes to the line end", "a|bc\nd", {{Qt::Key_End, None}}, "abc|\nd"},
    {"Right collapses a selection to its end", "a«bc»d", {{Qt::Key_Right, {}}}, "abc|d"},
    {"Left collapses a selection to its start", "a«bc»d", {{Qt::Key_Left, {}}}, "a|bcd"},
    {"Left at the start stays", "|ab", {{Qt::Key_Left, {}}}, "|ab"},
    {"Home goes to the line start", "ab\ncd|e", {{Qt::Key_Home, None}}, "ab\n|cde"},
    {"Home goes to the line's text", "x\n        return| 1", {{Qt::Key_Home, None}}, "x\n        |return 1"},
    {"Home again goes to column 0",
     "x\n        return| 1",
     {{Qt::Key_Home, None}, {Qt::Key_Home, None}},
     "x\n|        return 1"},
    {"Home at a tab-indented line's text goes to column 0",
     "\t\t|x = 1",
     {{Qt::Key_Home, None}},
     "|\t\tx = 1"},
    {"Home from column 0 of a tab-indented line", "|\t\tx = 1", {{Qt::Key_Home, None}}, "\t\t|x = 1"},
    {"Home inside the indentation goes to the text", "  |  x", {{Qt::Key_Home, None}}, "    |x"},
    {"Home on a blank line goes to its end", "a\n  |  \nb", {{Qt::Key_Home, None}}, "a\n    |\nb"},
    {"Home collapses a selection at the line's text", "    a«bc»", {{Qt::Key_Home, None}}, "    |abc"},
    {"Shift+Home selects to the line's text", "    ab|c", {{Qt::Key_Home, Shift}}, "    «ab»c"},
    {"Shift+Home again selects to column 0",
     "    ab|c",
     {{Qt::Key_Home, Shift}, {Qt::Key_Home, Shift}},
     "«    ab»c"},
    {"Shift+Home a third time goes back to the text",
     "    ab|c",
     {{Qt::Key_Home, Shift}, {Qt::Key_Home, Shift}, {Qt::Key_Home, Shift}},
     "    «ab»c"},
    {"Shift+Home after Shift+End on an indented line comes back",
     "    a|bc\nd",
     {{Qt::Key_End, Shift}, {Qt::Key_Home, Shift}},
     "    a|bc\nd"},
    {"Shift+Home from the indentation selects to the text, then to column 0",
     "  |  x",
     {{Qt::Key_Home, Shift}, {Qt::Key_Home, Shift}},
     "«  »  x"},
    {"Shift+Home keeps a selection's start on an earlier line",
     "a|b\n    cd",
     {{Qt::Key_Down, Shift}, {Qt::Key_End, Shift}, {Qt::Key_Home, Shift}},
     "a«b\n    »cd"},
    {"Ctrl+Home goes to the text's start", "ab\ncd|e", {{Qt::Key_Home, Ctrl}}, "|ab\ncde"},
    {"Ctrl+End goes to the text's end", "a|b\ncde", {{Qt::Key_End, Ctrl}}, "ab\ncde|"},
    {"Ctrl+Shift+End selects to the text's end", "a|b\ncde", {{Qt::Key_End, Ctrl | Shift}}, "a«b\ncde»"},
    {"Ctrl+Backspace deletes the word before the caret",
     "x = foo_bar|",
     {{Qt::Key_Backspace, Ctrl}},
     "x = |"},
    {"Ctrl+Delete deletes the word after the caret", "x = |foo bar", {{Qt::Key_Delete, Ctrl}}, "x = | bar"},
    {"Tab on two lines indents both", "«a\nb»", {{Qt::Key_Tab, None}}, "«    a\n    b\n»"},
    {"Shift+Tab outdents", "    a|\n    b", {{Qt::Key_Backtab, Shift}}, "«a\n»    b"},
};
// Each row becomes a test of its own, so one failing row does not hide the others; the row's name
// appears in the failure message.
INSTANTIATE_TEST_SUITE_P(LXTextView, Moves, ::testing::ValuesIn(moveCases));

// With no tokenizer there are no humps or separators to stop at, so Alt+Right passes the
// underscore and the blank and runs to the end of this single line, and Alt+Left runs back to its
// start.
TEST_F(TextViewTest, WithoutATokenizerWordMovesAreThePlatformsAndSubwordMovesGoToTheLineEnds) {
    view->setTokenizer(nullptr);
    set(QStringLiteral("ab|c_d e"));
    QTest::keyClick(view.get(), Qt::Key_Right, Alt);
    EXPECT_EQ(state(), QStringLiteral("abc_d e|"));
    QTest::keyClick(view.get(), Qt::Key_Left, Alt);
    EXPECT_EQ(state(), QStringLiteral("|abc_d e"));
}

// A flash is expected only when the caret passes a bracket that has a partner. Moving left over
// "(" in f(a, [b]) flashes the ")" at 8, past the nested pair. An unmatched "(", a plain letter,
// or a key press at the end of the text where the caret cannot move flashes nothing.
TEST_F(TextViewTest, CrossingABracketFlashesItsPartner) {
    const struct {
        const char* before;
        Qt::Key key;
        std::uint64_t flashed;
    } cases[] = {
        {"f(a, b|)", Qt::Key_Right, 1},
        {"f(|a, [b])", Qt::Key_Left, 8},
        {"x[0]|", Qt::Key_Left, 1},
        {"f(a|", Qt::Key_Right, std::uint64_t(platform::NotFound)},
        {"f(|a", Qt::Key_Left, std::uint64_t(platform::NotFound)},
        {"a|b", Qt::Key_Right, std::uint64_t(platform::NotFound)},
    };
    for (const auto& c : cases) {
        // A new view for each case, as a flash left from an earlier case would otherwise be read
        // as this one's. The new view has none of the fixture's settings, so controller and
        // tokenizer are set again.
        view = std::make_unique<LXTextView>();
        view->setViewController(&controller);
        view->setTokenizer(pythonTokenizer());
        set(QString::fromUtf8(c.before));
        QTest::keyClick(view.get(), c.key);
        EXPECT_EQ(view->lastFlashedRange().location, c.flashed) << c.before;
    }
}

// The result includes both brackets: the outer pair at 1 and 16 gives location 1 and length 16,
// whichever of the two is asked about. Not found is the answer for a character that is no bracket
// (0), a closer with no opener (18) and an index past the end (40).
TEST_F(TextViewTest, MatchingBracketRanges) {
    set(QStringLiteral("f(a[1], {b: (c)}) ]"));
    const struct {
        std::uint64_t at;
        platform::Range expected;
    } cases[] = {
        {1, {1, 16}},
        {16, {1, 16}},
        {3, {3, 3}},
        {5, {3, 3}},
        {8, {8, 8}},
        {12, {12, 3}},
        {14, {12, 3}},
        {0, {std::uint64_t(platform::NotFound), 0}},
        {18, {std::uint64_t(platform::NotFound), 0}},
        {40, {std::uint64_t(platform::NotFound), 0}},
    };
    for (const auto& c : cases) {
        const platform::Range r = view->sentinelRangeForRange({c.at, 1});
        EXPECT_EQ(r.location, c.expected.location) << c.at;
        EXPECT_EQ(r.length, c.expected.length) << c.at;
    }
    set(QStringLiteral("((a)"));
    // In ((a) the only closer belongs to the inner opener at 1, so the one at 0 has no partner,
    // while the inner pair spans 1 to 3.
    EXPECT_TRUE(view->sentinelRangeForRange({0, 1}).isNotFound());
    EXPECT_EQ(view->sentinelRangeForRange({1, 1}).length, 3u);
}

// A single underscore joins the part after it going forward and the part before it going backward,
// so a caret stops before it one way and after it the other. A run of two forms a part of its own.
// In a run of capitals the last one starts the next word, hence HTTP and Server.
TEST(LXTextViewSubTokens, WordsSplitAtHumpsAndSeparatorsByDirection) {
    const struct {
        const char* word;
        bool forward;
        QStringList parts;
    } cases[] = {
        {"fooBarBaz", true, {"foo", "Bar", "Baz"}},
        {"HTTPServer", true, {"HTTP", "Server"}},
        {"one_two", true, {"one", "_two"}},
        {"one_two", false, {"one_", "two"}},
        {"a__b", true, {"a", "__", "b"}},
        {"ab", true, {"ab"}},
        {"plain", true, {"plain"}},
    };
    for (const auto& c : cases) {
        QStringList parts;
        // The parts must follow each other without gaps from the word's own offset: HTTP at 10,
        // Server at 14. Each also keeps the word's type, here 4.
        std::uint64_t offset = 10;
        for (const LXTextView::Token& t :
             LXTextView::subTokensForWordToken({10, 4, QString::fromUtf8(c.word)}, c.forward)) {
            EXPECT_EQ(t.offset, offset) << c.word;
            EXPECT_EQ(t.type, 4);
            offset += std::uint64_t(t.text.size());
            parts << t.text;
        }
        EXPECT_EQ(parts, c.parts) << c.word;
    }
    QStringList parts;
    QList<std::int64_t> types;
    // Unlike a word's parts, a number's parts do not all share one type: the digits keep type 1
    // and the point gets type 3.
    for (const LXTextView::Token& t : LXTextView::subTokensForNumToken({0, 1, QStringLiteral("1.5")}, true)) {
        parts << t.text;
        types << t.type;
    }
    EXPECT_EQ(parts, (QStringList{"1", ".", "5"}));
    EXPECT_EQ(types, (QList<std::int64_t>{1, 3, 1}));
}

// Lines are numbered from 1. They start at 0, 12, 13 and 17, and the final break opens an empty
// fifth line.
TEST_F(TextViewTest, LineGeometryAndTheWordUnderARange) {
    set(QStringLiteral("  def f(x):\n\n   \n    return x_y\n"));
    EXPECT_EQ(view->lineNumberForGlyphAtIndex(3), 1u);
    EXPECT_EQ(LXTextView::numberOfLinesInString(QString()), 1u);
    EXPECT_EQ(LXTextView::numberOfLinesInString(QStringLiteral("a\nb\n")), 3u);
    const platform::Range first = view->rangeOfNonWhitespaceInLine(1);
    EXPECT_EQ(first.location, 2u);
    EXPECT_EQ(first.length, 9u);
    // An empty line gives an empty range at its start, whereas a line of blanks only, the third,
    // gives not found; callers must tell the two apart.
    EXPECT_EQ(view->rangeOfNonWhitespaceInLine(2).location, 12u);
    EXPECT_EQ(view->rangeOfNonWhitespaceInLine(2).length, 0u);
    EXPECT_TRUE(view->rangeOfNonWhitespaceInLine(3).isNotFound());

    platform::Range line;
    // The range lies inside the fourth line; the whole line comes back with its indentation but
    // without its line break.
    EXPECT_EQ(view->getLineRangeInRange(&line, {20, 2}), QStringLiteral("    return x_y"));
    EXPECT_EQ(line.location, 17u);
    platform::Range token;
    EXPECT_EQ(view->getTokenRangeInRange(&token, {30, 0}), QStringLiteral("x_y"));
    EXPECT_EQ(token.location, 28u);
    // Position 8 lies between "(" and x. The empty result shows that the token ending at the
    // position counts, not the one starting there.
    EXPECT_EQ(view->getTokenRangeInRange(&token, {8, 0}), QString()); // "(" is no word
    view->setTokenizer(nullptr);
    // Position 30 is between "_" and "y". Without a tokenizer the word is cut off at the position,
    // where the tokenizer gave all of x_y.
    EXPECT_EQ(view->getTokenRangeInRange(&token, {30, 0}), QStringLiteral("x_"));
    set(QString());
    EXPECT_EQ(view->getLineRangeInRange(&line, {0, 0}), QString());
    EXPECT_TRUE(line.isNotFound());
}

// The parameters are the text, the index of the character to double-click and the expected state.
class DoubleClick : public TextViewTest,
                    public ::testing::WithParamInterface<std::tuple<const char*, int, const char*>> {};
TEST_P(DoubleClick, SelectsBracketsTokensStringsAndWords) {
    const auto& [text, at, after] = GetParam();
    set(QString::fromUtf8(text));
    // The click lands midway between the character's two edges, so it is clear which character is
    // meant. The measuring cursor is not the view's own and leaves the selection alone.
    QTextCursor c(view->document());
    c.setPosition(at);
    const QRect left = view->cursorRect(c);
    c.setPosition(at + 1);
    const QRect right = view->cursorRect(c);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       QPoint((left.x() + right.x()) / 2, left.center().y()));
    EXPECT_EQ(state(), QString::fromUtf8(after)) << text << " at " << at;
}
// What gets selected depends on the character hit. Either bracket takes the pair with its
// contents, a quote or string prefix takes the whole string, and a comment's "#" takes the whole
// comment. Inside a string or comment only the word is taken: index 9 in 'one two' is the "t" of
// two. An identifier is taken whole, underscores included.
INSTANTIATE_TEST_SUITE_P(
    LXTextView, DoubleClick,
    ::testing::Values(std::make_tuple("x = f(a, b) + 1", 5, "x = f«(a, b)» + 1"),
                      std::make_tuple("x = f(a, b) + 1", 10, "x = f«(a, b)» + 1"),
                      std::make_tuple("x = 'one two' + y", 4, "x = «'one two'» + y"),
                      std::make_tuple("x = 'one two' + y", 9, "x = 'one «two»' + y"),
                      // A prefixed string is whole from its prefix or its quote.
                      std::make_tuple("x = f'one {two}' + y", 4, "x = «f'one {two}'» + y"),
                      std::make_tuple("x = rb'one' + y", 6, "x = «rb'one'» + y"),
                      std::make_tuple("x = f'one {two}' + y", 11, "x = f'one {«two»}' + y"),
                      std::make_tuple("y = 1  # a note here", 12, "y = 1  # a «note» here"),
                      std::make_tuple("y = 1  # a note here", 7, "y = 1  «# a note here»"),
                      std::make_tuple("my_name = 3", 3, "«my_name» = 3")));

TEST_F(TextViewTest, GutterRectanglesCoverEveryVisibleLineAndTheEmptyLastOne) {
    QList<QRectF> rects;
    std::uint64_t first = 0;
    set(QString());
    // Even an empty text has one line to draw, numbered 1.
    EXPECT_EQ(view->getRectsOfVisibleLines(&rects, &first), 1u);
    EXPECT_EQ(rects.size(), 1);
    EXPECT_EQ(first, 1u);

    set(QStringLiteral("a\nb\nc"));
    // The same list is passed again and must hold just this text's lines, so the call replaces
    // earlier contents instead of adding to them.
    view->getRectsOfVisibleLines(&rects, &first);
    const qsizetype withoutFinalBreak = rects.size();
    EXPECT_EQ(withoutFinalBreak, 3);
    set(QStringLiteral("a\nb\nc\n"));
    view->getRectsOfVisibleLines(&rects, &first);
    // The final break opens an empty fourth line, which needs a rectangle as well because the
    // caret can stand there.
    EXPECT_EQ(rects.size(), withoutFinalBreak + 1);
    for (qsizetype i = 1; i < rects.size(); ++i)
        EXPECT_GT(rects[i].top(), rects[i - 1].top());
    EXPECT_FALSE(view->rectForLine(2).isEmpty());
    EXPECT_GT(view->rectForLine(2).top(), view->rectForLine(1).top());
    // Line numbers outside the text, past the end or 0, give an empty rectangle.
    EXPECT_TRUE(view->rectForLine(9).isEmpty());
    EXPECT_TRUE(view->rectForLine(0).isEmpty());
}

TEST_F(TextViewTest, TheLastLinesRectangleIsAsHighAsEveryOtherLine) {
    // The margin below the text is no part of the last line: its number and the debugger's band
    // sit on it as on any other line.
    for (const char* text : {"a\nb\nc", "a\nb\nc\n", "a"}) {
        set(QString::fromLatin1(text));
        QList<QRectF> rects;
        std::uint64_t first = 0;
        view->getRectsOfVisibleLines(&rects, &first);
        ASSERT_FALSE(rects.isEmpty());
        // Heights may differ from the font's line spacing by up to one pixel, but each top must
        // equal the bottom above it exactly, so that no gap or overlap appears between lines.
        const qreal lineHeight = view->fontMetrics().lineSpacing();
        for (qsizetype i = 0; i < rects.size(); ++i) {
            EXPECT_NEAR(rects[i].height(), lineHeight, 1) << text << " line " << i + 1;
            if (i > 0) {
                EXPECT_EQ(rects[i].top(), rects[i - 1].bottom()) << text << " line " << i + 1;
            }
        }
        const auto lines = std::uint64_t(view->document()->blockCount());
        EXPECT_EQ(view->rectForLine(lines).height(), view->rectForLine(1).height()) << text;
    }
}

// The text is 12 characters with its two line breaks. All of it is visible, so the padded range
// has nothing to add and must stay within the text.
TEST_F(TextViewTest, VisibleRangesOfAShortTextCoverIt) {
    set(QStringLiteral("a = 1\nb = 2\n"));
    const platform::Range visible = view->visibleRange();
    EXPECT_EQ(visible.location, 0u);
    EXPECT_EQ(visible.length, 12u);
    const platform::Range padded = view->paddedVisibleRange();
    EXPECT_EQ(padded.location, 0u);
    EXPECT_EQ(padded.length, 12u);
}

} // namespace

TEST_F(TextViewTest, LineNumbersAndLineRangesAreTheTextsOwn) {
    // Worked out from the text's lines in place, they agree with a count over a copy of it.
    for (const char* text : {"", "a", "a\n", "a\nb", "\n\n", "ab\r\ncd\ref\n\n", "  x = 1\n\ny = [\n]\n"}) {
        set(QString::fromUtf8(text) + u'|');
        // Taken from the view and not from the literal, so that indexes agree with what the view
        // holds even if it stores the mixed line breaks differently.
        const QString copy = view->string();
        // Runs two past the end, and the line loop from 0 to two past the last line, so that
        // out-of-range input must also give the same answers as the reference functions.
        for (std::uint64_t index = 0; index <= std::uint64_t(copy.size()) + 2; ++index)
            EXPECT_EQ(view->lineNumberForGlyphAtIndex(index), LXLineNumberAtIndex(copy, index))
                << text << " @" << index;
        for (std::uint64_t line = 0; line <= LXTextView::numberOfLinesInString(copy) + 2; ++line)
            EXPECT_EQ(view->rangeOfLine(line), LXRangeOfLineNumber(copy, line)) << text << " line " << line;
        EXPECT_EQ(view->rangeOfLine(std::uint64_t(platform::NotFound)),
                  LXRangeOfLineNumber(copy, std::uint64_t(platform::NotFound)));
    }
}

TEST_F(TextViewTest, WordMovesAndTypedClosersDeepInALargeTextFindWhatTheWholeTextWould) {
    // Ten characters repeated 20000 times, so the text under test starts at 200000.
    const QString above = QStringLiteral("value = 1\n").repeated(20000);
    // Far from the text's start, and with more blanks between two tokens than a move reads at
    // first, the moves stop where they do in a short text.
    set(above + QStringLiteral("x|") + QString(10000, u' ') + QStringLiteral("name rest"));
    view->moveWordRight();
    // From the caret after x, the move crosses 10000 blanks and the four letters of name, ending
    // at 210005. The first move back stops at name's start, the second at x.
    EXPECT_EQ(view->selectedRange().location, std::uint64_t(above.size() + 1 + 10000 + 4));
    view->moveWordLeft();
    view->moveWordLeft();
    EXPECT_EQ(view->selectedRange().location, std::uint64_t(above.size()));
    set(above + QStringLiteral("y") + QStringLiteral("\n").repeated(10000) + QStringLiteral("|z"));
    // Line breaks count as blanks here: a single move crosses all 10000 of them to the start of y.
    view->moveWordLeft();
    EXPECT_EQ(view->selectedRange().location, std::uint64_t(above.size()));

    // A closer typed before its partner steps over it and flashes the opener of its line.
    set(above + QStringLiteral("f(a, [b]|)"));
    view->insertText(QStringLiteral(")"));
    EXPECT_EQ(state(), above + QStringLiteral("f(a, [b])|"));
    // The opener is the "(" at offset 1 of its line; the nested [b] between the two is skipped.
    EXPECT_EQ(view->lastFlashedRange(), (platform::Range{std::uint64_t(above.size() + 1), 1}));
    // A quote closing a string opened on its line is typed alone and flashes the opening one.
    set(above + QStringLiteral("s = 'abc|"));
    view->insertText(QStringLiteral("'"));
    EXPECT_EQ(state(), above + QStringLiteral("s = 'abc'|"));
    EXPECT_EQ(view->lastFlashedRange(), (platform::Range{std::uint64_t(above.size() + 4), 1}));
}
