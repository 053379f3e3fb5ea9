// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindResultsCell.h"
#include "workspace/find/KVFindView.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(KVFindView, ControlsGiveWayOneByOneAsThePaneNarrows)
{
    KVFindView view;
    auto* search = new QComboBox(&view);
    auto* replace = new QComboBox(&view);
    auto* scroll = new QTreeWidget(&view);
    auto* scope = new QComboBox(&view);
    auto* spinner = new QProgressBar(&view);
    auto* replaceButton = new QPushButton(&view);
    auto* searchButton = new QPushButton(&view);
    auto* label = new QLabel(&view);
    view.setSearchComboBox(search);
    view.setReplaceComboBox(replace);
    view.setScrollView(scroll);
    view.setScopePopUpButton(scope);
    view.setBusySpinner(spinner);
    view.setReplaceButton(replaceButton);
    view.setSearchButton(searchButton);
    view.setResultCountLabel(label);

    const struct {
        int width;
        bool label, spinner, replaceButton, scope, searchButton;
    } cases[] = {
        {400, true, true, true, true, true},     {330, false, true, true, true, true},
        {300, false, false, true, true, true},   {250, false, false, false, false, true},
        {170, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        view.resize(c.width, 300);
        view.layoutSubviews();
        EXPECT_EQ(!label->isHidden(), c.label) << c.width;
        EXPECT_EQ(!spinner->isHidden(), c.spinner) << c.width;
        EXPECT_EQ(!replaceButton->isHidden(), c.replaceButton) << c.width;
        EXPECT_EQ(!scope->isHidden(), c.scope) << c.width;
        EXPECT_EQ(!searchButton->isHidden(), c.searchButton) << c.width;
    }

    // From the bottom: the search field 32 below the top edge's 22-high strip, the results 39 up.
    view.resize(500, 300);
    view.layoutSubviews();
    EXPECT_EQ(search->geometry(), QRect(66, 10, 334, 22));
    EXPECT_EQ(replace->geometry(), QRect(66, 35, 421, 22));
    EXPECT_EQ(scroll->geometry(), QRect(0, 83, 500, 178));
    view.resize(120, 300);
    view.layoutSubviews();
    EXPECT_EQ(search->width(), 100);
    EXPECT_EQ(replace->width(), 100);
}

TEST(KVFindResultsCell, PythonPathsGetAnIconInTheIndentationAndAShiftedTitle)
{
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
