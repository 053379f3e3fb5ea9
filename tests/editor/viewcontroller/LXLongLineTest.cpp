// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A file with one very long line (a minified bundle, a generated data line) in a shown editor:
// clicks, typing, copying, End and the horizontal scroll bar in that line, as the user sees them.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DefaultTheme : public LXSyntaxHighlighterAttributesProvider {
public:
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override {
        return styles;
    }
    LXThemeStyles styles = KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath() +
                                                           QStringLiteral("/Default.css"))
                               ->attributes();
};

// A short line, a line of about 300,000 characters, and a short line, with CR LF line ends.
const QString kHead = QStringLiteral("a = 1\r\n");
const QString kLong = QStringLiteral("x = 1; ").repeated(43000);
const QString kTail = QStringLiteral("\r\nb = 2\r\n");

class LongLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), 4);
        platform::SettingsStore::instance().setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
        ASSERT_GT(kLong.size(), LXLongLineDocumentLayout::kLongLineLength);
        ASSERT_TRUE(folder.isValid());
        // The file as it is on disk, read back as the editor is given it.
        path = folder.filePath(QStringLiteral("bundle.py"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((kHead + kLong + kTail).toUtf8());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        controller = std::make_unique<LXViewController>();
        controller->setGrammarNameAttributeProvider(QStringLiteral("py"), &theme);
        controller->view()->resize(600, 300);
        controller->setSourceString(QString::fromUtf8(original), 4);
        controller->view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->view()));
        text().setFocus();
    }

    LXTextView& text() { return *controller->textView(); }
    QScrollBar& across() { return *text().horizontalScrollBar(); }
    // Where the long line starts in the text (the head's CR LF is one line end there).
    static std::uint64_t longStart() { return std::uint64_t(kHead.size() - 1); }
    // The caret's rectangle in the viewport.
    QRect caretRect() { return text().cursorRect(); }
    bool caretInView() { return text().viewport()->rect().contains(caretRect().center()); }

    // The editor's text saved to the file, and the file's bytes.
    QByteArray saved() {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(controller->sourceString().toUtf8());
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    DefaultTheme theme;
    QTemporaryDir folder;
    QString path;
    QByteArray original;
    std::unique_ptr<LXViewController> controller;
};

} // namespace

TEST_F(LongLineTest, AClickFarIntoTheLineLandsTheCaretUnderThePointer) {
    // Scrolled two thirds of the way along the line, a click in the middle of the view.
    across().setValue(across().maximum() * 2 / 3);
    QTextCursor lineStart(text().document());
    lineStart.setPosition(int(longStart()));
    const QPoint click(text().viewport()->width() / 2, text().cursorRect(lineStart).center().y());
    QTest::mouseClick(text().viewport(), Qt::LeftButton, Qt::NoModifier, click);
    const std::uint64_t caret = text().selectedRange().location;
    EXPECT_EQ(text().document()->findBlock(int(caret)).blockNumber(), 1);
    EXPECT_GT(caret, longStart() + std::uint64_t(kLong.size()) / 2);
    // The caret stands at the clicked point, within half a character.
    const qreal half = text().fontMetrics().horizontalAdvance(u'x') / 2.0 + 1;
    EXPECT_LE(std::abs(caretRect().center().x() - click.x()), half);
    EXPECT_EQ(text().selectedRange().length, 0u);
}

TEST_F(LongLineTest, TypingInTheLineShowsAtTheCaretAndSavesOnlyWhatWasTyped) {
    const std::uint64_t at = longStart() + 150001;
    text().setSelectedRange({at, 0});
    EXPECT_TRUE(caretInView()) << "the caret is scrolled into view";
    QTest::keyClicks(&text(), QStringLiteral("zz"));
    EXPECT_EQ(text().selectedRange().location, at + 2);
    EXPECT_EQ(text().textInRange({at, 2}), QStringLiteral("zz"));
    EXPECT_TRUE(caretInView());
    // The typed text stands just left of the caret, on the caret's line.
    QTextCursor before(text().document());
    before.setPosition(int(at));
    EXPECT_NEAR(text().cursorRect(before).x() + 2 * text().fontMetrics().horizontalAdvance(u'z'),
                caretRect().x(), 2);
    EXPECT_EQ(text().cursorRect(before).y(), caretRect().y());

    QByteArray expected = original;
    expected.insert(qsizetype(at) + 1, "zz"); // one byte more before it: the head's CR
    EXPECT_EQ(saved(), expected);
}

TEST_F(LongLineTest, AWordTypedFarIntoTheLineTakesItsColoursAndTheLineAroundKeepsTheirs) {
    // A key colours only the characters around the caret: what was typed, and what shows
    // beside it a screen's width either way, still read in their own colours.
    const std::uint64_t at = longStart() + 150000; // "x = |1; "
    ASSERT_EQ(text().textInRange({at, 2}), QStringLiteral("1;"));
    text().setSelectedRange({at, 0});
    QTest::keyClicks(&text(), QStringLiteral("not "));
    ASSERT_EQ(text().textInRange({at - 4, 10}), QStringLiteral("x = not 1;"));
    EXPECT_EQ(controller->styleSelectorAtIndex(at), QStringLiteral("keyword"));
    EXPECT_EQ(controller->styleSelectorAtIndex(at + 4), QStringLiteral("number"));
    for (const std::uint64_t number : {at - 7 * 40, at + 4 + 7 * 40}) {
        EXPECT_EQ(text().textInRange({number, 1}), QStringLiteral("1"));
        EXPECT_EQ(controller->styleSelectorAtIndex(number), QStringLiteral("number"));
        EXPECT_EQ(controller->styleSelectorAtIndex(number - 4), QStringLiteral("identifier"));
    }
}

TEST_F(LongLineTest, ASelectionInTheLineIsCopiedAsItsText) {
    const std::uint64_t at = longStart() + 200000;
    text().setSelectedRange({at, 0});
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(&text(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(text().selectedRange().length, 9u);
    QTest::keyClick(&text(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kLong.mid(200000, 9));
}

TEST_F(LongLineTest, EndGoesToTheLineEndAndTheScrollBarReachesIt) {
    // A character typed first widens the line: the scroll range follows.
    text().setSelectedRange({longStart() + 10, 0});
    QTest::keyClick(&text(), Qt::Key_Q);
    QTest::keyClick(&text(), Qt::Key_End);
    const std::uint64_t end = longStart() + std::uint64_t(kLong.size()) + 1;
    EXPECT_EQ(text().selectedRange().location, end);
    EXPECT_TRUE(caretInView());
    EXPECT_EQ(across().value(), across().maximum()) << "the line's end is the farthest to scroll";
    // Scrolled all the way, the line's last character is in view, and nothing beyond it.
    QTextCursor last(text().document());
    last.setPosition(int(end - 1));
    EXPECT_TRUE(text().viewport()->rect().contains(text().cursorRect(last).center()));
    EXPECT_GT(across().maximum(), 300000 * text().fontMetrics().horizontalAdvance(u'x') / 2);

    QTest::keyClick(&text(), Qt::Key_Home);
    EXPECT_EQ(text().selectedRange().location, longStart());
    EXPECT_EQ(across().value(), 0);
}

TEST_F(LongLineTest, ACaretPlacedFarIntoTheLineAsTheTextIsSetIsScrolledIntoView) {
    // As a restored tab does: the text set, then its selection, in one turn.
    controller->setSourceString(QString::fromUtf8(original), 4);
    text().setSelectedRange({longStart() + 250000, 0});
    QTRY_VERIFY_WITH_TIMEOUT(across().value() > 0, 10000);
    EXPECT_TRUE(caretInView());
    EXPECT_EQ(saved(), original);
}

TEST_F(LongLineTest, CuttingTheLineDownToAFewCharactersLeavesNothingToScrollTo) {
    ASSERT_GT(across().maximum(), 0);
    text().setSelectedRange({longStart() + 5, std::uint64_t(kLong.size()) - 5});
    QTest::keyClick(&text(), Qt::Key_Backspace);
    EXPECT_EQ(text().textInRange({longStart(), 6}), QStringLiteral("x = 1\n"));
    QTRY_COMPARE_WITH_TIMEOUT(across().maximum(), 0, 10000);
    QByteArray expected = original;
    expected.remove(qsizetype(longStart()) + 1 + 5, kLong.size() - 5);
    EXPECT_EQ(saved(), expected);
}

TEST_F(LongLineTest, UpAndDownCrossTheLineKeepingTheCaretsColumn) {
    text().setSelectedRange({3, 0}); // "a = |1"
    QTest::keyClick(&text(), Qt::Key_Down);
    EXPECT_EQ(text().selectedRange().location, longStart() + 3);
    QTest::keyClick(&text(), Qt::Key_Down);
    const std::uint64_t tailStart = longStart() + std::uint64_t(kLong.size()) + 1;
    EXPECT_EQ(text().selectedRange().location, tailStart + 3);
    QTest::keyClick(&text(), Qt::Key_Up);
    EXPECT_EQ(text().selectedRange().location, longStart() + 3);
    // From far along the line, the short line above takes the caret at its end.
    text().setSelectedRange({longStart() + 200000, 0});
    QTest::keyClick(&text(), Qt::Key_Up);
    EXPECT_EQ(text().selectedRange().location, 5u);
    EXPECT_EQ(saved(), original);
}

TEST_F(LongLineTest, DeletingAroundTheCaretRemovesOnlyThoseCharacters) {
    const std::uint64_t at = longStart() + 150001;
    text().setSelectedRange({at, 0});
    QTest::keyClick(&text(), Qt::Key_Backspace);
    QTest::keyClick(&text(), Qt::Key_Delete);
    QTest::keyClick(&text(), Qt::Key_Left);
    QTest::keyClick(&text(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(text().selectedRange().location, at - 2);
    EXPECT_EQ(text().selectedRange().length, 1u);
    EXPECT_TRUE(caretInView());
    QByteArray expected = original;
    expected.remove(qsizetype(at) + 1 - 1, 2); // one byte more before it: the head's CR
    EXPECT_EQ(saved(), expected);
}

TEST_F(LongLineTest, BackspaceAndDeleteOfASelectionRemoveItAndLeaveTheCaretInItsPlace) {
    const std::uint64_t at = longStart() + 120000;
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        text().setSelectedRange({at, 5});
        QTest::keyClick(&text(), key);
        EXPECT_EQ(text().selectedRange().location, at) << key;
        EXPECT_EQ(text().selectedRange().length, 0u) << key;
        EXPECT_TRUE(caretInView()) << key;
    }
    QByteArray expected = original;
    expected.remove(qsizetype(at) + 1, 10); // one byte more before it: the head's CR
    EXPECT_EQ(saved(), expected);
}

TEST_F(LongLineTest, BackspaceAfterSpacesFarIntoTheLineDeletesToTheTabStopOfItsColumn) {
    // Tab stops every four columns, counted from the long line's start: at column 7,000 (a
    // stop) four spaces typed go at once, at column 7,001 three spaces go one at a time, as
    // the "x" before them is no blank.
    struct Case {
        std::uint64_t column;
        int spaces;
        std::uint64_t left;
    };
    for (const Case& c : {Case{7000, 4, 0}, Case{7001, 3, 2}}) {
        const std::uint64_t at = longStart() + c.column;
        text().setSelectedRange({at, 0});
        QTest::keyClicks(&text(), QString(c.spaces, u' '));
        QTest::keyClick(&text(), Qt::Key_Backspace);
        EXPECT_EQ(text().selectedRange().location, at + c.left) << c.column;
        EXPECT_EQ(text().textInRange({at - 1, c.left + 2}), QString(kLong.at(qsizetype(c.column) - 1)) +
                                                                QString(qsizetype(c.left), u' ') +
                                                                kLong.at(qsizetype(c.column)))
            << c.column;
        for (std::uint64_t i = 0; i < c.left; ++i)
            QTest::keyClick(&text(), Qt::Key_Backspace);
    }
    EXPECT_EQ(saved(), original);
}

TEST_F(LongLineTest, KeysTypedAndDeletedAgainLeaveTheLineDrawnAsBefore) {
    // Far into the line, in view: its text, colours and caret as drawn, before and after a few
    // keys and as many Backspaces, then a Delete of what a Left key stepped back over.
    const std::uint64_t at = longStart() + 180005; // "x = 1|; "
    text().setSelectedRange({at, 0});
    // A key and its Backspace first: the line around the caret takes its colours at a key.
    QTest::keyClick(&text(), Qt::Key_A);
    QTest::keyClick(&text(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    const QImage before = text().viewport()->grab().toImage();
    QTest::keyClicks(&text(), QStringLiteral("ab"));
    ASSERT_NE(text().viewport()->grab().toImage(), before) << "the keys show";
    QTest::keyClick(&text(), Qt::Key_Backspace);
    QTest::keyClick(&text(), Qt::Key_Left);
    QTest::keyClick(&text(), Qt::Key_Delete);
    EXPECT_EQ(text().selectedRange().location, at);
    EXPECT_EQ(text().selectedRange().length, 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(text().viewport()->grab().toImage(), before);
    EXPECT_EQ(saved(), original);
}

TEST_F(LongLineTest, TypingThenUndoingPutsTheFileBack) {
    text().setSelectedRange({longStart() + 100000, 0});
    // The caret's place along the whole line, however the view scrolls to it.
    const auto caretX = [&] { return text().cursorRect().x() + text().horizontalScrollBar()->value(); };
    const int before = caretX();
    QTest::keyClicks(&text(), QStringLiteral("zz"));
    ASSERT_NE(saved(), original);
    // The line's measure followed the keys: the caret stands after the two characters typed.
    EXPECT_NEAR(caretX() - before, 2 * text().fontMetrics().horizontalAdvance(u'z'), 1.0);
    // In a long line each typed character is an undo step of its own.
    text().undo();
    text().undo();
    EXPECT_EQ(saved(), original);
}

TEST_F(LongLineTest, DraggingAlongTheLineSelectsWhatIsUnderThePointer) {
    across().setValue(across().maximum() / 2);
    QTextCursor lineStart(text().document());
    lineStart.setPosition(int(longStart()));
    const int y = text().cursorRect(lineStart).center().y();
    const int width = text().viewport()->width();
    const QPoint from(width / 4, y);
    const QPoint to(3 * width / 4, y);
    QTest::mousePress(text().viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), text().viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text().viewport(), &move);
    QTest::mouseRelease(text().viewport(), Qt::LeftButton, Qt::NoModifier, to);
    const platform::Range selected = text().selectedRange();
    const qreal advance = text().fontMetrics().horizontalAdvance(u'x');
    EXPECT_NEAR(double(selected.length), (to.x() - from.x()) / advance, 2.0);
    EXPECT_GT(selected.location, longStart() + std::uint64_t(kLong.size()) / 3);
    // The selection's ends stand under the press and the release.
    QTextCursor first(text().document());
    first.setPosition(int(selected.location));
    EXPECT_LE(std::abs(text().cursorRect(first).x() - from.x()), advance);
    EXPECT_LE(std::abs(caretRect().x() - to.x()), advance);
    QTest::keyClick(&text(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              kLong.mid(qsizetype(selected.location - longStart()), qsizetype(selected.length)));
}

TEST_F(LongLineTest, TheLineFarAlongIsDrawnWithItsSelection) {
    across().setValue(across().maximum() * 2 / 3);
    // Ten characters selected from the one under the middle of the view.
    QTextCursor lineStart(text().document());
    lineStart.setPosition(int(longStart()));
    const QRect line = text().cursorRect(lineStart);
    const QTextCursor middle =
        text().cursorForPosition(QPoint(text().viewport()->width() / 2, line.center().y()));
    text().setSelectedRange({std::uint64_t(middle.position()), 10});
    const QImage shown = text().viewport()->grab().toImage();
    const QColor background =
        shown.pixelColor(text().viewport()->width() - 2, text().viewport()->height() - 2);
    const QColor highlight = text().palette().color(QPalette::Highlight);
    int selectedPixels = 0;
    int inkOutsideSelection = 0;
    const QRect caret = caretRect();
    for (int x = 0; x < shown.width(); ++x) {
        for (int y = line.top(); y < line.bottom(); ++y) {
            const QColor c = shown.pixelColor(x, y);
            if (c == highlight)
                ++selectedPixels;
            else if (c != background && x < caret.x() - 12 * text().fontMetrics().horizontalAdvance(u'x'))
                ++inkOutsideSelection;
        }
    }
    EXPECT_GT(selectedPixels, 10 * line.height()) << "the selection is drawn";
    EXPECT_GT(inkOutsideSelection, 0) << "the line's text is drawn far along it";
}

// A line wider than the text system's fixed-point pixels reach (some 33 million): measured and
// drawn from its geometry, a click at its far end still lands under the pointer.
TEST(LongLineBeyondFixedPoint, AClickNearTheEndOfAVeryWideLineLandsUnderThePointer) {
    DefaultTheme theme;
    LXViewController controller;
    controller.setGrammarNameAttributeProvider(QStringLiteral("py"), &theme);
    controller.view()->resize(600, 300);
    const QString line = QStringLiteral("x = 1; ").repeated(700000); // 4.9 million characters
    controller.setSourceString(line, 4);
    controller.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.view()));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isLoadingText(), 60000);
    LXTextView& text = *controller.textView();
    text.setFocus();
    const qreal advance = text.fontMetrics().horizontalAdvance(u'x');
    ASSERT_GT(text.horizontalScrollBar()->maximum(), 34000000) << "the scroll range holds the whole line";
    text.horizontalScrollBar()->setValue(text.horizontalScrollBar()->maximum());
    const QPoint click(text.viewport()->width() / 2, text.cursorRect().center().y());
    QTest::mouseClick(text.viewport(), Qt::LeftButton, Qt::NoModifier, click);
    const std::uint64_t caret = text.selectedRange().location;
    EXPECT_GT(caret, 4800000u);
    EXPECT_LE(std::abs(text.cursorRect().center().x() - click.x()), advance / 2 + 1);
    EXPECT_EQ(text.horizontalScrollBar()->value(), text.horizontalScrollBar()->maximum())
        << "the click scrolls nothing";
    // The characters either side of the caret are the line's own.
    EXPECT_EQ(text.textInRange({caret - 3, 6}), line.mid(qsizetype(caret) - 3, 6));
}
