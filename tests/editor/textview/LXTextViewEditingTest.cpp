// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/editor/textview/TextViewFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

struct KeyCase {
    const char* name;
    const char* before;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* after;
};

class KeyBindings : public TextViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyBindings, KeysReachTheirCommands) {
    const KeyCase& c = GetParam();
    set(QString::fromUtf8(c.before));
    QTest::keyClick(view.get(), c.key, c.modifiers);
    EXPECT_EQ(state(), QString::fromUtf8(c.after)) << c.name;
}

const KeyCase keyCases[] = {
    {"Return indents after a block start", "    if x:|", Qt::Key_Return, Qt::NoModifier,
     "    if x:\n        |"},
    {"Command+Return goes to the line end first", "    x = f|(1)", Qt::Key_Return, Qt::ControlModifier,
     "    x = f(1)\n    |"},
    {"Command+Shift+Return adds the terminator", "if x|  ", Qt::Key_Return,
     Qt::ControlModifier | Qt::ShiftModifier, "if x:\n    |  "},
    {"Command+Shift+Return adds no second terminator", "if x:|", Qt::Key_Return,
     Qt::ControlModifier | Qt::ShiftModifier, "if x:\n    |"},
    {"Command+/ comments", "a = |1", Qt::Key_Slash, Qt::ControlModifier, "# a = |1\n"},
    {"Command+] indents", "a|\nb", Qt::Key_BracketRight, Qt::ControlModifier, "«    a\n»b"},
    {"Command+[ outdents", "    a|", Qt::Key_BracketLeft, Qt::ControlModifier, "«a\n»"},
    {"Tab inserts spaces", "a|", Qt::Key_Tab, Qt::NoModifier, "a    |"},
    {"Backspace deletes a soft tab", "        |x", Qt::Key_Backspace, Qt::NoModifier, "    |x"},
    {"typing an opener pairs it", "f|", Qt::Key_ParenLeft, Qt::ShiftModifier, "f(|)"},
    {"Option+Return outside a snippet is a plain newline", "ab|c", Qt::Key_Return, Qt::AltModifier, "ab\n|c"},
};
INSTANTIATE_TEST_SUITE_P(LXTextView, KeyBindings, ::testing::ValuesIn(keyCases));

TEST_F(TextViewTest, ALineFeedKeyIsReturn) {
    // Ctrl+J and the Linefeed key (what `xdotool type` sends for a line end) as X delivers
    // them: a line feed for their text (the Linefeed key's code is 0x0a). Each opens an indented line as
    // Return does.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_J, Qt::ControlModifier}, {0x0a, Qt::NoModifier}};
    for (const auto& k : keys) {
        set(QStringLiteral("    if x:|"));
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QStringLiteral("\n"));
        QApplication::sendEvent(view.get(), &press);
        EXPECT_EQ(state(), QStringLiteral("    if x:\n        |")) << k.key;
        // Typed on: the text is exactly what was typed.
        QTest::keyClicks(view.get(), QStringLiteral("pass"));
        EXPECT_EQ(state(), QStringLiteral("    if x:\n        pass|")) << k.key;
    }
    // Ctrl+J where the keyboard gives it no text is no line end.
    set(QStringLiteral("a|"));
    QKeyEvent bare(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, QString());
    QApplication::sendEvent(view.get(), &bare);
    EXPECT_EQ(state(), QStringLiteral("a|"));
}

// Commands sent directly, table by table.
struct CommandCase {
    const char* before;
    const char* after;
};

class Return : public TextViewTest, public ::testing::WithParamInterface<CommandCase> {};
TEST_P(Return, IndentsTheNewLine) {
    set(QString::fromUtf8(GetParam().before));
    view->insertNewline();
    EXPECT_EQ(state(), QString::fromUtf8(GetParam().after));
}
const CommandCase returnCases[] = {
    {"    if x:|", "    if x:\n        |"},
    {"        return x|", "        return x\n    |"},
    {"    pass|", "    pass\n|"},
    {"    while x:\n        continue|", "    while x:\n        continue\n    |"},
    {"        return|", "        return\n    |"},   // a bare return ends the block too
    {"    x = compass|", "    x = compass\n    |"}, // a name ending in "pass" is no pass statement
    {"    total = discontinue|", "    total = discontinue\n    |"},
    {"    if x: pass|", "    if x: pass\n|"},
    {"    returned = 1|", "    returned = 1\n    |"},
    {"x = f(a,|", "x = f(a,\n      |"},
    {"x = [1, (2,|", "x = [1, (2,\n         |"},
    {"x = f(a)|", "x = f(a)\n|"},
    {"        return [1,|]", "        return [1,\n                |]"}, // an open return goes on
    {"        raise E(a,|", "        raise E(a,\n                |"},
    {"    y = 1|", "    y = 1\n    |"},
    {"    # note:|", "    # note:\n    |"},
    {"a\n|   \nb", "a\n\n   |\nb"},
    {"|", "\n|"},
    {"|\nfoo", "\n|\nfoo"}, // an empty first line lends no indentation
    {"    «ab»", "    \n|"},
    // A block's header with a comment after its colon, or split over lines.
    {"if a:  # note|", "if a:  # note\n    |"},
    {"    if s == \"#\":|", "    if s == \"#\":\n        |"},
    {"    x = 1  # a:|", "    x = 1  # a:\n    |"},
    {"def g(a,\n      b):|", "def g(a,\n      b):\n    |"},
    {"    def f(x: int = 1e-6,\n          *, y: list[int] = None,\n          ) -> str:|",
     "    def f(x: int = 1e-6,\n          *, y: list[int] = None,\n          ) -> str:\n        |"},
    {"class A(B,\n        C):  # note|", "class A(B,\n        C):  # note\n    |"},
    {"    x = f(a,\n          b)|", "    x = f(a,\n          b)\n    |"},
    {"    x = f(a,\n          b|", "    x = f(a,\n          b\n          |"},
    {"    match x:|", "    match x:\n        |"},
    {"        case _:|", "        case _:\n            |"},
    // Statements that end a block, a comment after them too, and one split over lines.
    {"        pass  # done|", "        pass  # done\n    |"},
    {"        break|", "        break\n    |"},
    {"        raise ValueError(x)|", "        raise ValueError(x)\n    |"},
    {"        return (a,\n                b)|", "        return (a,\n                b)\n    |"},
    {"    x = breakfast|", "    x = breakfast\n    |"},
    {"    raised = 1|", "    raised = 1\n    |"},
    // A string's own text: its quotes and brackets open nothing, its colon no block.
    {"    \"\"\"doc with 'quote|", "    \"\"\"doc with 'quote\n    |"},
    {"    '''Don't call f(x|", "    '''Don't call f(x\n    |"},
    {"    x = f('''a (b|", "    x = f('''a (b\n    |"},
    {"    s = \"\"\"Example:|", "    s = \"\"\"Example:\n    |"},
    // A line indented with tabs goes on with tabs, whatever Tab inserts: spaces before the
    // line's tab would be inconsistent indentation, which Python refuses.
    {"\tif x:|", "\tif x:\n\t\t|"},
    {"\t\tfor a in b:  # note|", "\t\tfor a in b:  # note\n\t\t\t|"},
    {"  \tif x:|", "  \tif x:\n  \t\t|"},
    // Under an open bracket of such a line: its tabs, then spaces up to the bracket.
    {"\tx = f(a,|", "\tx = f(a,\n\t      |"},
};
INSTANTIATE_TEST_SUITE_P(LXTextView, Return, ::testing::ValuesIn(returnCases));

class Typing : public TextViewTest,
               public ::testing::WithParamInterface<std::pair<CommandCase, const char*>> {};
TEST_P(Typing, PairsBracketsAndQuotes) {
    const auto& [c, typed] = GetParam();
    set(QString::fromUtf8(c.before));
    view->insertText(QString::fromUtf8(typed));
    EXPECT_EQ(state(), QString::fromUtf8(c.after)) << typed;
}
const std::pair<CommandCase, const char*> typingCases[] = {
    {{"f|", "f(|)"}, "("},
    {{"f(|)", "f()|"}, ")"},
    {{"range(2|)", "range(2)|"}, ")"},
    {{"f|)", "f)|)"}, ")"},
    {{"x = |a", "x = '|a"}, "'"},
    {{"x = | ", "x = '|' "}, "'"},
    {{"f(|)", "f('|')"}, "'"},
    {{"x = |", "x = '|'"}, "'"},
    {{"x = 'abc|", "x = 'abc'|"}, "'"},
    {{"x = '|", "x = ''|"}, "'"},
    {{"x = '|'", "x = ''|"}, "'"},
    {{"a = «b»", "a = «[b]»"}, "["},
    {{"a = «b»", "a = )|"}, ")"},
    // Typed over a selection, a closer takes its place, even where its partner follows.
    {{"x = {\n«    »}", "x = {\n}|}"}, "}"},
    {{"f(«abc»)", "f()|)"}, ")"},
    {{"a|", "a{|}"}, "{"},
    {{"a|", "abc|"}, "bc"},
    // No closing quote after a letter or digit, in a comment or in a string of the line.
    {{"# don|", "# don'|"}, "'"},
    {{"x = 1|", "x = 1'|"}, "'"},
    {{"x = fo|", "x = fo\"|"}, "\""},
    {{"x = if|", "x = if'|"}, "'"},
    {{"x = self|", "x = self'|"}, "'"},
    // After a whole string prefix the quote opens a string.
    {{"x = f|", "x = f\"|\""}, "\""},
    {{"print(rb|)", "print(rb'|')"}, "'"},
    {{"x = Fr|", "x = Fr\"|\""}, "\""},
    {{"# say |", "# say '|"}, "'"},
    {{"s = \"it |", "s = \"it '|"}, "'"},
    {{"s = 'a\\' |", "s = 'a\\' '|"}, "'"}, // an escaped quote closes no string
    {{"s = 'a' + |", "s = 'a' + '|'"}, "'"},
    {{"s = '#' + |", "s = '#' + '|'"}, "'"}, // a marker inside a string starts no comment
    // In an f-string (one string to the tokenizer): a closer moves over its partner, and in
    // the braces, which hold code, a quote opens a nested string.
    {{"x = f'{x|}'", "x = f'{x}|'"}, "}"},
    {{"s = f\"{n!r:>10|}\"", "s = f\"{n!r:>10}|\""}, "}"},
    {{"x = f\"{|}\"", "x = f\"{'|'}\""}, "'"},
    {{"x = f\"{d[|]}\"", "x = f\"{d['|']}\""}, "'"},
    {{"x = f\"{'a|'}\"", "x = f\"{'a'|}\""}, "'"},
    {{"x = f\"{{|\"", "x = f\"{{'|\""}, "'"}, // doubled braces are text
    {{"x = \"{|}\"", "x = \"{'|}\""}, "'"},   // no f: the braces are text
    // In a string's text a bracket is text, typed alone as a quote is; one that opens an
    // f-string's field, and those in the field, are code and paired; a selection is wrapped.
    {{"x = \"|\"", "x = \"(|\""}, "("},
    {{"s = 'a [|'", "s = 'a [(|'"}, "("},
    {{"x = f\"|\"", "x = f\"{|}\""}, "{"},
    {{"x = f\"{d|}\"", "x = f\"{d[|]}\""}, "["},
    {{"x = \"«ab»\"", "x = \"«(ab)»\""}, "("},
};
INSTANTIATE_TEST_SUITE_P(LXTextView, Typing, ::testing::ValuesIn(typingCases));

TEST_F(TextViewTest, AStringWithAnUnclosedBracketIsTypedExactly) {
    for (const char* line :
         {"print(\"Sum (total:\", x)", "s.split(\"(\")", "r = \"[0, 10)\"", "p = '(Pdb) '"}) {
        set(QStringLiteral("|"));
        for (const QChar c : QString::fromUtf8(line))
            view->insertText(QString(c));
        EXPECT_EQ(state(), QString::fromUtf8(line) + u'|') << line;
    }
}

TEST_F(TextViewTest, TypingAQuoteThatClosesAStringFlashesItsOpening) {
    set(QStringLiteral("x = 'abc|"));
    view->insertText(QStringLiteral("'"));
    EXPECT_EQ(view->lastFlashedRange().location, 4u);
}

TEST_F(TextViewTest, TypingOverASelectedPlaceholderPairsTheQuote) {
    set(QStringLiteral("f(«arg»x)"));
    view->setIsSelectionFromTrigger(true);
    view->insertText(QStringLiteral("'"));
    EXPECT_EQ(state(), QStringLiteral("f('|'x)"));
    EXPECT_TRUE(view->wasJustSpace() == false);
}

class Backspace : public TextViewTest, public ::testing::WithParamInterface<CommandCase> {};
TEST_P(Backspace, DeletesSoftTabsAndPairs) {
    set(QString::fromUtf8(GetParam().before));
    view->deleteBackward();
    EXPECT_EQ(state(), QString::fromUtf8(GetParam().after));
}
const CommandCase backspaceCases[] = {
    {"f(|)", "f|"},    {"x = '|'", "x = |"}, {"        |", "    |"}, {"     |", "    |"}, {"ab  |", "ab |"},
    {"a\tb|", "a\t|"}, {"|abc", "|abc"},     {"ab|c", "a|c"},        {"a\n|b", "a|b"},    {"a«bc»d", "a|d"},
};
INSTANTIATE_TEST_SUITE_P(LXTextView, Backspace, ::testing::ValuesIn(backspaceCases));

TEST_F(TextViewTest, BackspaceOverASelectedPlaceholderAlsoRemovesItsSeparator) {
    set(QStringLiteral("f(a, «b»)"));
    view->setIsSelectionFromTrigger(true);
    view->deleteBackward();
    EXPECT_EQ(state(), QStringLiteral("f(a|)"));
}

struct BlockCase {
    std::function<void(LXTextView&)> command;
    const char* before;
    const char* after;
};
class LineBlocks : public TextViewTest, public ::testing::WithParamInterface<BlockCase> {};
TEST_P(LineBlocks, RewriteTheSelectedLines) {
    set(QString::fromUtf8(GetParam().before));
    const int refreshes = controller.refreshes;
    GetParam().command(*view);
    EXPECT_EQ(state(), QString::fromUtf8(GetParam().after));
    EXPECT_GT(controller.refreshes, refreshes); // re-highlighted after the rewrite
}
const auto indent = [](LXTextView& v) { v.increseIndentOnSelectedLines(); };
const auto outdent = [](LXTextView& v) { v.decreaseIndentOnSelectedLines(); };
const auto comment = [](LXTextView& v) { v.toggleCommentsOnSelectedLines(); };
const BlockCase blockCases[] = {
    {indent, "a\nb|", "a\n«    b\n»"},
    {indent, "«a\n\nb»\nc", "«    a\n    \n    b\n»c"},
    // A line indented with tabs takes a tab: spaces before its tabs would be an indentation
    // Python refuses as inconsistent with its neighbours'.
    {indent, "«\tif x:\n\t\ty\nz»", "«\t\tif x:\n\t\t\ty\n    z\n»"},
    {outdent, " x|", "«x\n»"},
    {outdent, "  |", "«\n»"},
    {outdent, "\t  x|", "«  x\n»"},
    {outdent, "      x|", "«  x\n»"},
    {outdent, "«x\n    y»\n", "«x\ny\n»"},
    {comment, "«a\n    b»\n", "«# a\n#     b\n»"},
    {comment, "«# a\n#     b»\n", "«a\n    b\n»"},
    {comment, "    a|", "    # a|\n"},
    {comment, "  |  a", "  |  # a\n"},
    {comment, "    # a|", "    a|\n"},
    {comment, "«\na»", "«# \n# a\n»"},
    {comment, "«# a\nb # c»", "«a\nb # c\n»"},
    // A line commented by hand, without a blank after the marker, uncomments.
    {comment, "#wo|rd", "wo|rd\n"},
    {comment, "«#a\n# b»", "«a\nb\n»"},
    {comment, "    #x = |1", "    x = |1\n"},
    // Lines commented at their own indentation keep it: only the markers go.
    {comment, "«# def f():\n    # return 1»", "«def f():\n    return 1\n»"},
    {comment, "«    # a\n  # b»", "«    a\n  b\n»"},
};
INSTANTIATE_TEST_SUITE_P(LXTextView, LineBlocks, ::testing::ValuesIn(blockCases));

TEST_F(TextViewTest, LineBlockCommandsLeaveAnEmptyTextAlone) {
    for (const std::function<void(LXTextView&)>& command :
         {std::function<void(LXTextView&)>(indent), std::function<void(LXTextView&)>(outdent),
          std::function<void(LXTextView&)>(comment)}) {
        set(QString());
        command(*view);
        EXPECT_EQ(state(), QStringLiteral("|"));
    }
}

TEST_F(TextViewTest, CommentingTwiceRestoresTheLinesAndTheCaretFollowsTheText) {
    const QString original = QStringLiteral("def f():\n    return 1\n");
    set(QStringLiteral("def f():\n    ret|urn 1\n"));
    view->toggleCommentsOnSelectedLines();
    EXPECT_EQ(state(), QStringLiteral("def f():\n    # ret|urn 1\n"));
    view->toggleCommentsOnSelectedLines();
    EXPECT_EQ(state(), QStringLiteral("def f():\n    ret|urn 1\n"));
    EXPECT_EQ(view->string(), original);
}

TEST_F(TextViewTest, ALineBlockCommandIsOneUndoStep) {
    set(QStringLiteral("«a\nb»"));
    view->increseIndentOnSelectedLines();
    ASSERT_EQ(view->string(), QStringLiteral("    a\n    b\n"));
    view->undo();
    EXPECT_EQ(view->string(), QStringLiteral("a\nb"));
}

TEST_F(TextViewTest, TabWidthFallsBackToFourAndTabsFollowTheSetting) {
    auto& settings = platform::SettingsStore::instance();
    settings.setValue(QStringLiteral("LXTabWidth"), 0);
    EXPECT_EQ(view->tabWidth(), 4u);
    set(QStringLiteral("|"));
    view->insertTab();
    EXPECT_EQ(view->string(), QStringLiteral("    "));
    settings.setValue(QStringLiteral("LXTabWidth"), 2);
    settings.setValue(QStringLiteral("LXConvertTabsToSpaces"), false);
    set(QStringLiteral("|"));
    view->insertTab();
    EXPECT_EQ(view->string(), QStringLiteral("\t"));
    set(QStringLiteral("    |"));
    view->deleteBackward();
    EXPECT_EQ(state(), QStringLiteral("  |"));

    // With tabs, Return indents a block by a tab and steps out of one by a tab, at any width.
    for (int width : {2, 8}) {
        settings.setValue(QStringLiteral("LXTabWidth"), width);
        set(QStringLiteral("\tif x:|"));
        view->insertNewline();
        EXPECT_EQ(state(), QStringLiteral("\tif x:\n\t\t|")) << width;
        set(QStringLiteral("\t\tpass|"));
        view->insertNewline();
        EXPECT_EQ(state(), QStringLiteral("\t\tpass\n\t|")) << width;
    }
}

TEST_F(TextViewTest, UnclosedOpenerSearch) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"f(a, [b], {c", 10},
        {"f(a)", std::uint64_t(platform::NotFound)},
        {"x = 'abc", 4},
        {"x = '(' + (", 10},
        {"", std::uint64_t(platform::NotFound)},
        {"a) (", 3},
        {"s = 'ok'", std::uint64_t(platform::NotFound)},
        {"# (", std::uint64_t(platform::NotFound)},
        // A prefixed string is open from its quote; a closed one or a triple-quoted one is not.
        {"x = f'{x", 5},
        {"x = Rb\"a(", 6},
        {"x = f'ok'", std::uint64_t(platform::NotFound)},
        {"x = f'''a'''", std::uint64_t(platform::NotFound)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(view->rangeOfUnterminatedOpenBraceInString(QString::fromUtf8(text)).location, expected)
            << text;
}

TEST_F(TextViewTest, SnippetPlaceholdersAreSteppedByTabAndReturnAndOptionReturnDropsTheRest) {
    set(QStringLiteral("f(a, b)|"));
    LXTrigger trigger =
        LXTrigger::triggerWithStringRanges(QStringLiteral("f(a, b)"), {{2, 1}, {2, 1}, {1, 0}});
    trigger.setOffset(0);
    view->triggerStack().append(trigger);
    controller.flags = {{5, 1}};
    view->insertTab();
    EXPECT_EQ(state(), QStringLiteral("f(«a», b)"));
    EXPECT_TRUE(view->isSelectionFromTrigger());
    view->insertNewline();
    EXPECT_EQ(state(), QStringLiteral("f(a, b)|"));
    EXPECT_TRUE(view->triggerStack().isEmpty());

    trigger.reset();
    view->triggerStack().append(trigger);
    controller.flags = {{5, 1}};
    view->insertTab();
    view->insertTab();
    ASSERT_EQ(state(), QStringLiteral("f(a, «b»)"));
    view->insertNewlineIgnoringFieldEditor();
    EXPECT_EQ(state(), QStringLiteral("f(a)|"));
}

TEST_F(TextViewTest, TheSnippetsFinalCaretStaysPutWhenTheCaretCrossesABracket) {
    // "f(x)" with one placeholder, then the caret's end right after the ")".
    auto start = [this] {
        set(QStringLiteral("f(x)|"));
        LXTrigger trigger = LXTrigger::triggerWithStringRanges(QStringLiteral("f(x)"), {{2, 1}, {1, 0}});
        trigger.setOffset(0);
        view->triggerStack().append(trigger);
        view->insertTab();
        ASSERT_EQ(state(), QStringLiteral("f(«x»)"));
    };
    start();
    view->moveRight(); // collapses to the placeholder's end
    view->moveRight(); // crosses the ")"
    ASSERT_EQ(state(), QStringLiteral("f(x)|"));
    view->moveLeft(); // back over the ")"
    view->moveLeft();
    ASSERT_EQ(state(), QStringLiteral("f(|x)"));
    view->insertTab();
    EXPECT_EQ(state(), QStringLiteral("f(x)|")) << "Tab puts the caret at the snippet's end";

    // A final caret at offset 0 moved back stays at 0 instead of wrapping past the text.
    LXTrigger zero = LXTrigger::triggerWithStringRanges(QStringLiteral("ab"), {{0, 1}, {0, 0}});
    zero.reset();
    zero.nextRange();
    ASSERT_TRUE(zero.isLast());
    zero.incrementNextRangeLocationBy(-1);
    EXPECT_EQ(zero.nextRange(), (platform::Range{0, 0}));
}

TEST_F(TextViewTest, BreakpointsFollowEveryEditFromWhereItsLinesGo) {
    using Lines = std::set<quint64>;
    QGuiApplication::clipboard()->setText(QStringLiteral("p\nq\n"));
    struct Case {
        const char* name;
        const char* text;
        Lines before;
        std::function<void(LXTextView&)> edit;
        Lines after;
    };
    const Case cases[] = {
        {"Return in the middle of line 2",
         "l1\nl|2\nl3",
         {2, 3},
         [](LXTextView& v) { v.insertNewline(); },
         {2, 4}},
        {"Return at the start of line 2 takes it down",
         "l1\n|l2\nl3",
         {2},
         [](LXTextView& v) { v.insertNewline(); },
         {3}},
        {"Backspace over two whole lines",
         "l1\nl2\nl3\n«l4\nl5\n»l6",
         {3, 4, 5, 6},
         [](LXTextView& v) { v.deleteBackward(); },
         {3, 4}},
        {"Backspace at a line's start joins it to the line above",
         "l1\nl2\n|l3\nl4",
         {3, 4},
         [](LXTextView& v) { v.deleteBackward(); },
         {2, 3}},
        {"typing over a selection across two lines",
         "l1\nl«2\nl»3\nl4",
         {2, 3, 4},
         [](LXTextView& v) { v.insertText(QStringLiteral("x")); },
         {2, 3}},
        {"forward Delete joins the next line",
         "l1\nl2|\nl3\nl4",
         {4},
         [](LXTextView& v) { QTest::keyClick(&v, Qt::Key_Delete); },
         {3}},
        {"a paste over a selection", "l1\n«l2\nl3»\nl4", {3, 4}, [](LXTextView& v) { v.paste(); }, {5}},
        {"a cut of whole lines", "a\n«b\nc\nd\n»e", {2, 3, 4, 5}, [](LXTextView& v) { v.cut(); }, {2}},
        {"a cut inside one line", "x«y»z\nw", {1, 2}, [](LXTextView& v) { v.cut(); }, {1, 2}},
    };
    for (const Case& c : cases) {
        set(QString::fromUtf8(c.text));
        controller.breakpoints = c.before;
        c.edit(*view);
        EXPECT_EQ(controller.breakpoints, c.after) << c.name;
    }
    set(QStringLiteral("a = |1"));
    view->insertText(QStringLiteral("2"));
    EXPECT_EQ(controller.lineChanges, 0) << "typing inside a line moves no line";
}

TEST_F(TextViewTest, ReplacementSelectsTheGivenRangeAndUndoesInOneStep) {
    set(QStringLiteral("hello world|"));
    view->lxReplaceCharactersInRangeWithStringAndSelectRange({6, 5}, QStringLiteral("there"), {6, 5});
    EXPECT_EQ(state(), QStringLiteral("hello «there»"));
    view->undo();
    EXPECT_EQ(view->string(), QStringLiteral("hello world"));
}

TEST_F(TextViewTest, WhitespacePrefixOfALine) {
    set(QStringLiteral("\t  x = 1\n\nfoo"));
    EXPECT_EQ(view->whitespacePrefixOnLineAtRange({0, 9}), QStringLiteral("\t  "));
    EXPECT_EQ(view->whitespacePrefixOnLineAtRange({9, 1}), QString());
    EXPECT_EQ(view->whitespacePrefixOnLineAtRange({10, 3}), QString());
    EXPECT_EQ(view->whitespacePrefixOnLineAtRange({0, 0}), QString());
}

// A grammar with block markers and only multi-line comments.
class BlockGrammarController : public PythonController {
public:
    QString grammarName() const override { return QStringLiteral("c"); }
    LXGrammarMarkers grammarMarkers() const override {
        LXGrammarMarkers markers = PythonController::grammarMarkers();
        markers.singleLineComment = QString();
        markers.multiLineCommentStart = QStringLiteral("/*");
        markers.multiLineCommentEnd = QStringLiteral("*/");
        markers.blockStart = QStringLiteral("{");
        markers.blockEnd = QStringLiteral("}");
        markers.braces = QStringLiteral("( ) [ ]");
        return markers;
    }
};

TEST_F(TextViewTest, GrammarsWithBlockMarkersAndBlockComments) {
    BlockGrammarController blockGrammar;
    view->setViewController(&blockGrammar);
    set(QStringLiteral("f {|}\ng()"));
    blockGrammar.breakpoints = {1, 2};
    view->insertNewline();
    EXPECT_EQ(state(), QStringLiteral("f {\n    |\n}\ng()"));
    EXPECT_EQ(blockGrammar.breakpoints, (std::set<quint64>{1, 4}));

    const std::pair<const char*, const char*> cases[] = {
        {"  x = 1;|", "«  /* x = 1; */\n»"},
        {"/* x = 1; */|", "«x = 1;»"},
        {"«a\nb»\n", "«/*\na\nb\n*/\n»"},
        {"«/*\na\nb\n*/»\n", "«a\nb»\n"},
    };
    for (const auto& [before, after] : cases) {
        set(QString::fromUtf8(before));
        view->toggleCommentsOnSelectedLines();
        EXPECT_EQ(state(), QString::fromUtf8(after)) << before;
    }
    view->setViewController(&controller);
}

TEST_F(TextViewTest, UndoAndRedoRefreshTheVisibleTextAndMoveNoBreakpoints) {
    set(QStringLiteral("a|\nb"));
    controller.breakpoints = {2};
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_EQ(view->string(), QStringLiteral("a\n\nb"));
    EXPECT_EQ(controller.breakpoints, std::set<quint64>{3});
    controller.refreshScopes.clear();
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QStringLiteral("a\nb"));
    QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QStringLiteral("a\n\nb"));
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->string(), QStringLiteral("a\n\nb"));
    EXPECT_EQ(controller.lineChanges, 1) << "whoever made a step puts its breakpoints back";
    EXPECT_EQ(controller.refreshScopes, std::vector<LXRefreshScope>(4, LXRefreshScope::Visible));
}

} // namespace

TEST_F(TextViewTest, ACharacterBeyondTheFirstPlaneIsTypedLikeAnyOther) {
    // Typed after a space, it is no typed space itself: the controller re-highlights for it.
    set(QStringLiteral("# note|"));
    view->insertText(QStringLiteral(" "));
    ASSERT_TRUE(view->wasJustSpace());
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, emoji);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_FALSE(view->wasJustSpace());
    EXPECT_EQ(state(), QStringLiteral("# note ") + emoji + QStringLiteral("|"));
}

TEST_F(TextViewTest, TextOfARangeIsReadInPlaceWithItsLineEndsAndCharacters) {
    view->setPlainText(QString::fromUtf16(u"ab\ncd\u00a0e\n\nf"));
    const std::pair<platform::Range, const char16_t*> cases[] = {
        {{0, 2}, u"ab"}, {{1, 3}, u"b\nc"}, {{3, 6}, u"cd\u00a0e\n\n"}, {{0, 100}, u"ab\ncd\u00a0e\n\nf"},
        {{9, 5}, u"f"},  {{20, 1}, u""},
    };
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(view->textInRange(range), QString::fromUtf16(expected))
            << range.location << "," << range.length;
}

// Text copied from the start of a file may begin with the file's byte-order mark: pasted, the
// mark would stand unseen in the code, where Python refuses it. It is left out; the same
// character anywhere else in the pasted text is the text's own and stays, and so do control
// characters, which the view shows.
TEST_F(TextViewTest, APastedTextLeavesOutTheByteOrderMarkItBeginsWith) {
    const struct {
        const char* name;
        const char16_t* before; // "|" is the caret
        const char16_t* pasted;
        const char16_t* after;
    } cases[] = {
        {"a mark first", u"x = 1\n|", u"\uFEFFy = 2\nz = 3", u"x = 1\ny = 2\nz = 3"},
        {"a mark first, one line", u"x = 1\n|", u"\uFEFFy = 2", u"x = 1\ny = 2"},
        {"a mark first, a line end last", u"x = 1\n|", u"\uFEFFy = 2\n", u"x = 1\ny = 2\n"},
        {"a mark first, within a line", u"x = 1\nw = |", u"\uFEFF2 + ", u"x = 1\nw = 2 + "},
        {"a mark within", u"x = 1\n|", u"s = 'a\uFEFFb'", u"x = 1\ns = 'a\uFEFFb'"},
        {"an escape", u"x = 1\n|", u"\u001B[0m", u"x = 1\n\u001B[0m"},
    };
    for (const auto& c : cases) {
        set(QStringView(c.before).toString());
        QGuiApplication::clipboard()->setText(QStringView(c.pasted).toString());
        view->paste();
        // Every character as the text holds it.
        EXPECT_EQ(view->rawString(), QStringView(c.after).toString()) << c.name;
        EXPECT_EQ(view->selectedRange(), (platform::Range{view->textLength(), 0})) << c.name;
    }
}

// Undo and redo take the caret to the text they changed, and bring it into view, wherever the
// caret was: after an undo of a paste made far above, the next key goes where the paste was.
TEST_F(TextViewTest, UndoAndRedoTakeTheCaretToTheTextTheyChanged) {
    QString text;
    for (int line = 0; line < 200; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    set(QStringLiteral("x = |\n") + text);
    view->resize(300, 200);
    QGuiApplication::clipboard()->setText(QStringLiteral("first(1)"));
    view->paste();
    ASSERT_TRUE(view->rawString().startsWith(QStringLiteral("x = first(1)\n")));
    const std::uint64_t end = view->textLength();
    view->setSelectedRange({end, 0});
    view->ensureCursorVisible();
    view->undo();
    EXPECT_TRUE(view->rawString().startsWith(QStringLiteral("x = \n")));
    EXPECT_EQ(view->selectedRange(), (platform::Range{4, 0}));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "the change is in view";
    view->setSelectedRange({view->textLength(), 0});
    view->ensureCursorVisible();
    view->redo();
    EXPECT_EQ(view->selectedRange(), (platform::Range{12, 0})) << "after the text the redo put back";
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}
