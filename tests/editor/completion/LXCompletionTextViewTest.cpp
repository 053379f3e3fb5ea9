// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/completion/LXCompletionTextView.h"
#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Offers the words that start with the typed prefix; `answers` false offers nothing.
class WordSource : public LXTextViewListDataSource {
public:
    bool textViewCompletedString(LXTextView*, const QString& prefix) override {
        prefixes.append(prefix);
        matches.clear();
        for (const QString& word : words)
            if (word.startsWith(prefix))
                matches.append(LXTrigger::triggerWithTemplate(word));
        return answers;
    }
    std::uint64_t numberOfItemsInTextView(LXTextView*) override { return std::uint64_t(matches.size()); }
    std::optional<LXTrigger> textViewObjectAtIndex(LXTextView*, std::uint64_t index) override {
        if (index >= std::uint64_t(matches.size()))
            return std::nullopt;
        return matches.at(qsizetype(index));
    }

    // With `later`, a prefix is answered "later" until deliver() makes its answer ready.
    LXCompletionAnswer textViewAnswerForPrefix(LXTextView* view, const QString& prefix) override {
        if (later && prefix != delivered) {
            asked.append(prefix);
            return LXCompletionAnswer::Later;
        }
        return LXTextViewListDataSource::textViewAnswerForPrefix(view, prefix);
    }
    // The answer to the last prefix asked is in.
    void deliver(LXCompletionTextView& view) {
        delivered = asked.last();
        view.completionCandidatesArrived();
    }

    QStringList words{QStringLiteral("print"), QStringLiteral("printf(${format})"),
                      QStringLiteral("private")};
    QList<LXTrigger> matches;
    QStringList prefixes;
    bool answers = true;
    bool later = false;
    QStringList asked;
    QString delivered;
};

class Dismissals : public LXTextViewListDelegate {
public:
    void textViewWillDismissPopUp(LXTextView*) override { ++count; }
    int count = 0;
};

class LXCompletionTextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& settings = platform::SettingsStore::instance();
        settings.setValue(QStringLiteral("LXAutocompletionEnabled"), true);
        settings.setValue(QStringLiteral("LXAutocompletionDelay"), 0.0);
        settings.setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 0.0);
        settings.setValue(QStringLiteral("LXTabWidth"), 4);
        settings.setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
        auto tokenizer = std::make_shared<GMTokenizer>();
        LXPythonTokenizerSetUp::apply(*tokenizer);
        tokenizer->whitespaceState()->setReportsWhitespaceTokens(true);
        view.setTokenizer(tokenizer);
        view.setListDataSource(&source);
        view.setListDelegate(&dismissals);
        view.resize(400, 300);
        view.show();
        view.setFocus();
    }

    // Types `text` and lets the pause pass; answers whether the list then shows.
    bool typeAndWait(const QString& text) {
        QTest::keyClicks(&view, text);
        // A bound that only catches a hang.
        QDeadlineTimer deadline(10000);
        while (view.autocompletionTimer().isActive() && !deadline.hasExpired())
            QTest::qWait(1);
        QCoreApplication::processEvents(); // the deferred resize
        QCoreApplication::processEvents();
        return view.isListShown();
    }
    void waitUntilAcceptable() { QTRY_VERIFY_WITH_TIMEOUT(view.canAcceptCompletion(), 10000); }

    WordSource source;
    Dismissals dismissals;
    LXCompletionTextView view;
};

} // namespace

TEST_F(LXCompletionTextViewTest, TwoTypedCharactersOpenTheListOfCandidates) {
    EXPECT_FALSE(typeAndWait(QStringLiteral("p")));
    EXPECT_TRUE(source.prefixes.isEmpty());
    EXPECT_TRUE(typeAndWait(QStringLiteral("r")));
    EXPECT_EQ(source.prefixes.last(), QStringLiteral("pr"));
    ASSERT_EQ(view.listView()->count(), 3);
    EXPECT_EQ(view.listView()->currentRow(), 0);
    EXPECT_EQ(view.currentCompletionRange(), (platform::Range{0, 2}));
    EXPECT_EQ(view.listView()->item(1)->text(), QStringLiteral("printf(format)"));
    EXPECT_EQ(view.maxListStringLength(), 14u);
    // Just below the word.
    EXPECT_GT(view.listWindow()->geometry().top(), view.viewport()->mapToGlobal(QPoint(0, 0)).y());
    // While shown, every change asks again at once.
    QTest::keyClicks(&view, QStringLiteral("iv"));
    EXPECT_EQ(source.prefixes.last(), QStringLiteral("priv"));
}

TEST_F(LXCompletionTextViewTest, NoListInsideAWordOrWithNothingToOffer) {
    view.setPlainText(QStringLiteral("prxnt"));
    view.setSelectedRange({2, 0});
    view.autocomplete();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());

    view.setPlainText(QString());
    source.words.clear(); // an answer, but no candidates
    EXPECT_FALSE(typeAndWait(QStringLiteral("pr")));
    source.words = {QStringLiteral("print")};
    source.answers = false;
    EXPECT_FALSE(typeAndWait(QStringLiteral("i")));
}

TEST_F(LXCompletionTextViewTest, DownWritesTheCandidateInlineAndStopsAtTheLastRow) {
    platform::SettingsStore::instance().setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 100000.0);
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.listView()->currentRow(), 1);
    EXPECT_EQ(view.string(), QStringLiteral("printf(format)"));
    EXPECT_EQ(view.selectedRange(), (platform::Range{2, 12}));
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.listView()->currentRow(), 2);
    EXPECT_EQ(view.string(), QStringLiteral("private"));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.listView()->currentRow(), 1);
    EXPECT_TRUE(view.isListShown());

    // Tab before the list may be accepted closes it and indents as usual.
    view.setSelectedRange({14, 0});
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_FALSE(view.isListShown());
    EXPECT_TRUE(view.triggerStack().isEmpty());
    EXPECT_EQ(view.string(), QStringLiteral("printf(format)    "));
    EXPECT_GE(dismissals.count, 1);
}

TEST_F(LXCompletionTextViewTest, ReturnAcceptsTheSelectedCandidateOnceAcceptable) {
    ASSERT_TRUE(typeAndWait(QStringLiteral("pri")));
    waitUntilAcceptable();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("printf(format)"));
    EXPECT_FALSE(view.isListShown());
    // The candidate's placeholder is selected, its snippet active.
    EXPECT_EQ(view.selectedRange(), (platform::Range{7, 6}));
    ASSERT_EQ(view.triggerStack().size(), 1);
    EXPECT_EQ(view.triggerStack().last().offset(), 0u);
}

TEST_F(LXCompletionTextViewTest, PasteAndDisabledCompletionNeverOpenTheList) {
    QGuiApplication::clipboard()->setText(QStringLiteral("pri"));
    view.paste();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());
    EXPECT_FALSE(view.autocompletionTimer().isActive());

    platform::SettingsStore::instance().setValue(QStringLiteral("LXAutocompletionEnabled"), false);
    EXPECT_FALSE(typeAndWait(QStringLiteral("n")));
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());

    // Escape with completion on asks at once, and closes a shown list.
    platform::SettingsStore::instance().setValue(QStringLiteral("LXAutocompletionEnabled"), true);
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isListShown());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isListShown());
}

TEST_F(LXCompletionTextViewTest, BackspaceOverAnInlineSuggestionClosesTheList) {
    platform::SettingsStore::instance().setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 100000.0);
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());
    EXPECT_EQ(view.string(), QStringLiteral("p")); // the suggestion and the last typed character

    // With two characters left, the pause after the deletion passes without opening the list.
    view.setPlainText(QString());
    ASSERT_TRUE(typeAndWait(QStringLiteral("pri")));
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
    QTest::keyClick(&view, Qt::Key_Backspace);
    ASSERT_EQ(view.string(), QStringLiteral("pr"));
    QTRY_VERIFY_WITH_TIMEOUT(!view.autocompletionTimer().isActive(), 10000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());

    // A resize of the window closes a shown list too.
    view.setPlainText(QString());
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    view.resize(380, 280);
    EXPECT_FALSE(view.isListShown());
}

TEST_F(LXCompletionTextViewTest, LeftTakesBackTheInlineSuggestionAndRightKeepsIt) {
    platform::SettingsStore::instance().setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 100000.0);
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.string(), QStringLiteral("pr"));
    EXPECT_EQ(view.selectedRange(), (platform::Range{2, 0})) << "the key is spent on the suggestion";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());
    EXPECT_FALSE(view.autocompletionTimer().isActive());

    ASSERT_TRUE(typeAndWait(QStringLiteral("i")));
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.string(), QStringLiteral("printf(format)"));
    EXPECT_EQ(view.selectedRange(), (platform::Range{14, 0}));
    EXPECT_FALSE(view.isListShown());
}

TEST_F(LXCompletionTextViewTest, AfterABackspaceClosedTheListEscapeStillAsksAtOnce) {
    ASSERT_TRUE(typeAndWait(QStringLiteral("pri")));
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown()) << "a deletion closes the list";
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isListShown());
    EXPECT_EQ(source.prefixes.last(), QStringLiteral("pr"));
}

TEST_F(LXCompletionTextViewTest, AcceptingTheCandidateWrittenInlineUndoesBackToWhatWasTyped) {
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    waitUntilAcceptable();
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.selectedRange(), (platform::Range{7, 6}));
    ASSERT_EQ(view.triggerStack().size(), 1);
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("pr")) << "one undo takes the whole acceptance back";
    EXPECT_TRUE(view.triggerStack().isEmpty());
    view.redo();
    EXPECT_EQ(view.string(), QStringLiteral("printf(format)"));
    EXPECT_EQ(view.triggerStack().size(), 1);
}

// Going down and up the list writes each row inline, but the rows passed over are no steps of
// the text's history: one undo after the acceptance gives back just what was typed, whichever
// row was taken, and what was typed since a suggestion was undone stays out of the next one.
TEST_F(LXCompletionTextViewTest, RowsPassedOverInTheListLeaveNoUndoSteps) {
    const struct {
        const char* name;
        QList<Qt::Key> keys; // pressed with the list shown, before Return
        const char* accepted;
    } cases[] = {
        {"two rows down", {Qt::Key_Down, Qt::Key_Down}, "private"},
        {"down, down and up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "printf(format)"},
        {"down and back to the first row", {Qt::Key_Down, Qt::Key_Up}, "print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setPlainText(QStringLiteral("x = 1\n"));
        view.setSelectedRange({6, 0});
        ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
        waitUntilAcceptable();
        for (const Qt::Key key : c.keys)
            QTest::keyClick(&view, key);
        QTest::keyClick(&view, Qt::Key_Return);
        ASSERT_TRUE(view.string().startsWith(QStringLiteral("x = 1\n") + QString::fromUtf8(c.accepted)))
            << view.string().toStdString();
        view.undo();
        EXPECT_EQ(view.string(), QStringLiteral("x = 1\npr"));
        EXPECT_EQ(view.selectedRange(), (platform::Range{8, 0}));
        EXPECT_TRUE(view.triggerStack().isEmpty());
    }

    // A suggestion undone, a character typed, and the list browsed again: one undo takes the
    // new acceptance back to the typed text, the character included.
    view.setPlainText(QString());
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    waitUntilAcceptable();
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
    view.undo();
    ASSERT_EQ(view.string(), QStringLiteral("pr"));
    ASSERT_TRUE(typeAndWait(QStringLiteral("i")));
    waitUntilAcceptable();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(view.string(), QStringLiteral("private"));
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("pri"));
}

namespace {
class FontOverride : public LXTextViewDelegate {
public:
    QString overrideFontFamily() const override { return family; }
    double overrideFontSize() const override { return size; }
    QString family;
    double size = -1;
};
} // namespace

TEST_F(LXCompletionTextViewTest, TheListTakesTheHighlightersFontOverTheSelectedFont) {
    auto& settings = platform::SettingsStore::instance();
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QStringLiteral("DejaVu Serif"));
    settings.setValue(QStringLiteral("LXSelectedFontSize"), 13.0);
    FontOverride controller;
    view.setViewController(&controller);
    struct Case {
        const char* family;
        double size;
        const char* expectedFamily;
        double expectedSize;
    };
    const Case cases[] = {
        {"", -1, "DejaVu Serif", 13},
        {"DejaVu Sans Mono", -1, "DejaVu Sans Mono", 13},
        {"", 9, "DejaVu Serif", 9},
    };
    for (const Case& c : cases) {
        controller.family = QString::fromLatin1(c.family);
        controller.size = c.size;
        EXPECT_EQ(view.selectedFont().family(), QString::fromLatin1(c.expectedFamily)) << c.family << c.size;
        // Sized as the editor's text is: a point is a pixel.
        EXPECT_EQ(view.selectedFont().pixelSize(), int(c.expectedSize)) << c.family << c.size;
    }
    view.setViewController(nullptr);
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QVariant());
    settings.setValue(QStringLiteral("LXSelectedFontSize"), QVariant());
}

TEST_F(LXCompletionTextViewTest, EveryCandidateFitsTheListWithRowsTwiceTheFontSize) {
    auto& settings = platform::SettingsStore::instance();
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QStringLiteral("DejaVu Sans Mono"));
    settings.setValue(QStringLiteral("LXSelectedFontSize"), 12.0);
    struct Case {
        QStringList words;
        QString typed;
    };
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("pathconf_names_%1(path, name)").arg(i);
    const Case cases[] = {
        {{QStringLiteral("path"), QStringLiteral("pathconf(${path}, ${name})"), QStringLiteral("pardir")},
         QStringLiteral("pa")},
        {{QStringLiteral("pa")}, QStringLiteral("pa")},
        {many, QStringLiteral("pa")}, // more rows than the list's height: it scrolls
    };
    for (const Case& c : cases) {
        view.setPlainText(QString());
        source.words = c.words;
        ASSERT_TRUE(typeAndWait(c.typed));
        QListWidget* list = view.listView();
        EXPECT_EQ(list->font().pixelSize(), 12);
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            EXPECT_EQ(rect.height(), 24) << row;
            EXPECT_LE(metrics.horizontalAdvance(list->item(row)->text()), list->viewport()->width())
                << qPrintable(list->item(row)->text());
        }
        // As high as its rows, frame included, up to its highest: no empty rows below them.
        EXPECT_EQ(view.listWindow()->height(), std::min(190, list->count() * 24 + 4)) << list->count();
        view.removeListWindow();
    }
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QVariant());
    settings.setValue(QStringLiteral("LXSelectedFontSize"), QVariant());
}

TEST_F(LXCompletionTextViewTest, TypingOnWithTheListShownShowsTheNewCandidatesFromTheTop) {
    source.words.clear();
    for (int i = 0; i < 20; ++i)
        source.words << QStringLiteral("pathconf_%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 20; ++i)
        source.words << QStringLiteral("pathx_%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(typeAndWait(QStringLiteral("pa")));
    QListWidget* list = view.listView();
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 15);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);

    const auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    // The same candidates, then fewer: the rows are the new answer's, chosen and shown from
    // its first.
    for (const QString& typed : {QStringLiteral("t"), QStringLiteral("hx")}) {
        EXPECT_TRUE(typeAndWait(typed)) << qPrintable(typed);
        QStringList expected;
        for (const LXTrigger& match : source.matches)
            expected << match.string();
        EXPECT_EQ(rows(), expected) << qPrintable(typed);
        EXPECT_EQ(list->currentRow(), 0) << qPrintable(typed);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0) << qPrintable(typed);
    }
    EXPECT_EQ(list->count(), 20);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("pathx_00"));
}

TEST_F(LXCompletionTextViewTest, AnAnswerThatComesLaterOpensTheListThenAndItsAcceptancePauseStartsThen) {
    source.later = true;
    platform::SettingsStore::instance().setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 0.05);
    EXPECT_FALSE(typeAndWait(QStringLiteral("pr")));
    EXPECT_EQ(source.asked, QStringList{QStringLiteral("pr")});
    EXPECT_TRUE(view.isAwaitingCandidates());
    // The pause after the request passes while the answer is out...
    QTRY_VERIFY_WITH_TIMEOUT(view.canAcceptCompletion(), 10000);
    // ...and starts again when the list appears, so a key meant for the text is not taken. The
    // new pause is an hour long, so no machine is slow enough to see it pass.
    platform::SettingsStore::instance().setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 3600.0);
    source.deliver(view);
    QTRY_VERIFY_WITH_TIMEOUT(view.isListShown(), 10000);
    EXPECT_EQ(view.listView()->count(), 3);
    EXPECT_EQ(source.prefixes.last(), QStringLiteral("pr")) << "asked again once the answer was in";
    EXPECT_FALSE(view.canAcceptCompletion());
}

TEST_F(LXCompletionTextViewTest, AnAnswerForAListClosedOrTypedPastSinceOpensNothing) {
    source.later = true;
    EXPECT_FALSE(typeAndWait(QStringLiteral("pr")));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5)); // closes
    EXPECT_FALSE(view.isAwaitingCandidates());
    source.deliver(view);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());

    // Typed on while the list was not shown: the old answer is not used, the new pause asks.
    view.setPlainText(QString());
    source.asked.clear();
    source.delivered.clear();
    EXPECT_FALSE(typeAndWait(QStringLiteral("pr")));
    QTest::keyClicks(&view, QStringLiteral("i"));
    EXPECT_FALSE(view.isAwaitingCandidates());
    source.deliver(view); // the answer for "pr"
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isListShown());
    EXPECT_FALSE(typeAndWait(QString()));
    EXPECT_EQ(source.asked.last(), QStringLiteral("pri"));
}

TEST_F(LXCompletionTextViewTest, WhileShownTheListWaitsForTheAnswerToTheLatestPrefix) {
    platform::SettingsStore::instance().setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 100000.0);
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    source.later = true;
    QTest::keyClicks(&view, QStringLiteral("i"));
    QTest::keyClicks(&view, QStringLiteral("v"));
    EXPECT_EQ(source.asked, (QStringList{QStringLiteral("pri"), QStringLiteral("priv")}));
    EXPECT_TRUE(view.isListShown());
    EXPECT_EQ(view.listView()->count(), 3) << "the list stays as it was meanwhile";

    source.asked = {QStringLiteral("pri")};
    source.deliver(view); // a stale answer: the view asks again for what is typed now
    EXPECT_EQ(source.asked.last(), QStringLiteral("priv"));
    EXPECT_TRUE(view.isAwaitingCandidates());
    source.deliver(view);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.listView()->count(), 1);
    EXPECT_EQ(view.listView()->item(0)->text(), QStringLiteral("private"));

    // Choosing from the list while an answer is out keeps the choice.
    QTest::keyClicks(&view, QStringLiteral("a"));
    ASSERT_TRUE(view.isAwaitingCandidates());
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.string(), QStringLiteral("private"));
    source.deliver(view);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isListShown());
    EXPECT_EQ(view.string(), QStringLiteral("private"));
}

// Typed on while the answer for the new word is still out, the list shows the rows it had: Return
// takes the selected row only where it still begins with what is typed now, and otherwise does
// its own work with the list closed, never putting a row for the old word over the new one.
TEST_F(LXCompletionTextViewTest, ReturnBeforeTheAnswerToTheTypedWordTakesNoRowThatNoLongerFits) {
    const struct {
        const char* name;
        const char* typedOn;
        const char* after;
    } cases[] = {
        {"a row that no longer fits", "x", "prx\n"},
        {"a row that still fits, in another case", "I", "print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setPlainText(QString());
        source.later = false;
        source.delivered.clear();
        ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
        waitUntilAcceptable();
        source.later = true;
        QTest::keyClicks(&view, QString::fromUtf8(c.typedOn));
        ASSERT_TRUE(view.isAwaitingCandidates());
        ASSERT_TRUE(view.isListShown());
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(view.string(), QString::fromUtf8(c.after));
        EXPECT_FALSE(view.isListShown());
    }
}

// A call's name typed before the brackets it already has: the candidate's own brackets and
// placeholders are not written a second time, whether taken at once or written inline first, and
// one undo gives back what was typed.
TEST_F(LXCompletionTextViewTest, ACallTakenBeforeItsBracketsWritesTheNameAlone) {
    const struct {
        const char* name;
        QList<Qt::Key> keys;
        const char* after;
    } cases[] = {
        {"the call, written inline", {Qt::Key_Down}, "x = printf(1)"},
        {"a name without brackets", {}, "x = print(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setPlainText(QStringLiteral("x = (1)"));
        view.setSelectedRange({4, 0});
        ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
        waitUntilAcceptable();
        for (const Qt::Key key : c.keys)
            QTest::keyClick(&view, key);
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(view.string(), QString::fromUtf8(c.after));
        EXPECT_EQ(view.selectedRange(), (platform::Range{std::uint64_t(view.string().indexOf(u'(')), 0}));
        EXPECT_TRUE(view.triggerStack().isEmpty());
        view.undo();
        EXPECT_EQ(view.string(), QStringLiteral("x = pr(1)"));
    }

    // Not before a bracket, the call comes with its brackets and placeholder.
    view.setPlainText(QStringLiteral("x =  + 1"));
    view.setSelectedRange({4, 0});
    ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
    waitUntilAcceptable();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("x = printf(format) + 1"));
    EXPECT_EQ(view.selectedRange(), (platform::Range{11, 6}));
}

// A paste or a cut with the list shown changes the text under it: the list closes, and the
// next Return is a line break, never the old row written over what was pasted.
TEST_F(LXCompletionTextViewTest, APasteOrCutWithTheListShownClosesIt) {
    const struct {
        const char* name;
        std::function<void(LXCompletionTextView&)> edit;
        const char* after;
    } cases[] = {
        {"a paste over the inline suggestion",
         [](LXCompletionTextView& v) {
             QGuiApplication::clipboard()->setText(QStringLiteral("ompt = 1"));
             v.paste();
         },
         "prompt = 1\n"},
        {"a cut of the inline suggestion", [](LXCompletionTextView& v) { v.cut(); }, "pr\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setPlainText(QString());
        ASSERT_TRUE(typeAndWait(QStringLiteral("pr")));
        waitUntilAcceptable();
        QTest::keyClick(&view, Qt::Key_Down);
        ASSERT_EQ(view.string(), QStringLiteral("printf(format)"));
        c.edit(view);
        QCoreApplication::processEvents();
        EXPECT_FALSE(view.isListShown());
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(view.string(), QString::fromUtf8(c.after));
    }
}
