// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "ComboFieldFixture.h"

#include "toolkit/combo/ZRComboFieldListItem.h"
#include "toolkit/listview/ZRListView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

namespace combotest {
namespace {

QStringList without(const QStringList& log, const QString& prefix) {
    QStringList kept;
    for (const QString& line : log) {
        if (!line.startsWith(prefix))
            kept.append(line);
    }
    return kept;
}

TEST_F(ComboFieldTest, TypingCompletesInlineAndOpensTwoRowsTwoPixelsBelow) {
    QTest::keyClick(editor(), Qt::Key_H);
    // Only the h was typed; the added part is selected from position 1, so typing on or deleting
    // replaces it.
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://a"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("ttp://a"));
    EXPECT_EQ(editor()->selectionStart(), 1);
    // The delegate hears begin and change before the completion is asked.
    EXPECT_EQ(log, (QStringList{"begin", "change", "complete h"}));

    ASSERT_TRUE(field->isListVisible());
    EXPECT_EQ(field->listWindow()->parentWidget(), window.get());
    // Two rows of 20 give the height of 40, and the position is in the window's coordinates.
    EXPECT_EQ(field->listWindow()->geometry(), QRect(10, 10 + 22 + 2, 300, 40));
    EXPECT_EQ(field->listView()->geometry(), QRect(0, 0, 300, 40));
    EXPECT_EQ(field->indexOfSelectedItem(), 0u);
    const QList<ZRListItem*> rows = field->listView()->items();
    ASSERT_EQ(rows.size(), 2);
    const auto* first = qobject_cast<ZRComboFieldListItem*>(rows[0]);
    const auto* second = qobject_cast<ZRComboFieldListItem*>(rows[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(second->geometry(), QRect(0, 20, 300, 20));
    EXPECT_EQ(first->labelText(), QStringLiteral("http://a"));
    EXPECT_EQ(second->labelText(), QStringLiteral("http://b"));
    EXPECT_TRUE(first->isSelected() && first->isFirst() && !first->isLast());
    EXPECT_TRUE(!second->isSelected() && second->isLast() && !second->isFirst());
    EXPECT_FALSE(field->listWindow()->hasFocus());
    EXPECT_EQ(field->listWindow()->focusPolicy(), Qt::NoFocus);

    // The next character replaces the completed part and is completed again.
    QTest::keyClick(editor(), Qt::Key_T);
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://a"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("tp://a"));
}

// Moving to another row swaps the completed part but still treats only the typed h as the user's,
// so the selection stays from the second character on. Pressing past either end repeats the last
// row; it does not wrap.
TEST_F(ComboFieldTest, UpAndDownMoveThroughTheRowsAndStopAtTheEnds) {
    QTest::keyClick(editor(), Qt::Key_H);
    struct Step {
        Qt::Key key;
        std::uint64_t row;
        const char* text;
        const char* selected;
    } steps[] = {
        {Qt::Key_Down, 1, "http://b", "ttp://b"},
        {Qt::Key_Down, 1, "http://b", "ttp://b"},
        {Qt::Key_Up, 0, "http://a", "ttp://a"},
        {Qt::Key_Up, 0, "http://a", "ttp://a"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(editor(), step.key);
        EXPECT_EQ(field->indexOfSelectedItem(), step.row);
        EXPECT_EQ(field->stringValue(), QString::fromLatin1(step.text));
        EXPECT_EQ(editor()->selectedText(), QString::fromLatin1(step.selected));
        EXPECT_TRUE(field->isListVisible());
    }
}

TEST_F(ComboFieldTest, EscapeClosesAndDropsTheCompletionThenTellsTheDelegate) {
    QTest::keyClick(editor(), Qt::Key_H);
    log.clear();
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(field->isListVisible());
    EXPECT_EQ(field->stringValue(), QStringLiteral("h"));
    // The first Escape is used up by closing the list: the delegate hears neither an escape nor a
    // change for the dropped completion.
    EXPECT_EQ(log, QStringList{"dismiss"});
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(log, (QStringList{"dismiss", "escape"}));
    EXPECT_EQ(field->stringValue(), QStringLiteral("h"));

    // Down with the drop-down closed lands on row 0 and opens it again at its last size.
    QTest::keyClick(editor(), Qt::Key_Down);
    EXPECT_TRUE(field->isListVisible());
    EXPECT_EQ(field->indexOfSelectedItem(), 0u);
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://a"));
    EXPECT_EQ(field->listWindow()->height(), 40);
}

TEST_F(ComboFieldTest, TheDropDownClosesOnEveryWayOut) {
    // Each act starts with h typed and the list open. Sizes set by one case stay for the later
    // ones; only the text and the log are reset.
    struct Case {
        const char* name;
        std::function<void(ComboFieldTest&)> act;
    } cases[] = {
        {"caret move", [](ComboFieldTest& t) { QTest::keyClick(t.editor(), Qt::Key_Left); }},
        {"deleting to empty",
         [](ComboFieldTest& t) {
             QTest::keyClick(t.editor(), Qt::Key_Backspace); // the selected completion
             QTest::keyClick(t.editor(), Qt::Key_Backspace);
         }},
        {"window resize", [](ComboFieldTest& t) { t.window->resize(500, 260); }},
        {"application inactive",
         [](ComboFieldTest&) { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); }},
        {"field resize", [](ComboFieldTest& t) { t.field->resize(250, 22); }},
        {"end of editing", [](ComboFieldTest& t) { QTest::keyClick(t.editor(), Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setStringValue(QString());
        QTest::keyClick(editor(), Qt::Key_H);
        ASSERT_TRUE(field->isListVisible());
        log.clear();
        c.act(*this);
        QCoreApplication::processEvents();
        EXPECT_FALSE(field->isListVisible());
        // Other entries are allowed, such as the end that Return logs before it.
        EXPECT_TRUE(log.contains(QStringLiteral("dismiss"))) << log.join(QLatin1Char(',')).toStdString();
        // Closing takes the list window out of its parent but keeps the object for the next
        // opening.
        EXPECT_EQ(field->listWindow()->parentWidget(), nullptr);
    }
}

TEST_F(ComboFieldTest, ADelegateThatDoesNotListenIsNotTold) {
    delegate.operations = {};
    QTest::keyClick(editor(), Qt::Key_H);
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTest::keyClick(editor(), Qt::Key_Escape);
    // Lines from the source are left out because it shares the log and goes on being asked for
    // completions.
    EXPECT_EQ(without(log, QStringLiteral("complete")), QStringList());
}

TEST_F(ComboFieldTest, NoSuggestionsStillAttachesAZeroHeightDropDown) {
    source.items.clear();
    QTest::keyClick(editor(), Qt::Key_X);
    EXPECT_EQ(field->stringValue(), QStringLiteral("x"));
    EXPECT_TRUE(field->isListVisible());
    EXPECT_EQ(field->listWindow()->height(), 0);
    QTest::keyClick(editor(), Qt::Key_Down);
    // Index 0 is reported even though the source has no rows, so this number alone does not prove
    // that a row exists.
    EXPECT_EQ(field->indexOfSelectedItem(), 0u);
    EXPECT_EQ(field->stringValue(), QStringLiteral("x"));
}

TEST_F(ComboFieldTest, AnEmptyRowIsSelectedButLeavesTheTypedText) {
    source.items = {QStringLiteral("http://a"), QString()};
    QTest::keyClick(editor(), Qt::Key_H);
    QTest::keyClick(editor(), Qt::Key_Down);
    EXPECT_EQ(field->indexOfSelectedItem(), 1u);
    // Row 1 holds an empty string, so there is nothing to complete with: the selected completion
    // is removed and the typed h remains.
    EXPECT_EQ(field->stringValue(), QStringLiteral("h"));
    EXPECT_FALSE(editor()->hasSelectedText());
}

TEST_F(ComboFieldTest, ASuggestionListThatShrankUnderTheSelectionNamesNoRow) {
    QTest::keyClick(editor(), Qt::Key_H);
    QTest::keyClick(editor(), Qt::Key_Down); // row 1
    // The list still has row 1 selected while the source now counts one item. Unlike an empty row
    // inside the count, an index past it leaves even the completed text as it was.
    source.items = {QStringLiteral("http://a")};
    field->addTextFieldSelectionFromListSelection(); // row 1 is gone: nothing happens
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://b"));
}

TEST_F(ComboFieldTest, DeselectingClearsTheWholeSelection) {
    field->listView()->setSelectionIndexes(ZRIndexSet{1});
    // The index passed in plays no part: 42 was not selected, yet row 1 is cleared.
    field->deselectItemAtIndex(42);
    EXPECT_EQ(field->indexOfSelectedItem(), ZRNotFoundIndex);
    field->listView()->setSelectionIndexes(ZRIndexSet{});
    EXPECT_EQ(field->indexOfSelectedItem(), ZRNotFoundIndex);
}

TEST_F(ComboFieldTest, TheDropDownGeometryFollowsTheSuggestionCount) {
    source.items = {"1", "2", "3", "4"};
    const QRectF bounds(0, 0, 300, 22);
    // Four items of 20 make 80. The window's y is the field's 10 plus its height 22 plus the gap
    // of 2.
    EXPECT_EQ(field->listViewRectForBounds(bounds), QRectF(0, 0, 300, 80));
    EXPECT_EQ(field->scrollViewRectForBounds(bounds), QRectF(0, 0, 300, 40));
    EXPECT_EQ(field->listWindowRectForBounds(bounds), QRectF(10, 34, 300, 80));
}

TEST_F(ComboFieldTest, GoingAwayWithAnOpenDropDownTellsTheDelegate) {
    QTest::keyClick(editor(), Qt::Key_H);
    log.clear();
    delete field;
    // TearDown looks at this pointer, so it must not keep the deleted address.
    field = nullptr;
    EXPECT_EQ(log, QStringList{"dismiss"});
    EXPECT_TRUE(window->findChildren<QWidget*>(QStringLiteral("ZRComboFieldListWindow")).isEmpty());
}

} // namespace
} // namespace combotest

namespace combotest {
namespace {

TEST_F(ComboFieldTest, TheDropDownNeverTakesTheFocusEvenWhenClicked) {
    window->activateWindow();
    editor()->setFocus();
    // Without an active window the focus checks would say nothing about the list, so the test is
    // skipped.
    if (!QTest::qWaitForWindowActive(window.get()) || !editor()->hasFocus())
        GTEST_SKIP() << "this platform does not activate windows";
    QTest::keyClick(editor(), Qt::Key_H);
    ASSERT_TRUE(field->isListVisible());
    ZRListItem* row = field->listView()->items().value(1);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), editor());
    // A row chosen with the mouse leaves the text alone.
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://a"));
}

TEST_F(ComboFieldTest, InsertedTextIsCompletedLikeTypedText) {
    editor()->insertText(QStringLiteral("http://b"));
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://b"));
    EXPECT_FALSE(editor()->hasSelectedText()); // nothing was added
    field->setStringValue(QString());
    source.completes = false;
    QTest::keyClick(editor(), Qt::Key_H);
    EXPECT_EQ(field->stringValue(), QStringLiteral("h"));
    EXPECT_FALSE(log.contains(QStringLiteral("complete h")));
}

} // namespace
} // namespace combotest

namespace combotest {
namespace {

TEST_F(ComboFieldTest, EndingTheEditTellsTheDelegateBeforeTheDropDownCloses) {
    QTest::keyClick(editor(), Qt::Key_H);
    log.clear();
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(log, (QStringList{"end", "dismiss"}));
    // The next character begins a new edit.
    log.clear();
    // End moves the caret behind the text, so X is added and does not replace a selection.
    QTest::keyClick(editor(), Qt::Key_End);
    QTest::keyClick(editor(), Qt::Key_X);
    // An empty log makes value(0) an empty string, so the check fails without an out-of-range
    // access.
    EXPECT_EQ(log.value(0), QStringLiteral("begin"));
}

} // namespace
} // namespace combotest
