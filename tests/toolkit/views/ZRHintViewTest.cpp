// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRHintView.h"

#include <QImage>

#include <gtest/gtest.h>

// The expected numbers follow from a 300 by 100 area: 42 stays free on each side, so the text gets
// 300 - 84 = 216, and its centre lies at 100 / 2 = 50. The height depends on the font, so it is
// only required to be positive.
TEST(ZRHintViewTest, TextRectangleFollowsTheMetrics) {
    ZRHintView view;
    view.setHintText(QStringLiteral("Drop files here"));
    const QRectF text = view.hintTextRectForBounds(QRectF(0, 0, 300, 100));
    EXPECT_EQ(text.x(), 42.0);
    EXPECT_EQ(text.width(), 216.0);
    EXPECT_GT(text.height(), 0.0);
    EXPECT_NEAR(text.center().y(), 50.0, 0.01);

    // Widget y grows downwards, so an offset of 10 takes the centre from 50 to 40.
    view.setHintTextOffsetY(10);
    EXPECT_NEAR(view.hintTextRectForBounds(QRectF(0, 0, 300, 100)).center().y(), 40.0, 0.01)
        << "a positive offset moves the text up";

    // The minimum width wins over the bounds: starting at 22, the rectangle ends at 122 although
    // the area is only 50 wide.
    ZRHintButton button;
    button.setHintText(QStringLiteral("Open"));
    const QRectF narrow = button.hintTextRectForBounds(QRectF(0, 0, 50, 40));
    EXPECT_EQ(narrow.x(), 22.0);
    EXPECT_EQ(narrow.width(), 100.0) << "never narrower than 100";
    EXPECT_EQ(ZRHintView().hintTextRectForBounds(QRectF(0, 0, 300, 100)).height(), 0.0) << "no text";
}

TEST(ZRHintViewTest, PillIsBoundedAndKeptInside) {
    // Text this long cannot fit the 100-wide area, which puts the pill's upper width limits and
    // its left edge to work.
    const QString longHint(400, QLatin1Char('w'));
    const QSizeF small(100, 200);
    const QRectF viewText = ZRHintTextRect(ZRHintView::metrics(), longHint, small, 0);
    const QRectF viewPill = ZRHintPillRect(ZRHintView::metrics(), viewText, small, 0);
    EXPECT_LE(viewPill.width(), 400.0);
    EXPECT_EQ(viewPill.x(), 20.0) << "the view's pill keeps its left edge at 20";

    const QRectF buttonText = ZRHintTextRect(ZRHintButton::metrics(), longHint, small, 0);
    const QRectF buttonPill = ZRHintPillRect(ZRHintButton::metrics(), buttonText, small, 0);
    EXPECT_LE(buttonPill.width(), 300.0);
    EXPECT_EQ(buttonPill.x(), 0.0);
    // The text height varies with the font, so the expected pill height is computed from it: 28 is
    // added, then the sum is rounded down.
    EXPECT_EQ(buttonPill.height(), std::floor(buttonText.height() + 28));
}

TEST(ZRHintViewTest, WithoutTextOnlyTheColourIsDrawn) {
    ZRHintView view;
    view.resize(200, 60);
    view.setColor(Qt::red);
    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Leaving out DrawWindowBackground keeps Qt from filling the image first, so the pixels that
    // change come from the view's own painting.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(image.pixel(100, 30)), QColor(Qt::red));

    view.setHintText(QStringLiteral("Nothing selected"));
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(QColor(image.pixel(100, 30)), QColor(Qt::red)) << "the pill covers the middle";

    ZRHintButton button;
    button.resize(200, 60);
    // The image still holds the earlier view's pixels and must be reset, or an untouched pixel
    // could not be told from a painted one.
    image.fill(Qt::white);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(image.pixel(100, 30)), QColor(Qt::white)) << "a button without text draws nothing";
}
