// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindView.h"
#include "workspace/find/KVFindResultsCell.h"

#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A find view with every control the pane gives it.
struct FindViewControls {
    // The view comes first among the members because the controls below are created with it as
    // their Qt parent. It also deletes them when it is destroyed, so the raw pointers need no
    // cleanup.
    KVFindView view;
    QComboBox* search = new QComboBox(&view);
    QComboBox* replace = new QComboBox(&view);
    QTreeWidget* scroll = new QTreeWidget(&view);
    QComboBox* scope = new QComboBox(&view);
    QProgressBar* spinner = new QProgressBar(&view);
    QPushButton* replaceButton = new QPushButton(&view);
    QPushButton* searchButton = new QPushButton(&view);
    QLabel* label = new QLabel(&view);
    QPushButton* previous = new QPushButton(&view);
    QPushButton* next = new QPushButton(&view);

    FindViewControls() {
        view.setSearchComboBox(search);
        view.setReplaceComboBox(replace);
        view.setScrollView(scroll);
        view.setScopePopUpButton(scope);
        view.setBusySpinner(spinner);
        view.setReplaceButton(replaceButton);
        view.setSearchButton(searchButton);
        view.setResultCountLabel(label);
        view.setNextPreviousButtons(previous, next);
        // Both tests rely on the busy state: setBusy(false) hides the spinner even where there is
        // room for it, which would look like a control that gave way too early.
        view.setBusy(true);
    }
    void layOut(int width) {
        // The view is never shown, so its layout is run by hand after the resize. For the same
        // reason the tests read isHidden(), since isVisible() is false for a child of an unshown
        // parent.
        view.resize(width, 300);
        view.layoutSubviews();
    }
};

} // namespace

// One view goes through the widths from wide to narrow. The label is gone by 300, the replace
// button by 270, the spinner and scope by 250, and the search button and both arrows by 170.
TEST(KVFindView, ControlsGiveWayOneByOneAsThePaneNarrows) {
    FindViewControls c;
    const struct {
        int width;
        bool label, spinner, replaceButton, scope, searchButton, nextPrevious;
    } cases[] = {
        {400, true, true, true, true, true, true},       {300, false, true, true, true, true, true},
        {270, false, true, false, true, true, true},     {250, false, false, false, false, true, true},
        {170, false, false, false, false, false, false},
    };
    for (const auto& k : cases) {
        c.layOut(k.width);
        EXPECT_EQ(!c.label->isHidden(), k.label) << k.width;
        EXPECT_EQ(!c.spinner->isHidden(), k.spinner) << k.width;
        EXPECT_EQ(!c.replaceButton->isHidden(), k.replaceButton) << k.width;
        EXPECT_EQ(!c.scope->isHidden(), k.scope) << k.width;
        EXPECT_EQ(!c.searchButton->isHidden(), k.searchButton) << k.width;
        EXPECT_EQ(!c.previous->isHidden(), k.nextPrevious) << k.width;
        EXPECT_EQ(!c.next->isHidden(), k.nextPrevious) << k.width;
    }

    // From the bottom: the search field 32 below the top edge's 22-high strip, the results 39 up.
    c.layOut(500);
    // The search field ends at 66 + 334 = 400 and the replace field at 66 + 421 = 487. The results
    // end at 83 + 178 = 261, which leaves the 39 below them in the 300-high pane.
    EXPECT_EQ(c.search->geometry(), QRect(66, 10, 334, 22));
    EXPECT_EQ(c.replace->geometry(), QRect(66, 35, 421, 22));
    EXPECT_EQ(c.scroll->geometry(), QRect(0, 83, 500, 178));
    // The arrows keep to the right end: 462 + 28 = 490 leaves 10 to the edge, and 432 + 28 = 460
    // leaves a gap of 2 between them.
    EXPECT_EQ(c.next->geometry(), QRect(462, 270, 28, 22));
    EXPECT_EQ(c.previous->geometry(), QRect(432, 270, 28, 22));
    // Idle, the spinner is not shown; the count keeps its place.
    const QRect count = c.label->geometry();
    // No layOut() follows, so setBusy() itself has to hide the spinner.
    c.view.setBusy(false);
    EXPECT_TRUE(c.spinner->isHidden());
    EXPECT_EQ(c.label->geometry(), count);
    c.layOut(120);
    // With the margins seen at 500 (166 and 79) the fields would be -46 and 41 wide; both stay at
    // 100 instead.
    EXPECT_EQ(c.search->width(), 100);
    EXPECT_EQ(c.replace->width(), 100);
}

// With the option check boxes the bottom strip never overlaps itself or leaves the pane, and
// its controls go from the right end first.
TEST(KVFindView, TheOptionBoxesShareTheBottomStripWithoutOverlapping) {
    FindViewControls c;
    auto* matchCase = new QCheckBox(QStringLiteral("Match Case"), &c.view);
    auto* useRegex = new QCheckBox(QStringLiteral("Regular Expression"), &c.view);
    auto* wrapAround = new QCheckBox(QStringLiteral("Wrap Around"), &c.view);
    c.view.setOptionCheckBoxes(matchCase, useRegex, wrapAround);
    // The scope and the arrows are left out of this list because they outlast controls beside
    // them: in the test above the scope still shows at 270 without the label, and the arrows at
    // 250 without the spinner.
    const QList<QWidget*> inOrder{matchCase, useRegex, wrapAround, c.spinner, c.label};
    const QList<QWidget*> strip = QList<QWidget*>{c.scope} + inOrder + QList<QWidget*>{c.previous, c.next};

    c.layOut(1200);
    // The loop below skips hidden controls, so this first makes sure that there is a width at
    // which the whole strip shows.
    for (QWidget* w : strip)
        EXPECT_FALSE(w->isHidden()) << w->metaObject()->className();
    for (int width = 1200; width >= 170; width -= 5) {
        c.layOut(width);
        for (QWidget* a : strip) {
            if (a->isHidden())
                continue;
            EXPECT_LE(a->geometry().right(), width) << width;
            for (QWidget* b : strip) {
                // A widget intersects itself, hence a != b. Neighbours that merely touch do not
                // intersect.
                if (a != b && !b->isHidden()) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry())) << width;
                }
            }
        }
        // What shows is a run from the left: once one control gives way, all right of it have.
        bool hiddenBefore = false;
        for (QWidget* w : inOrder) {
            if (hiddenBefore) {
                EXPECT_TRUE(w->isHidden()) << width;
            }
            // Once set, the flag stays set: if Wrap Around is hidden, the spinner and the label
            // after it must be hidden too.
            hiddenBefore = hiddenBefore || w->isHidden();
        }
    }
}

TEST(KVFindResultsCell, PythonPathsGetAnIconInTheIndentationAndAShiftedTitle) {
    // The origin is not zero, so a rectangle that ignored it would not match. For a Python path
    // the icon starts 38 left of the bounds, at 62, and the title at 62 + 16 + 4 = 82. The title
    // still ends at 300, so its width grows from 200 to 218.
    const QRect bounds(100, 20, 200, 18);
    const struct {
        QString text;
        bool filePath;
        QRect image;
        QRect title;
    } cases[] = {
        {QStringLiteral("~/p/main.py"), true, QRect(62, 20, 16, 16), QRect(82, 19, 218, 18)},
        {QStringLiteral("~/p/notes.txt"), false, QRect(100, 20, 16, 16), QRect(100, 19, 200, 18)},
        // A preview line that ends in a Python name is drawn like a file row.
        {QStringLiteral("  3: import main.py"), true, QRect(62, 20, 16, 16), QRect(82, 19, 218, 18)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KVFindResultsCell::isFilePathCell(c.text), c.filePath) << c.text.toStdString();
        EXPECT_EQ(KVFindResultsCell::imageRectForBounds(bounds, c.text), c.image) << c.text.toStdString();
        EXPECT_EQ(KVFindResultsCell::titleRectForBounds(bounds, c.text), c.title) << c.text.toStdString();
    }
    EXPECT_EQ(KVFindResultsCell::preferredIconSize(), QSize(16, 16));
}
