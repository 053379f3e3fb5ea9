// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/editor/textview/TextViewFixture.h"

#include <QClipboard>
#include <QGuiApplication>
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
    {"x = f(a,|", "x = f(a,\n      |"},
    {"x = [1, (2,|", "x = [1, (2,\n         |"},
    {"x = f(a)|", "x = f(a)\n|"},
    {"    y = 1|", "    y = 1\n    |"},
    {"    # note:|", "    # note:\n    |"},
    {"a\n|   \nb", "a\n\n   |\nb"},
    {"|", "\n|"},
    {"|\nfoo", "\n|\nfoo"}, // an empty first line lends no indentation
    {"    «ab»", "    \n|"},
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
    {{"f|", "f(|)"}, "("},           {{"f(|)", "f()|"}, ")"},
    {{"range(2|)", "range(2)|"}, ")"},
    {{"f|)", "f)|)"}, ")"},          {{"x = |a", "x = '|a"}, "'"},
    {{"x = | ", "x = '|' "}, "'"},   {{"f(|)", "f('|')"}, "'"},
    {{"x = |", "x = '|'"}, "'"},     {{"x = 'abc|", "x = 'abc'|"}, "'"},
    {{"x = '|", "x = ''|"}, "'"},    {{"x = '|'", "x = ''|"}, "'"},
    {{"a = «b»", "a = «[b]»"}, "["}, {{"a = «b»", "a = )|"}, ")"},
    {{"a|", "a{|}"}, "{"},           {{"a|", "abc|"}, "bc"},
};
INSTANTIATE_TEST_SUITE_P(LXTextView, Typing, ::testing::ValuesIn(typingCases));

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

TEST_F(TextViewTest, BreakpointsFollowLineBreaksDeletionsCutsAndPastes) {
    set(QStringLiteral("a\nb|\nc"));
    view->insertNewline();
    set(QStringLiteral("a\n|b"));
    view->deleteBackward();
    set(QStringLiteral("a«\nb\nc\n»d"));
    view->deleteBackward();
    using Moves = std::vector<std::pair<std::uint64_t, std::int64_t>>;
    EXPECT_EQ(controller.moves, (Moves{{2, 1}, {1, -1}, {1, -3}}));

    controller.moves.clear();
    set(QStringLiteral("x«y»z\nw"));
    view->cut();
    EXPECT_TRUE(controller.moves.empty());
    EXPECT_TRUE(controller.deletions.empty());
    set(QStringLiteral("a«\nb\nc\nd»\ne"));
    view->cut();
    EXPECT_EQ(controller.deletions, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 3}}));
    EXPECT_EQ(controller.moves, (Moves{{1, -3}}));
    EXPECT_EQ(view->string(), QStringLiteral("a\ne"));
    EXPECT_TRUE(view->suppressNextListAppear());

    controller.moves.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("p\nq\n"));
    set(QStringLiteral("a\nb|"));
    view->paste();
    EXPECT_EQ(controller.moves, (Moves{{2, 2}}));
    EXPECT_EQ(view->string(), QStringLiteral("a\nbp\nq\n"));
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
    QString singleLineCommentMarker() const override { return {}; }
    QString multiLineCommentStartMarker() const override { return QStringLiteral("/*"); }
    QString multiLineCommentEndMarker() const override { return QStringLiteral("*/"); }
    QString blockStartMarker() const override { return QStringLiteral("{"); }
    QString blockEndMarker() const override { return QStringLiteral("}"); }
    QString braces() const override { return QStringLiteral("( ) [ ]"); }
};

TEST_F(TextViewTest, GrammarsWithBlockMarkersAndBlockComments) {
    BlockGrammarController blockGrammar;
    view->setViewController(&blockGrammar);
    set(QStringLiteral("f {|}"));
    view->insertNewline();
    EXPECT_EQ(state(), QStringLiteral("f {\n    |\n}"));
    EXPECT_EQ(blockGrammar.moves, (std::vector<std::pair<std::uint64_t, std::int64_t>>{{1, 1}, {2, 1}}));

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

TEST_F(TextViewTest, UndoAndRedoTellTheViewControllerAndRefreshTheVisibleText) {
    set(QStringLiteral("a|"));
    QTest::keyClick(view.get(), Qt::Key_B);
    ASSERT_EQ(view->string(), QStringLiteral("ab"));
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QStringLiteral("a"));
    EXPECT_EQ(controller.captures, 1);
    view->redo();
    EXPECT_EQ(view->string(), QStringLiteral("ab"));
    EXPECT_EQ(controller.captures, 2);
    EXPECT_EQ(controller.refreshTypes, (std::vector<int>{0, 0}));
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
