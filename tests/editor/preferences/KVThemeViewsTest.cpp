// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVColorPickerButtonCell.h"
#include "editor/preferences/KVColorPickerCell.h"
#include "editor/preferences/KVThemeRulesNameTableCell.h"
#include "editor/preferences/KVThemeRulesTableView.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

// These tests check how the theme table and its cells draw. The first compares the static
// rectangle functions with worked numbers; the others render a widget into a white image and probe
// single pixels for the grid, swatch or text colour. The tables get their model, colours and size
// before they are rendered, and their pixel positions come from visualRect, so they follow the
// layout.
TEST(KVThemeViews, CellRectanglesSitOnWholeOrHalfPixels) {
    struct Case {
        const char* name;
        QRectF (*function)(const QRectF&);
        QRectF frame;
        QRectF expected;
    };
    // In the swatch case the expected numbers follow from dropping fractions: x 10.7 becomes 10
    // and then 9.5, y 20.2 becomes 20 and then 20.5, and the size is 30 by 16. Both button cases
    // give the same rectangle, so 44.8 counts as 44, not 45, and 44 - 9 leaves 35. The name's
    // title moves 3 to the right but keeps its right edge; its background gives up the top line.
    const Case cases[] = {
        {"swatch border",
         &KVColorPickerCell::borderRectForCellFrame,
         {10.7, 20.2, 30.9, 16.5},
         {9.5, 20.5, 30, 16}},
        {"button border",
         &KVColorPickerButtonCell::borderRectForCellFrame,
         {0, 0, 44, 26},
         {4.5, 5.5, 35, 15}},
        {"button border, fractions",
         &KVColorPickerButtonCell::borderRectForCellFrame,
         {0.6, 0.6, 44.8, 26.8},
         {4.5, 5.5, 35, 15}},
        {"name title", &KVThemeRulesNameTableCell::titleRectForBounds, {0, 10, 100, 18}, {3, 10, 97, 18}},
        {"name background",
         &KVThemeRulesNameTableCell::backgroundRectForBounds,
         {0, 10, 100, 18},
         {0, 11, 100, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.function(c.frame), c.expected);
    }
}

TEST(KVThemeViews, ASelectedRuleRowIsMarkedByTwoGridLinesNotAFill) {
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            model.setItem(row, column, new QStandardItem());
    // The view does not own its model; the model is declared first so that it outlives the table.
    KVThemeRulesTableView table;
    table.setModel(&model);
    table.resize(200, 150);
    table.setBackgroundColor(QColor(Qt::white));
    table.setGridColor(QColor(Qt::red));
    table.show();
    table.selectRow(1);

    const QRect row = table.visualRect(model.index(1, 0)).united(table.visualRect(model.index(1, 1)));
    QImage image(table.viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    table.viewport()->render(&image);
    const int x = row.center().x();
    EXPECT_EQ(QColor(image.pixel(x, row.top())), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(x, row.bottom())), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(x, row.center().y())), QColor(Qt::white)) << "no filled highlight";
    const QRect other = table.visualRect(model.index(0, 0));
    EXPECT_NE(QColor(image.pixel(other.center().x(), other.top())), QColor(Qt::red));
}

TEST(KVThemeViews, TheColourButtonDrawsItsSwatchInsideItsInset) {
    KVColorPickerButtonCell button;
    button.resize(44, 26);
    button.setFillColor(QColor(Qt::blue));
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves the pixels the button does not paint as
    // they were filled. (22, 13) is the middle of the 44 by 26 button; (2, 2) lies outside the
    // border, which starts at (4.5, 5.5).
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(image.pixel(22, 13)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
}

TEST(KVThemeViews, RuleCellsDrawWhatTheirValuesCarry) {
    QStandardItemModel model(1, 3);
    KVAttributedText name;
    name.text = QStringLiteral("Keyword");
    name.format.setBackground(QColor(Qt::yellow));
    name.format.setForeground(QColor(Qt::black));
    auto* nameItem = new QStandardItem();
    nameItem->setData(QVariant::fromValue(name), Qt::UserRole);
    model.setItem(0, 0, nameItem);
    auto* colourItem = new QStandardItem();
    colourItem->setData(QColor(Qt::blue), Qt::UserRole);
    model.setItem(0, 1, colourItem);
    model.setItem(0, 2, new QStandardItem()); // no colour: nothing drawn

    KVThemeRulesTableView table;
    table.setModel(&model);
    // setItemDelegateForColumn does not take ownership, so the table is passed as parent and
    // deletes the delegates.
    table.setItemDelegateForColumn(0, new KVThemeRulesNameTableCell(&table));
    table.setItemDelegateForColumn(1, new KVColorPickerCell(&table));
    table.setItemDelegateForColumn(2, new KVColorPickerCell(&table));
    table.setBackgroundColor(QColor(Qt::white));
    table.setGridColor(QColor(Qt::red));
    table.resize(400, 100);
    table.setRowHeight(0, 20);
    table.show();

    QImage image(table.viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    table.viewport()->render(&image);
    const QRect nameCell = table.visualRect(model.index(0, 0));
    const QRect colourCell = table.visualRect(model.index(0, 1));
    const QRect emptyCell = table.visualRect(model.index(0, 2));

    EXPECT_EQ(QColor(image.pixel(nameCell.right() - 2, nameCell.bottom() - 1)), QColor(Qt::yellow));
    EXPECT_NE(QColor(image.pixel(nameCell.right() - 2, nameCell.top())), QColor(Qt::yellow))
        << "not its top line";
    int dark = 0;
    // Only the black text falls below the limit of 100: red and yellow both have a lightness of
    // 127, so grid and background add nothing.
    for (int x = nameCell.left(); x < nameCell.left() + 60; ++x)
        for (int y = nameCell.top(); y <= nameCell.bottom(); ++y)
            dark += QColor(image.pixel(x, y)).lightness() < 100;
    EXPECT_GT(dark, 10) << "the name's text";
    EXPECT_EQ(QColor(image.pixel(colourCell.center())), QColor(Qt::blue));
    // The swatch's border begins half a pixel left of the cell, so its line may land in the column
    // before the cell or in the cell's first one; either is accepted.
    const QColor leftEdge(image.pixel(colourCell.left() - 1, colourCell.center().y()));
    const QColor firstColumn(image.pixel(colourCell.left(), colourCell.center().y()));
    EXPECT_TRUE(leftEdge == QColor(Qt::red) || firstColumn == QColor(Qt::red))
        << "outlined in the grid colour";
    EXPECT_EQ(QColor(image.pixel(emptyCell.center())), QColor(Qt::white));
}
