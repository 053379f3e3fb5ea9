// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVShellViewController.h"
#include "debug/views/KVShellTextView.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"

#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the shell's transcript through key events, editor commands and direct calls, with no
// program behind it: after a command is handed over, the test itself appends the answer and the
// next prompt. TestShell supplies the prompts and records the commands. ShellTest covers prompt
// lines, history and output folding in a plain window, while PlacedShellTest adds a completion
// source and waits for the Python grammar before it types. Positions in the expectations count
// from the start of the whole transcript, a line break being one character.
class TestShell : public KVShellViewController {
public:
    // The base is constructed before m_prompts is set, and a virtual call made during that time
    // would not reach the override below, so the prompts count only once construction is over.
    explicit TestShell(QStringList prompts)
        : KVShellViewController(QStringLiteral("KVTestShellView")), m_prompts(std::move(prompts)) {}
    QStringList prompts() const override { return m_prompts; }
    // The base handles the command first, so its own work is kept, and the copy is then recorded.
    // Unlike the history, this record keeps repeats and empty commands.
    void handleUserCommand(const QString& command) override {
        KVShellViewController::handleUserCommand(command);
        commands << command;
    }
    QStringList commands;

private:
    QStringList m_prompts;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { make({QStringLiteral("(Pdb)")}); }
    // Called again by tests that need other prompts. The old shell goes when the new one is
    // assigned, and only then its window. In the other order the window would delete the view, its
    // child, under a shell still using it.
    void make(const QStringList& prompts) {
        shell = std::make_unique<TestShell>(prompts);
        window = std::make_unique<QWidget>();
        shell->view()->setParent(window.get());
        window->resize(400, 300);
        window->show();
    }
    KVShellTextView* text() { return shell->shellTextView(); }
    QString transcript() { return text()->toPlainText(); }
    // Needed after append and before typing wherever a test relies on the caret standing in the
    // input, because these tests do not count on output moving it there.
    void caretToEnd() {
        QTextCursor cursor = text()->textCursor();
        cursor.movePosition(QTextCursor::End);
        text()->setTextCursor(cursor);
    }
    // Goes through the text view, so the result shows both what the shell refuses and what the
    // editor then does itself. Tests that call textViewDoCommandBySelector ask the shell alone,
    // and false there leaves the command to the editor.
    void command(const char* name) { text()->doCommandBySelector(QString::fromLatin1(name)); }

    // Counts beeps over the whole test, so a test compares with the count taken just before a
    // command. Declared first, it outlives the shell and the window.
    platform::ScopedRecordingPresenter presenter;
    // Declared before the shell so that it is destroyed after it: members go in reverse order, and
    // the window owns the view as its child.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TestShell> shell;
};

TEST_F(ShellTest, PromptMarksAreFoundAnywhereInTheLineTryingPromptsInOrder) {
    make({QStringLiteral(">>>"), QStringLiteral("...")});
    struct Case {
        const char* line;
        std::uint64_t location;
        std::uint64_t length;
    };
    const std::uint64_t none = std::uint64_t(platform::NotFound);
    // The range takes in the blank after the mark, so ">>> x" gives 0 and 4, and ">>>x" without
    // the blank gives no match. In "... >>> " both prompts occur, and the answer is 4 because
    // ">>>" is tried first, although "..." stands further left.
    const Case cases[] = {
        {">>> x", 0, 4}, {"... x", 0, 4},    {"out >>> y", 4, 4}, {">>>x", none, 0},
        {"", none, 0},   {"... >>> ", 4, 4}, {"plain", none, 0},
    };
    for (const Case& c : cases) {
        const platform::Range r = shell->rangeOfPromptInLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.location, c.location) << c.line;
        EXPECT_EQ(r.length, c.length) << c.line;
    }
}

TEST_F(ShellTest, EmptyTranscriptAllowsNoEditAndPassesUpAndDown) {
    // With no prompt in the transcript there is no line that accepts input, so the letters are
    // dropped and Return has nothing to hand over.
    QTest::keyClicks(text(), QStringLiteral("abc"));
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(transcript(), QString());
    EXPECT_TRUE(shell->commands.isEmpty());
    EXPECT_FALSE(shell->textViewDoCommandBySelector(text(), QStringLiteral("moveUp:")));
    EXPECT_FALSE(shell->textViewDoCommandBySelector(text(), QStringLiteral("moveDown:")));
}

TEST_F(ShellTest, ALineFeedKeyHandsTheInputOverAsReturnDoes) {
    // Ctrl+J and the Linefeed key (what `xdotool type` sends for a line end) as X delivers
    // them: a line feed for their text (the Linefeed key's code is 0x0a).
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_J, Qt::ControlModifier}, {0x0a, Qt::NoModifier}};
    QStringList sent;
    QString expected = QStringLiteral("(Pdb) ");
    // Each round needs a fresh prompt, since a line that was sent takes no more input. This one
    // serves the first round and the append at the end of the loop serves the next.
    shell->append(expected);
    for (const auto& k : keys) {
        caretToEnd();
        QTest::keyClicks(text(), QStringLiteral("p 1"));
        // Built by hand because the event has to carry a line feed as its text for both keys.
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QStringLiteral("\n"));
        QCoreApplication::sendEvent(text(), &press);
        sent << QStringLiteral("p 1");
        EXPECT_EQ(shell->commands, sent);
        expected += QStringLiteral("p 1");
        EXPECT_EQ(transcript(), expected) << "no line break typed";
        shell->append(QStringLiteral("\n(Pdb) "));
        expected += QStringLiteral("\n(Pdb) ");
    }
}

TEST_F(ShellTest, TypingHappensOnlyOnThePromptLineAndReturnHandsTheInputOver) {
    shell->append(QStringLiteral("output\n(Pdb) "));
    caretToEnd();
    QTest::keyClicks(text(), QStringLiteral("p x"));
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x"));
    // Receives only what follows the mark and its blank, here "p x" out of "(Pdb) p x".
    QString input;
    EXPECT_TRUE(shell->isOnPromptLine(&input));
    EXPECT_EQ(input, QStringLiteral("p x"));

    // Above the last line a key types at the end of the input, and Return there neither breaks
    // the line nor sends.
    text()->setSelectedRange({2, 0});
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x"));
    EXPECT_TRUE(shell->commands.isEmpty());
    QTest::keyClicks(text(), QStringLiteral("zz"));
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p xzz"));
    // The letters typed from above have taken the caret down to the input, so Backspace removes
    // them there and not in the output.
    QTest::keyClick(text(), Qt::Key_Backspace);
    QTest::keyClick(text(), Qt::Key_Backspace);
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x"));

    caretToEnd();
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(shell->commands, QStringList{QStringLiteral("p x")});
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x")) << "Return never inserts a line break";

    // The sent line takes nothing more until output arrives: neither typing nor Return.
    EXPECT_FALSE(shell->isOnPromptLine());
    QTest::keyClicks(text(), QStringLiteral("zz"));
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x"));
    EXPECT_EQ(shell->commands, QStringList{QStringLiteral("p x")});
    // The answer starts on a line of its own.
    shell->append(QStringLiteral("1\n(Pdb) "));
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x\n1\n(Pdb) "));
    caretToEnd();
    QTest::keyClicks(text(), QStringLiteral("n"));
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(shell->commands, (QStringList{QStringLiteral("p x"), QStringLiteral("n")}));
    // This answer brings its own line break, so none is added: one break follows "n", and the
    // carriage return is gone from the transcript.
    shell->append(QStringLiteral("\r\n(Pdb) "));
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x\n1\n(Pdb) n\n(Pdb) "));
    // Output that comes without a command before it runs on as it is.
    shell->append(QStringLiteral("more"));
    EXPECT_EQ(transcript(), QStringLiteral("output\n(Pdb) p x\n1\n(Pdb) n\n(Pdb) more"));
}

TEST_F(ShellTest, MarkInTheMiddleOfTheLastLineMakesAPromptLine) {
    // The mark begins at 5 and takes 6 characters, so the input starts at 11. isOnPromptLine
    // accepts text on both sides of the mark, whereas isAtPrompt does not accept this line.
    shell->append(QStringLiteral("said (Pdb) next"));
    caretToEnd();
    QString input;
    EXPECT_TRUE(shell->isOnPromptLine(&input));
    EXPECT_EQ(input, QStringLiteral("next"));
    EXPECT_FALSE(shell->isAtPrompt());
}

TEST_F(ShellTest, LeftMovesAtTheInputStartBeepAndChangeNothing) {
    shell->append(QStringLiteral("(Pdb) "));
    // The input is empty, so its start and the end of the text are both 6, the length of "(Pdb) ".
    // Even the move to the beginning of the document is held there, with exactly one beep for each
    // command.
    for (const char* name : {"moveLeft:", "moveWordLeft:", "moveToLeftEndOfLine:", "deleteBackward:",
                             "moveLeftAndModifySelection:", "moveToBeginningOfDocument:"}) {
        caretToEnd();
        const int before = presenter->beeps;
        command(name);
        EXPECT_EQ(presenter->beeps, before + 1) << name;
        EXPECT_EQ(transcript(), QStringLiteral("(Pdb) ")) << name;
        EXPECT_EQ(text()->selectedRange().location, 6u) << name;
    }
    QString prompt;
    EXPECT_TRUE(shell->isAtPrompt(&prompt));
    // The prompt is reported as it stands in prompts(), without the blank that follows it in the
    // transcript.
    EXPECT_EQ(prompt, QStringLiteral("(Pdb)"));
}

TEST_F(ShellTest, SelectionAtTheInputStartIsCollapsedOrDeletedButNeverGrownLeft) {
    shell->append(QStringLiteral("(Pdb) where"));
    // Selects "whe", positions 6 to 8, which begins right at the input start. A plain move left
    // may still drop the selection, because the caret ends at 6 and does not enter the mark.
    text()->setSelectedRange({6, 3});
    command("moveLeft:");
    EXPECT_EQ(text()->selectedRange().location, 6u);
    EXPECT_EQ(text()->selectedRange().length, 0u);

    text()->setSelectedRange({6, 3});
    const int before = presenter->beeps;
    command("moveLeftAndModifySelection:");
    EXPECT_EQ(presenter->beeps, before + 1);
    EXPECT_EQ(text()->selectedRange().length, 3u);

    // Backspace is refused at this position only when nothing is selected. Here it removes "whe"
    // and leaves "re".
    command("deleteBackward:");
    EXPECT_EQ(transcript(), QStringLiteral("(Pdb) re"));
}

TEST_F(ShellTest, ToBeginningMovesStopAtTheInputStart) {
    shell->append(QStringLiteral("first\n(Pdb) step"));
    // The line break is at 5 and the mark takes 6 to 11, so "step" begins at 12 and the text ends
    // at 16. The caret at 15 stands before the "p", yet the selection made runs from 12 to 16, not
    // just back from the caret.
    text()->setSelectedRange({15, 0});
    command("moveToLeftEndOfLineAndModifySelection:");
    EXPECT_EQ(text()->selectedRange().location, 12u);
    EXPECT_EQ(text()->selectedRange().length, 4u) << "from the input start to the end of the text";

    text()->setSelectedRange({14, 0});
    command("moveToBeginningOfLine:");
    EXPECT_EQ(text()->selectedRange().location, 12u);
    EXPECT_EQ(text()->selectedRange().length, 0u);

    // Off the prompt line the editor moves as usual.
    text()->setSelectedRange({3, 0});
    command("moveLeft:");
    EXPECT_EQ(text()->selectedRange().location, 2u);
}

TEST_F(ShellTest, HistoryStoresEachNewCommandOnceAndWalksBackAndForth) {
    shell->append(QStringLiteral("(Pdb) "));
    // Sends one command and answers it with a new prompt. Without that answer the sent line would
    // refuse the next command.
    const auto type = [this](const QString& line) {
        caretToEnd();
        QTest::keyClicks(text(), line);
        QTest::keyClick(text(), Qt::Key_Return);
        shell->append(QStringLiteral("\n(Pdb) "));
    };
    type(QStringLiteral("a"));
    type(QStringLiteral("b"));
    type(QStringLiteral("b"));
    type(QString());
    EXPECT_EQ(shell->commands, (QStringList{"a", "b", "b", ""}));
    // Four commands were sent, but the second "b" adds no entry and the empty command appears just
    // once, at the front. Walking up still ends at "a" with a beep and does not reach that empty
    // entry.
    EXPECT_EQ(shell->history().list(), (QStringList{"", "a", "b"}));

    const auto input = [this] {
        QString in;
        shell->isOnPromptLine(&in);
        return in;
    };
    caretToEnd();
    command("moveUp:");
    EXPECT_EQ(input(), QStringLiteral("b"));
    command("moveUp:");
    EXPECT_EQ(input(), QStringLiteral("a"));
    int before = presenter->beeps;
    command("moveUp:");
    EXPECT_EQ(presenter->beeps, before + 1) << "the oldest entry";
    EXPECT_EQ(input(), QStringLiteral("a"));
    command("moveDown:");
    EXPECT_EQ(input(), QStringLiteral("b"));
    command("moveDown:");
    // One step past the newest entry empties the input, and only a further Down is refused.
    EXPECT_EQ(input(), QString());
    before = presenter->beeps;
    command("moveDown:");
    EXPECT_EQ(presenter->beeps, before + 1) << "Down with an empty input";

    // From the fresh state Up shows the newest and Down shows it again.
    shell->clearHistoryIndex();
    command("moveUp:");
    EXPECT_EQ(input(), QStringLiteral("b"));
    command("moveDown:");
    EXPECT_EQ(input(), QStringLiteral("b"));
}

TEST_F(ShellTest, AppendFoldsLeadingLineBreaks) {
    struct Case {
        const char* existing;
        const char* appended;
        const char* expected;
    };
    // A run of leading line breaks counts as one, and as none when the transcript already ends
    // with a break: three before "x" leave one in an empty transcript and add nothing after
    // "out\n". Breaks inside the appended text stay, with "\r\n" turned into "\n".
    const Case cases[] = {
        {"", "\r\n\r\n\r\nx", "\nx"},
        {"out\n", "\r\n\r\n\r\nx", "out\nx"},
        {"out", "\r\n\r\nx", "out\nx"},
        {"out\n", "\nmore", "out\nmore"},
        {"out", "\r\nline\r\nnext", "out\nline\nnext"},
    };
    for (const Case& c : cases) {
        // Set directly in the document, so that the text a case starts from is not itself folded
        // by append.
        shell->shellTextView()->document()->setPlainText(QString::fromLatin1(c.existing));
        shell->append(QString::fromLatin1(c.appended));
        EXPECT_EQ(transcript(), QString::fromLatin1(c.expected)) << c.appended;
    }
}

TEST_F(ShellTest, OutputAndEarlierTypingCannotBeUndone) {
    shell->append(QStringLiteral("(Pdb) "));
    caretToEnd();
    QTest::keyClicks(text(), QStringLiteral("ab"));
    shell->append(QStringLiteral("\nout"));
    // The append has left nothing to undo: the output stays, and so does the "ab" typed before it.
    text()->undo();
    EXPECT_EQ(transcript(), QStringLiteral("(Pdb) ab\nout"));
}

TEST_F(ShellTest, ClearAndPromptRemoval) {
    shell->append(QStringLiteral("old output"));
    shell->clear();
    // Clearing puts the first prompt back at once, so there is a line to type on.
    EXPECT_EQ(transcript(), QStringLiteral("(Pdb) "));
    caretToEnd();
    QTest::keyClicks(text(), QStringLiteral("typed"));
    shell->clearPrompt();
    EXPECT_EQ(transcript(), QStringLiteral("(Pdb) "));
    shell->append(QStringLiteral("\n(Pdb) "));
    caretToEnd();
    // The second prompt goes together with the line break before it, which leaves the first prompt
    // as the last line.
    shell->removePrompt();
    EXPECT_EQ(transcript(), QStringLiteral("(Pdb) "));
}

TEST_F(ShellTest, DownNearTheEndAndRightBeforeTheLineEndJumpToTheEnd) {
    // The lines begin at 0, 4, 8 and 14, and the text ends at 20. Down from "one" is left to the
    // editor, but from "three" at 9 the shell takes it and puts the caret at 20, after the mark,
    // and not at the same column in the prompt line.
    shell->append(QStringLiteral("one\ntwo\nthree\n(Pdb) "));
    text()->setSelectedRange({0, 0});
    EXPECT_FALSE(shell->textViewDoCommandBySelector(text(), QStringLiteral("moveDown:")));
    text()->setSelectedRange({9, 0}); // on "three", the line above the last
    EXPECT_TRUE(shell->textViewDoCommandBySelector(text(), QStringLiteral("moveDown:")));
    EXPECT_EQ(text()->selectedRange().location, std::uint64_t(transcript().size()));

    text()->setSelectedRange({2, 0}); // two before the end of "one\n", line end included
    EXPECT_TRUE(shell->textViewDoCommandBySelector(text(), QStringLiteral("moveRight:")));
    EXPECT_EQ(text()->selectedRange().location, std::uint64_t(transcript().size()));
    text()->setSelectedRange({0, 0});
    EXPECT_FALSE(shell->textViewDoCommandBySelector(text(), QStringLiteral("moveRight:")));
}

// A window that answers completions too: the shell is given it as its list's data source, as the
// project window gives its shells the completion provider.
class CompletingWindow : public QWidget, public LXTextViewListDataSource {
public:
    // Records every prefix asked for. The last one decides which candidate is offered, and an
    // empty list shows that no completion was asked for.
    bool textViewCompletedString(LXTextView*, const QString& prefix) override {
        prefixes << prefix;
        return true;
    }
    std::uint64_t numberOfItemsInTextView(LXTextView*) override { return 1; }
    // Needs an earlier textViewCompletedString call, since last() requires a list with entries. A
    // prefix beginning with "f" gets a snippet with two places to fill in, and other prefixes get
    // the plain word "print".
    std::optional<LXTrigger> textViewObjectAtIndex(LXTextView*, std::uint64_t) override {
        return LXTrigger::triggerWithTemplate(prefixes.last().startsWith(u'f')
                                                  ? QStringLiteral("func(${first}, ${second})")
                                                  : QStringLiteral("print"));
    }
    QStringList prefixes;
};

class PlacedShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& settings = platform::SettingsStore::instance();
        // The settings store is shared by the whole process, so these values last beyond the test
        // until TearDown replaces them. With both delays at zero the list need not be waited for
        // any longer than the event loop takes.
        settings.setValue(QStringLiteral("LXAutocompletionEnabled"), true);
        settings.setValue(QStringLiteral("LXAutocompletionDelay"), 0.0);
        settings.setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 0.0);
        shell = std::make_unique<TestShell>(QStringList{QStringLiteral(">>>"), QStringLiteral("...")});
        shell->setCompletionPartners(&window, nullptr);
        shell->view()->setParent(&window);
        window.resize(400, 300);
        window.show();
        // The first placement in a window gives the editor its grammar.
        QTRY_COMPARE_WITH_TIMEOUT(shell->grammarName(), QStringLiteral("py"), 10000);
        // Appended only once the grammar is there, so the prompt line and all that follows are
        // handled as Python from the start.
        shell->append(QStringLiteral(">>> "));
        caretToEnd();
        text()->setFocus();
    }
    // The shell goes first, while the window that holds its view and answers its completions still
    // exists. An empty QVariant then replaces each setting, so that later tests do not run with
    // this fixture's values.
    void TearDown() override {
        shell.reset();
        auto& settings = platform::SettingsStore::instance();
        for (const char* key :
             {"LXAutocompletionEnabled", "LXAutocompletionDelay", "LXCanAcceptCompletionDelay"})
            settings.setValue(QString::fromLatin1(key), QVariant());
    }
    KVShellTextView* text() { return shell->shellTextView(); }
    // Shows the caret as a bar in the text, so ">>> len(|)" means the caret is between the
    // brackets. With a selection the bar marks its start.
    QString state() {
        QString t = text()->toPlainText();
        return t.insert(qsizetype(text()->selectedRange().location), u'|');
    }
    void caretToEnd() {
        QTextCursor cursor = text()->textCursor();
        cursor.movePosition(QTextCursor::End);
        text()->setTextCursor(cursor);
    }
    // Work handled in one pass may post more, so a few passes are made before a test concludes
    // that something has or has not happened.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    platform::ScopedRecordingPresenter presenter;
    CompletingWindow window;
    std::unique_ptr<TestShell> shell;
};

TEST_F(PlacedShellTest, ThePromptLinePairsAndStepsOverBracketsAndQuotesAsTheEditorDoes) {
    QTest::keyClicks(text(), QStringLiteral("len("));
    EXPECT_EQ(state(), QStringLiteral(">>> len(|)"));
    QTest::keyClicks(text(), QStringLiteral("'ab"));
    EXPECT_EQ(state(), QStringLiteral(">>> len('ab|')"));
    QTest::keyClicks(text(), QStringLiteral("')"));
    EXPECT_EQ(state(), QStringLiteral(">>> len('ab')|")) << "the typed closers are stepped over";
    // The typed command is styled as it is typed.
    const QTextBlock last = text()->document()->lastBlock();
    // A block's length counts its line separator, so the last character is at length minus 2. For
    // ">>> len('ab')" that is 14 - 2 = 12, the closing bracket.
    const int column = last.length() - 2;
    bool styled = false;
    for (const QTextLayout::FormatRange& range : last.layout()->formats())
        styled |= range.start <= column && column < range.start + range.length;
    EXPECT_TRUE(styled);
    QTest::keyClick(text(), Qt::Key_Escape); // no completion list in the way
    settle();
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(shell->commands, QStringList{QStringLiteral("len('ab')")});
}

TEST_F(PlacedShellTest, OutputIsStyledFromTheLineItStartsOnAndEarlierLinesKeepTheirStyles) {
    const auto styledAt = [this](int blockNumber, int column) {
        const QTextBlock block = text()->document()->findBlockByNumber(blockNumber);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.start <= column && column < range.start + range.length)
                return true;
        }
        return false;
    };
    shell->append(QStringLiteral("\nprint('a')\n"));
    ASSERT_EQ(text()->document()->findBlockByNumber(1).text(), QStringLiteral("print('a')"));
    // Column 6 holds the opening quote, so column 7 is the "a".
    ASSERT_TRUE(styledAt(1, 7)); // inside the string
    // Kept as a copy to compare with after the later output. Restyling that reached back to this
    // line and changed its ranges would show as a difference.
    const QList<QTextLayout::FormatRange> before =
        text()->document()->findBlockByNumber(1).layout()->formats();

    // A piece that goes on with the last line restyles that line as a whole.
    shell->append(QStringLiteral("x = 1; "));
    shell->append(QStringLiteral("def f(): pass\n"));
    ASSERT_EQ(text()->document()->findBlockByNumber(2).text(), QStringLiteral("x = 1; def f(): pass"));
    EXPECT_TRUE(styledAt(2, 8)); // the keyword that came in the second piece
    EXPECT_TRUE(styledAt(2, 4)); // the number that came in the first
    EXPECT_EQ(text()->document()->findBlockByNumber(1).layout()->formats(), before);
}

TEST_F(PlacedShellTest, TheCompletionListTakesReturnFirstAndOutputNeverOpensIt) {
    QTest::keyClicks(text(), QStringLiteral("pr"));
    // Both conditions are awaited, as accepting has a delay setting of its own. A Return pressed
    // before the list can accept would not test the acceptance.
    QTRY_VERIFY_WITH_TIMEOUT(text()->isListShown() && text()->canAcceptCompletion(), 10000);
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(state(), QStringLiteral(">>> print|"));
    EXPECT_TRUE(shell->commands.isEmpty()) << "the Return accepted the candidate";
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(shell->commands, QStringList{QStringLiteral("print")});

    // Emptied so that a prefix recorded from here on can only come from the output, which ends in
    // the same "pr" that opened the list when it was typed.
    window.prefixes.clear();
    shell->append(QStringLiteral("\n>>> pr"));
    caretToEnd();
    // Gives a list that was wrongly scheduled, with no delay set, the chance to open before its
    // absence is checked.
    settle();
    EXPECT_FALSE(text()->isListShown());
    EXPECT_TRUE(window.prefixes.isEmpty()) << "output is not typing";
}

TEST_F(PlacedShellTest, TabStepsThroughTheSnippetOfAnAcceptedCompletion) {
    QTest::keyClicks(text(), QStringLiteral("fu"));
    QTRY_VERIFY_WITH_TIMEOUT(text()->isListShown() && text()->canAcceptCompletion(), 10000);
    QTest::keyClick(text(), Qt::Key_Return);
    // Accepting inserts "func(first, second)" and selects the first place, so the digits typed
    // next replace "first".
    ASSERT_EQ(text()->textCursor().selectedText(), QStringLiteral("first"));
    QTest::keyClicks(text(), QStringLiteral("12345"));
    // Closes a list the typing may have opened. The snippet itself stays active, as the Tab that
    // follows shows.
    QTest::keyClick(text(), Qt::Key_Escape);
    settle();
    QTest::keyClick(text(), Qt::Key_Tab);
    EXPECT_EQ(text()->textCursor().selectedText(), QStringLiteral("second"));
    QTest::keyClick(text(), Qt::Key_Tab);
    // The second place was not typed over, so it keeps its name as text. The last Tab leaves the
    // snippet with the caret after the bracket, and no snippet remains on the stack.
    EXPECT_EQ(state(), QStringLiteral(">>> func(12345, second)|"));
    EXPECT_TRUE(text()->triggerStack().isEmpty());
    EXPECT_TRUE(shell->commands.isEmpty());
}

} // namespace

TEST_F(ShellTest, ThePromptMarkCannotBeEditedAndTypingGoesAfterIt) {
    make({QStringLiteral(">>>"), QStringLiteral("...")});
    shell->append(QStringLiteral("Python\n>>> "));
    text()->setFocus();
    // The caret inside the mark: typing, Backspace and Return still work after the whole mark.
    for (const int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        QTextCursor cursor = text()->textCursor();
        // The transcript ends with the four characters of ">>> ", so size minus 4 is the start of
        // the mark, and 1, 2 and 3 put the caret after its first, second and third character.
        cursor.setPosition(int(transcript().size()) - 4 + at);
        text()->setTextCursor(cursor);
        QTest::keyClicks(text(), QStringLiteral("xy"));
        EXPECT_TRUE(transcript().endsWith(QStringLiteral("\n>>> xy"))) << qPrintable(transcript());
        QTest::keyClick(text(), Qt::Key_Backspace);
        QTest::keyClick(text(), Qt::Key_Backspace);
        // The first two Backspaces remove "xy", and this one finds no input left. The bare mark it
        // must leave is also what the next round starts from.
        QTest::keyClick(text(), Qt::Key_Backspace); // at the mark: refused
        EXPECT_TRUE(transcript().endsWith(QStringLiteral("\n>>> "))) << qPrintable(transcript());
    }
    QTest::keyClicks(text(), QStringLiteral("1+1"));
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(shell->commands, QStringList{QStringLiteral("1+1")});
}

TEST(ShellRows, ALongLineIsCutIntoRowsThatKeepAPromptWhole) {
    struct Case {
        const char* name;
        QString text;
        // The number of characters already on the row that the text continues, so 6 leaves room
        // for 4 more in a row of 10.
        qsizetype rowLength;
        QStringList rows; // the result split at its line breaks
        // Has one entry for each line break in the result: true for a break put in by the
        // wrapping, false for one the text had.
        std::vector<bool> breaks;
    };
    const auto x = [](qsizetype n) { return QString(n, QLatin1Char('x')); };
    const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80"); // one character, two code units
    // With 21 characters, rows of 10, 10 and 1 would leave too little on the last, so the middle
    // one is cut to 7 and the last gets 4. With 8 characters after a row of 6, only 4 would fit,
    // so the text moves whole to a new row. In the last case a cut at 10 would fall between the
    // two halves of the pair, so the row ends at 9.
    const Case cases[] = {
        {"fits", x(10), 0, {x(10)}, {}},
        {"the text's own line ends stay", x(3) + "\n" + x(4), 5, {x(3), x(4)}, {false}},
        {"a long line fills rows of the width", x(25), 0, {x(10), x(10), x(5)}, {true, true}},
        {"the row it continues fills first", x(18), 6, {x(4), x(10), x(4)}, {true, true}},
        {"short text that does not fit starts a row", x(8), 6, {QString(), x(8)}, {true}},
        {"the last row keeps a prompt's worth", x(21), 0, {x(10), x(7), x(4)}, {true, true}},
        {"also after the row it continues", x(15), 6, {x(4), x(7), x(4)}, {true, true}},
        {"never inside a surrogate pair", x(9) + pair + x(5), 0, {x(9), pair + x(5)}, {true}},
    };
    for (const Case& c : cases) {
        std::vector<bool> breaks;
        // Rows of 10, at least 4 on the last.
        const QString rows = KVShellViewController::wrappedRows(c.text, c.rowLength, 10, &breaks, 4);
        EXPECT_EQ(rows.split(QLatin1Char('\n')), c.rows) << c.name;
        EXPECT_EQ(breaks, c.breaks) << c.name;
    }
}

TEST_F(ShellTest, OutputInRowsKeepsItsPromptLineAndReadsAsOneLine) {
    const QString output(2500, QLatin1Char('x'));
    shell->append(output + QStringLiteral("(Pdb) "));
    QTextBlock last = text()->document()->lastBlock();
    // The 2506 characters contain no line break, so three blocks mean that two were put in, and
    // the check below shows that neither of them splits the prompt.
    EXPECT_EQ(text()->document()->blockCount(), 3);
    EXPECT_TRUE(last.text().endsWith(QStringLiteral("(Pdb) ")));
    // The block's length less its separator is the number of characters in the row.
    EXPECT_LE(last.previous().length() - 1, KVShellViewController::longestRow);
    // The prompt line takes typing, and the transcript's end reads as the one line it is.
    caretToEnd();
    QTest::keyClicks(text(), QStringLiteral("n"));
    QString input;
    EXPECT_TRUE(shell->isOnPromptLine(&input));
    EXPECT_EQ(input, QStringLiteral("n"));
    // The 10000 asked for exceeds the 2507 characters there are, so the whole text comes back,
    // with the breaks put in for the rows left out.
    EXPECT_EQ(shell->transcriptTail(10000), output + QStringLiteral("(Pdb) n"));
}
