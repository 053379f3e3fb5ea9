// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/completion/LXCompletionTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/notifications/KVNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "platform/UndoManager.h"
#include "tests/editor/viewcontroller/TemplateSource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

// Snippets as a source tab meets them: completions accepted in a real editor, whose style layer
// flags the pending placeholders the text view steps through.

namespace {

// Accepts completions in a shown editor with simulated keys and checks text, selection, trigger
// stack and style flags as the placeholders are stepped through. SetUp builds a chain in which
// each link needs the one before: a stylesheet in a temporary directory, a theme manager on that
// directory, a controller using the manager, and the snippet source its text view asks. Tests go
// through complete() to insert a snippet and compare state() with a marked string. Settings live
// in a process-wide store, so TearDown writes over the values set here.
class LXSnippetPlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& settings = platform::SettingsStore::instance();
        settings.setValue(QStringLiteral("LXAutocompletionEnabled"), true);
        // With both delays at zero the list needs no timed wait, though it may still open on a
        // later event turn, which is why complete() polls.
        settings.setValue(QStringLiteral("LXAutocompletionDelay"), 0.0);
        settings.setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 0.0);
        settings.setValue(QStringLiteral("LXTabWidth"), 4);
        settings.setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
        ASSERT_TRUE(themes.isValid());
        QFile css(QDir(themes.path()).filePath(QStringLiteral("Default.css")));
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        // The tests compare against these colours: the selection colour must come back once a
        // snippet ends, and red identifies a keyword.
        css.write(".default { color: #000000; background-color: #ffffff; font: 11px monospace; }\n"
                  ".selection { background-color: #b4d5fe; }\nkeyword { color: #ff0000; }\n");
        // Closing flushes the buffered bytes, so the stylesheet is whole on disk before the
        // manager is pointed at its directory.
        css.close();
        manager = std::make_unique<KVThemeManager>(themes.path());
        manager->setSelectedTheme(manager->themeNamed(QStringLiteral("Default")));
        controller = LXViewController::initWithDefaultNib();
        controller->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
        controller->view()->resize(500, 300);
        controller->view()->show();
        view().setListDataSource(&source);
        view().setFocus();
    }
    void TearDown() override {
        // The controller has to go first: it was given raw pointers to the manager and to source,
        // and source, declared after it, would otherwise be destroyed before it.
        controller.reset();
        auto& settings = platform::SettingsStore::instance();
        for (const char* key : {"LXAutocompletionEnabled", "LXAutocompletionDelay",
                                "LXCanAcceptCompletionDelay", "LXTabWidth", "LXConvertTabsToSpaces"})
            settings.setValue(QString::fromLatin1(key), QVariant());
    }

    // The cast is unchecked, so it holds only while the controller creates an LXCompletionTextView
    // as its text view.
    LXCompletionTextView& view() { return static_cast<LXCompletionTextView&>(*controller->textView()); }

    // Types `prefix`, waits for the list and accepts its first candidate with Return.
    void complete(const QString& prefix) {
        QTest::keyClicks(&view(), prefix);
        // Both conditions matter: a list can be shown before it accepts, and a Return sent too
        // early would not insert the candidate.
        QTRY_VERIFY_WITH_TIMEOUT(view().isListShown() && view().canAcceptCompletion(), 10000);
        QTest::keyClick(&view(), Qt::Key_Return);
        ASSERT_FALSE(view().isListShown());
    }

    // The text with "|" at the caret or the selection between "«" and "»".
    QString state() {
        QString text = view().string();
        const platform::Range r = view().selectedRange();
        if (r.length == 0)
            return text.insert(qsizetype(r.location), u'|');
        // The closing mark goes in first, because an insertion at the lower offset would shift the
        // higher one. For {5, 5} in "func(first, second)", "»" lands at 10 and then "«" at 5.
        text.insert(qsizetype(r.location + r.length), u'»');
        return text.insert(qsizetype(r.location), u'«');
    }

    // Runs several event turns, since handling one event can post work for the next. It does not
    // wait for timers that are not yet due.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir themes;
    std::unique_ptr<KVThemeManager> manager;
    std::unique_ptr<LXViewController> controller;
    // Typing "fu" or "in" selects one of these. The text inside "${ }" is what gets inserted and
    // selected, so the first becomes "func(first, second)".
    TemplateSource source{{QStringLiteral("func(${first}, ${second})"), QStringLiteral("inner(${x})")}};
};

} // namespace

TEST_F(LXSnippetPlaceholderTest, TabStepsThroughPlaceholdersFoundByTheirFlagWhateverWasTyped) {
    complete(QStringLiteral("fu"));
    EXPECT_EQ(state(), QStringLiteral("func(«first», second)"));
    // The pending placeholder is flagged by the style layer, the selected one no longer.
    EXPECT_EQ(controller->placeholderFlagRanges(), (QList<platform::Range>{{12, 6}}));
    // The selected placeholder shows as its capsule: the selection itself is clear meanwhile.
    const QColor highlight = QColor(0xb4d5fe);
    EXPECT_EQ(view().palette().color(QPalette::Highlight).alpha(), 0);
    // Pending placeholders are drawn as filled capsules behind their text; other text is not.
    const QImage image = view().viewport()->grab().toImage();
    // Gives the share of pixels darker than grey 160 in the first rectangle of a range. The glyphs
    // of plain text cover less than half of it, a filled capsule more. A range without a rectangle
    // yields -1, which no real share can be.
    const auto darkShare = [&](platform::Range range) {
        const QList<QRectF> rects = view().rectsForRange(range);
        if (rects.isEmpty())
            return -1.0;
        // Clipping to the image keeps the pixel() reads below within its bounds.
        const QRect r = rects.first().toAlignedRect().intersected(image.rect());
        int dark = 0;
        // QRect::right() and bottom() are the last pixel inside the rectangle, hence the inclusive
        // bounds.
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                dark += qGray(image.pixel(x, y)) < 160;
        return double(dark) / double(r.width() * r.height());
    };
    EXPECT_GT(darkShare({12, 6}), 0.5) << "the capsule of \"second\"";
    EXPECT_LT(darkShare({0, 4}), 0.5) << "\"func\" is plain text";

    // Nineteen characters replace five, so "second" moves from offset 12 to 26. The next Tab must
    // follow the flag there, not an offset remembered from the acceptance.
    QTest::keyClicks(&view(), QStringLiteral("a_much_longer_value"));
    QTest::keyClick(&view(), Qt::Key_Escape); // no list for what was typed
    settle();
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("func(a_much_longer_value, «second»)"));
    EXPECT_TRUE(view().isSelectionFromTrigger());
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("func(a_much_longer_value, second)|"));
    EXPECT_TRUE(view().triggerStack().isEmpty());
    EXPECT_EQ(view().palette().color(QPalette::Highlight), highlight);
    // With the trigger stack empty, Tab indents again. It adds a full four spaces at column 33,
    // not just the three up to the next multiple of four.
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("func(a_much_longer_value, second)    |"));
}

TEST_F(LXSnippetPlaceholderTest, ReturnRunsToTheEndAndLostPlaceholdersDropTheSnippet) {
    complete(QStringLiteral("fu"));
    // Return keeps the placeholder names as text and passes over "second", where Tab would have
    // stopped.
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_EQ(state(), QStringLiteral("func(first, second)|"));
    EXPECT_TRUE(view().triggerStack().isEmpty());

    controller->setSourceString(QString(), 4);
    complete(QStringLiteral("fu"));
    // Everything after the first placeholder goes: no flagged text follows any more.
    QTextCursor cursor = view().textCursor();
    // Offset 10 is the end of "first", so ", second)" is deleted along with the only pending flag,
    // while the trigger stays on the stack.
    cursor.setPosition(10);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    view().setSelectedRange({5, 5});
    settle();
    // Finding no flagged text, Tab drops the snippet and acts as a plain Tab, replacing the
    // selected "first" with four spaces.
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_TRUE(view().triggerStack().isEmpty());
    EXPECT_EQ(state(), QStringLiteral("func(    |"));
}

TEST_F(LXSnippetPlaceholderTest, ASnippetAcceptedInsideAPlaceholderHandsBackToTheOuterOne) {
    complete(QStringLiteral("fu"));
    // The typed "in" replaces the selected "first", and accepting the candidate pushes a second
    // trigger above the outer one.
    complete(QStringLiteral("in"));
    EXPECT_EQ(state(), QStringLiteral("func(inner(«x»), second)"));
    ASSERT_EQ(view().triggerStack().size(), 2);
    QTest::keyClicks(&view(), QStringLiteral("42"));
    QTest::keyClick(&view(), Qt::Key_Escape);
    settle();
    // This Tab only finishes the inner snippet: the caret stops after its closing bracket and one
    // trigger is popped. The next Tab steps the outer snippet on to "second".
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("func(inner(42)|, second)"));
    ASSERT_EQ(view().triggerStack().size(), 1);
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("func(inner(42), «second»)"));
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("func(inner(42), second)|"));
}

TEST_F(LXSnippetPlaceholderTest, AnAcceptanceIsOneUndoStepWithItsSnippetAndUndoClosesTheList) {
    // The project document's undo manager drives the text through its proxy, as in a window.
    platform::UndoManager undo;
    undo.joinTextDocument(&view(), view().document());
    QTest::keyClicks(&view(), QStringLiteral("x = "));
    settle();
    complete(QStringLiteral("fu"));
    settle();
    ASSERT_EQ(view().triggerStack().size(), 1);

    // One undo must take back the whole insertion but leave the typed "fu", and the trigger must
    // go with the text it belonged to.
    undo.undo();
    EXPECT_EQ(view().string(), QStringLiteral("x = fu"));
    EXPECT_TRUE(view().triggerStack().isEmpty());
    EXPECT_FALSE(controller->suppressHighlighting()) << "highlighting goes on once the snippet is gone";
    EXPECT_TRUE(controller->placeholderFlagRanges().isEmpty());
    // A list opened by the undo might appear only on a later turn, so the events run before the
    // check.
    settle();
    EXPECT_FALSE(view().isListShown()) << "an undo never opens the list";

    undo.redo();
    EXPECT_EQ(view().string(), QStringLiteral("x = func(first, second)"));
    // Redo restores the trigger as well as the text, so the placeholders can be stepped through
    // again.
    EXPECT_EQ(view().triggerStack().size(), 1);
    settle();
    EXPECT_FALSE(view().isListShown());

    // A shown list closes on undo.
    undo.undo();
    settle();
    // The text is "x = fu" again, and 6 is its end. The list has to be requested explicitly,
    // because undo does not open it.
    view().setSelectedRange({6, 0});
    view().autocomplete();
    settle();
    ASSERT_TRUE(view().isListShown());
    view().undo();
    // There is no settle() before this check: the list must close within the undo call itself.
    EXPECT_FALSE(view().isListShown());
}

// Another theme chosen while a snippet's placeholders are pending: the text takes the new
// theme's colours at once, and the placeholder still pending keeps its flag.
TEST_F(LXSnippetPlaceholderTest, AnotherThemeRecoloursTheTextWhileASnippetIsPending) {
    // The manager already exists when this file is written, so the colour checks below also need
    // themeNamed() to find a theme added later.
    QFile css(QDir(themes.path()).filePath(QStringLiteral("Night.css")));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write(".default { color: #00aa00; background-color: #101010; font: 11px monospace; }\n"
              ".selection { background-color: #334455; }\nkeyword { color: #0000ff; }\n");
    css.close();
    view().setSelectedRange({0, 0});
    QTest::keyClicks(&view(), QStringLiteral("if x: "));
    complete(QStringLiteral("fu"));
    QTest::keyClicks(&view(), QStringLiteral("a"));
    ASSERT_EQ(state(), QStringLiteral("if x: func(a|, second)"));
    // "second" is still pending here, at offset 14 after "if x: func(a, ".
    const QList<platform::Range> pending = controller->placeholderFlagRanges();
    ASSERT_FALSE(pending.isEmpty());
    // Reads the colour from the block layout's format ranges, whose starts count from the block
    // and not the document. Where ranges overlap the last one wins, and an uncovered offset gives
    // an invalid colour.
    const auto foregroundAt = [this](int offset) {
        const QTextBlock block = view().document()->findBlock(offset);
        QColor colour;
        for (const auto& range : block.layout()->formats())
            if (offset - block.position() >= range.start &&
                offset - block.position() < range.start + range.length)
                colour = range.format.foreground().color();
        return colour;
    };
    ASSERT_EQ(foregroundAt(0), QColor(0xff, 0, 0));

    manager->setSelectedTheme(manager->themeNamed(QStringLiteral("Night")));
    // The theme is selected before the notification is posted, so that observers restyle with the
    // new one.
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    settle();
    EXPECT_EQ(foregroundAt(0), QColor(0, 0, 0xff)) << "the keyword";
    EXPECT_EQ(foregroundAt(6), QColor(0, 0xaa, 0)) << "the name";
    EXPECT_EQ(controller->placeholderFlagRanges(), pending);
    EXPECT_EQ(state(), QStringLiteral("if x: func(a|, second)"));
}

// A placeholder that is only a separator (", " for the parameters after self) stands for the
// parameters the user may add: typed into, the separator stays before what is typed.
TEST_F(LXSnippetPlaceholderTest, TypingIntoASeparatorPlaceholderKeepsTheSeparator) {
    // The second placeholder's whole text is the comma and space, so that is what Tab selects
    // after "self".
    source.snippets = {QStringLiteral("def ${method}(self${, }):")};
    complete(QStringLiteral("de"));
    ASSERT_EQ(state(), QStringLiteral("def «method»(self, ):"));
    QTest::keyClicks(&view(), QStringLiteral("run"));
    view().closeList();
    QTest::keyClick(&view(), Qt::Key_Tab);
    ASSERT_EQ(state(), QStringLiteral("def run(self«, »):"));
    // Plain typing over a selection would give "selfx". Here the separator is kept and the "x"
    // follows it.
    QTest::keyClicks(&view(), QStringLiteral("x"));
    EXPECT_EQ(state(), QStringLiteral("def run(self, x|):"));
    view().closeList();
    // No placeholder is left, so Tab moves past "):" to the snippet's end and empties the stack.
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(state(), QStringLiteral("def run(self, x):|"));
    EXPECT_TRUE(view().triggerStack().isEmpty());
}
