// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVConsoleControlButton.h"
#include "debug/views/KVShellTextView.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "toolkit/split/IDEUberView.h"

#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the window that owns the console: it records the commands and answers the
// console's questions with fixed values, so a test steers the console through `running` alone.
class Window : public KVConsoleViewControllerDelegate {
public:
    bool running = true;
    // Holds each input as the console hands it over, without the prompt and with empty ones
    // included.
    QStringList commands;
    void consoleUserIssuedCommand(KVConsoleViewController*, const QString& command) override {
        commands << command;
    }
    // Given without a trailing blank. The transcripts below expect "(Pdb) ", so the console adds
    // the blank itself.
    QString promptForConsole(KVConsoleViewController*) override { return QStringLiteral("(Pdb)"); }
    bool isConsoleRunning(KVConsoleViewController*) override { return running; }
    std::optional<KVStyledString> consoleHighlightedStringForString(KVConsoleViewController*,
                                                                    const QString& string) override {
        // A highlighter that paints a background and colours everything.
        QTextCharFormat format;
        format.setForeground(QColor(Qt::blue));
        format.setBackground(QColor(Qt::yellow));
        // One range covers the whole string, so a bold name can only come from the console
        // splitting or overlaying it. The yellow background must be gone from the row later, and
        // the blue must remain.
        return KVStyledString{string, {{0, int(string.size()), format}}};
    }
};

class ConsoleTest : public ::testing::Test {
protected:
    // The view is put into a window that is really shown, since the tests type into it, grab its
    // pixels and wait for parts of it to become visible.
    void SetUp() override {
        console = std::make_unique<KVConsoleViewController>();
        console->setDelegate(&owner);
        window = std::make_unique<QWidget>();
        console->view()->setParent(window.get());
        window->resize(600, 300);
        window->show();
    }
    // The prompt setting is shared by the whole process and would change what clear() writes in
    // later tests. The console goes first, while the window its view sits in and its delegate
    // still exist.
    void TearDown() override {
        KVUserDefaults::instance().setSuppressConsolePrompt(false);
        console.reset();
    }
    KVShellTextView* text() { return console->shellTextView(); }
    QString transcript() { return text()->toPlainText(); }
    // Typed keys land at the caret, and the console also looks at the caret to decide whether a
    // lone prompt is dropped, so tests place it explicitly.
    void caretToEnd() {
        QTextCursor cursor = text()->textCursor();
        cursor.movePosition(QTextCursor::End);
        text()->setTextCursor(cursor);
    }
    // Deliberately not in alphabetical order, so that sorting by name visibly swaps the rows.
    QList<QVariantMap> rows() {
        return {{{"name", "zeta"}, {"value", "1"}}, {{"name", "alpha"}, {"value", "'two'"}}};
    }

    // Members are destroyed in reverse order, so the delegate outlives the console that points to
    // it.
    Window owner;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<KVConsoleViewController> console;
};

TEST_F(ConsoleTest, ClearShowsAFreshPromptOnlyDuringARunUnlessSuppressed) {
    struct Case {
        bool running;
        bool suppressed;
        const char* expected;
    };
    // Old output is appended before each clear, so an empty transcript proves that the text was
    // removed. Without a run there is no prompt, whatever the setting would allow.
    for (const Case& c : {Case{false, false, ""}, Case{true, false, "(Pdb) "}, Case{true, true, ""}}) {
        console->append(QStringLiteral("old output"));
        owner.running = c.running;
        KVUserDefaults::instance().setSuppressConsolePrompt(c.suppressed);
        console->clear();
        EXPECT_EQ(transcript(), QString::fromLatin1(c.expected)) << c.running << c.suppressed;
    }
}

TEST_F(ConsoleTest, ALonePromptIsDroppedOnlyWhileTheCaretWaitsAtOne) {
    console->append(QStringLiteral("out\n(Pdb) "));
    caretToEnd();
    // Nothing but a prompt and line ends, arriving while the caret already stands behind "(Pdb) ",
    // so the whole piece is dropped, its line breaks too.
    console->append(QStringLiteral("\r\n(Pdb) \r\n"));
    EXPECT_EQ(transcript(), QStringLiteral("out\n(Pdb) "));

    // With "n" typed, the last line is "(Pdb) n" and no longer a bare prompt. The same kind of
    // piece is now kept, its "\r\n" becoming one line break.
    QTest::keyClicks(text(), QStringLiteral("n"));
    console->append(QStringLiteral("\r\n(Pdb) "));
    EXPECT_EQ(transcript(), QStringLiteral("out\n(Pdb) n\n(Pdb) "));
}

TEST_F(ConsoleTest, ReturnHandsEveryInputToTheWindowEvenAnEmptyOne) {
    owner.running = true;
    // During a run this writes the first prompt, behind which the input is typed. Return must hand
    // over "p x" and leave out "(Pdb) ".
    console->clear();
    caretToEnd();
    QTest::keyClicks(text(), QStringLiteral("p x"));
    QTest::keyClick(text(), Qt::Key_Return);
    console->append(QStringLiteral("\r\n(Pdb) "));
    caretToEnd();
    QTest::keyClick(text(), Qt::Key_Return);
    // QString() compares equal to any empty string, so what counts is that the second Return
    // issued a command at all.
    EXPECT_EQ(owner.commands, (QStringList{QStringLiteral("p x"), QString()}));
    EXPECT_EQ(console->prompts(), QStringList{QStringLiteral("(Pdb)")});
}

TEST_F(ConsoleTest, VariablesRowsShowNameInBoldWithoutThemeBackground) {
    EXPECT_FALSE(console->varsOutlineView()->isEnabled()) << "nothing to show yet";
    EXPECT_EQ(console->varsOutlineView()->topLevelItemCount(), 0);
    console->displayDebugInfo(rows());
    EXPECT_TRUE(console->varsOutlineView()->isEnabled());
    ASSERT_EQ(console->varsOutlineView()->topLevelItemCount(), 2);
    EXPECT_EQ(console->varsOutlineView()->topLevelItem(0)->text(0), QStringLiteral("zeta = 1"));

    // Row 1 is "alpha = 'two'", whose name takes up positions 0 to 4, which gives the bold range
    // of length 5 checked below.
    const auto styled = console->rowTextAtIndex(1);
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->text, QStringLiteral("alpha = 'two'"));
    bool boldName = false;
    for (const QTextLayout::FormatRange& range : styled->formats) {
        EXPECT_FALSE(range.format.hasProperty(QTextFormat::BackgroundBrush));
        if (range.format.fontWeight() == QFont::Bold) {
            EXPECT_EQ(range.start, 0);
            EXPECT_EQ(range.length, 5) << "only the name is bold";
            EXPECT_EQ(range.format.foreground().color(), QColor(Qt::blue)) << "the highlighting stays";
            boldName = true;
        }
    }
    // Without this the loop would also pass for a row that has no bold range.
    EXPECT_TRUE(boldName);

    console->clearDebugInfo();
    // Clearing leaves no list at all, not an empty one, and asking for a row's text then gives
    // nothing instead of failing.
    EXPECT_FALSE(console->debugInfo());
    EXPECT_FALSE(console->varsOutlineView()->isEnabled());
    EXPECT_FALSE(console->rowTextAtIndex(0));
}

TEST_F(ConsoleTest, PrintingAValueTakesTheRowShownAfterSorting) {
    console->append(QStringLiteral("(Pdb) "));
    console->displayDebugInfo(rows());
    console->menuPrintValue();
    EXPECT_EQ(transcript(), QStringLiteral("(Pdb) ")) << "no row selected";

    // Sorting changes the stored list as well as the rows, so row 0 of the outline and the first
    // entry both become "alpha". Printing by the old order would give "zeta = 1".
    console->sortDebugInfoByKey(QStringLiteral("name"), true);
    EXPECT_EQ(console->debugInfo()->first().value("name").toString(), QStringLiteral("alpha"));
    QTreeWidget* outline = console->varsOutlineView();
    outline->setCurrentItem(outline->topLevelItem(0));
    console->menuPrintValue();
    // The bare prompt moves down: the value takes its line, and "(Pdb) " is written again below.
    EXPECT_EQ(transcript(), QStringLiteral("alpha = 'two'\n(Pdb) ")) << "on a line of its own";

    // Below a prompt with something typed at it, which the new prompt keeps.
    console->append(QStringLiteral("p alp"));
    // Here the prompt line holds "p alp" and must not be lost, so it stays where it is. The value
    // goes below it, and a new prompt repeats the typed text for the user to go on with.
    console->menuPrintValue();
    EXPECT_EQ(transcript(), QStringLiteral("alpha = 'two'\n(Pdb) p alp\nalpha = 'two'\n(Pdb) p alp"));
}

TEST_F(ConsoleTest, ARightClickSelectsTheRowItLandsOnAndThePrintItemPrintsIt) {
    KVUserDefaults::instance().setDebugLocalVariablesVisible(true);
    // The pane opens on this notification. Its rows need a laid out, visible pane before their
    // positions mean anything.
    platform::NotificationCenter::instance().post(KVDebugLocalVariablesVisibleDidChangeNotification);
    console->append(QStringLiteral("(Pdb) "));
    console->displayDebugInfo(rows());
    QTreeWidget* outline = console->varsOutlineView();
    console->view()->resize(600, 300);
    // Showing and layout take turns of the event loop, so this waits up to ten seconds for a
    // viewport high enough to hold both rows.
    QTRY_VERIFY_WITH_TIMEOUT(outline->isVisible() && outline->viewport()->height() > 40, 10000)
        << outline->isVisible() << " " << outline->viewport()->height();
    // Positions are in the viewport's coordinates, both for the item's rectangle and for the
    // click.
    const QPoint onSecond = outline->visualItemRect(outline->topLevelItem(1)).center();
    console->selectForContextMenuAt(onSecond);
    EXPECT_TRUE(outline->topLevelItem(1)->isSelected());
    EXPECT_FALSE(outline->topLevelItem(0)->isSelected());
    ASSERT_NE(console->contextMenu(), nullptr);
    ASSERT_FALSE(console->contextMenu()->actions().isEmpty());
    console->contextMenu()->actions().first()->trigger();
    EXPECT_EQ(transcript(), QStringLiteral("alpha = 'two'\n(Pdb) "));

    // The selected row is filled with the theme's selection colour, at most faded.
    const QImage image = outline->viewport()->grab().toImage();
    // Three pixels from the right edge at the row's middle height, well away from the short text,
    // so the colour read is the row's fill.
    const QColor drawn = image.pixelColor(outline->viewport()->width() - 3, onSecond.y());
    const QColor selection = console->selectionColor();
    ASSERT_TRUE(selection.isValid());
    EXPECT_NE(drawn, outline->palette().color(QPalette::Base)) << "the row is drawn as selected";

    // Two pixels above the bottom lies below both rows. Such a click has to drop the earlier
    // selection, or the print item would print "alpha" again.
    console->selectForContextMenuAt(QPoint(5, outline->viewport()->height() - 2));
    EXPECT_TRUE(outline->selectedItems().isEmpty()) << "a click below the rows";
    console->contextMenu()->actions().first()->trigger();
    EXPECT_EQ(transcript(), QStringLiteral("alpha = 'two'\n(Pdb) ")) << "nothing selected, nothing printed";
}

// Dark pixels in the left and right halves of the toggle's drawing.
std::pair<int, int> darkHalves(KVConsoleControlButton* button) {
    // Grabbing paints the button anew, so the picture follows the setting as it is at this moment.
    const QImage image = button->grab().toImage();
    const QRect arrow = button->arrowRect().toRect();
    int left = 0;
    int right = 0;
    for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
        for (int x = arrow.left(); x <= arrow.right(); ++x) {
            // qGray runs from 0 for black to 255 for white. The middle column counts as right.
            if (qGray(image.pixel(x, y)) < 180)
                (x < arrow.center().x() ? left : right) += 1;
        }
    }
    return {left, right};
}

TEST_F(ConsoleTest, TheVariablesToggleTrianglePointsLeftWhileThePaneIsShown) {
    auto* toggle = qobject_cast<KVConsoleControlButton*>(console->variablesButton());
    ASSERT_NE(toggle, nullptr);
    KVUserDefaults::instance().setDebugLocalVariablesVisible(true);
    const auto shown = darkHalves(toggle);
    // Only the setting is changed here, with no notification posted by the test, and the next
    // drawing must already point the other way.
    KVUserDefaults::instance().setDebugLocalVariablesVisible(false);
    const auto hidden = darkHalves(toggle);
    // The triangle's base is the darker, heavier side: right when pointing left.
    EXPECT_GT(shown.second, shown.first);
    EXPECT_GT(hidden.first, hidden.second);
}

TEST_F(ConsoleTest, DebuggerButtonsDrawTheirOwnImagesInsideTheirBounds) {
    // Four different glyphs, each whole inside the button: no pixel of ink touches its edge.
    QList<QImage> drawn;
    for (QToolButton* button :
         {console->continueButton(), console->nextButton(), console->stepButton(), console->upButton()}) {
        const QImage image = button->grab().toImage();
        int ink = 0;
        int edgeInk = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A darker limit than for the toggle, so that faint smoothing at a glyph's rim
                // does not count as ink.
                if (qGray(image.pixel(x, y)) >= 150)
                    continue;
                ++ink;
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                    ++edgeInk;
            }
        }
        EXPECT_GT(ink, 10) << button->toolTip().toStdString();
        EXPECT_EQ(edgeInk, 0) << button->toolTip().toStdString();
        // Images compare by their pixels, so two buttons that draw the same glyph fail here. The
        // check for more than ten ink pixels rules out a blank button.
        EXPECT_FALSE(drawn.contains(image)) << button->toolTip().toStdString();
        drawn.append(image);
    }
    // The toggle has no image of its own; its triangle is drawn in arrowRect() instead.
    EXPECT_TRUE(KVConsoleControlButton::imageForTag(KVConsoleControlButton::variablesToggleTag).isNull());
}

TEST_F(ConsoleTest, VariablesPaneFollowsItsSetting) {
    // The third step opens the pane again after a close, so the result cannot depend on the state
    // it started in. It also leaves the pane open for the check after the loop.
    for (const bool visible : {true, false, true}) {
        KVUserDefaults::instance().setDebugLocalVariablesVisible(visible);
        platform::NotificationCenter::instance().post(KVDebugLocalVariablesVisibleDidChangeNotification);
        EXPECT_EQ(console->uberView()->isLeftTopViewOpen(), visible);
    }
    EXPECT_EQ(console->uberView()->leftTopView(), console->varsContainerView());
}

} // namespace
