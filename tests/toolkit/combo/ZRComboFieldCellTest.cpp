// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "ComboFieldFixture.h"

#include "platform/Images.h"
#include "toolkit/combo/ZRComboFieldCell.h"
#include "toolkit/combo/ZRComboFieldListItem.h"
#include "toolkit/combo/ZRComboFieldListView.h"

#include <QPainter>
#include <QTest>

namespace combotest {
namespace {

// Checks the geometry and drawing of the combo field's cell, its trailing buttons, icon, progress
// bar and list rows. Some tests work on a bare cell or row and compare rectangles worked out from
// fixed sizes; the others use the fixture's shown field, send it mouse events and look at its
// pictures or the recorded drags. Pictures are compared by cacheKey where identity matters and by
// pixels where only the look does.
QPixmap icon16() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return pixmap;
}

// With the icon, text starts at x 18 and takes the remaining 200 - 18 = 182; the editor is 2
// narrower, 180. Buttons take their own width off it: 180 - 36 = 144. Without an icon the editor
// gets 200 - 2 = 198. Rounded cells put the text at y 0 and not 1.
TEST(ComboFieldCell, FramesMakeRoomForTheIconAndTheButtons) {
    struct Case {
        const char* name;
        bool image;
        bool rounded;
        QRectF buttons;
        QRectF imageFrame, textFrame, editingFrame;
        double widthAdded;
    } cases[] = {
        {"icon", true, false, QRectF(), QRectF(3, 3, 16, 16), QRectF(18, 1, 182, 22), QRectF(18, 1, 180, 22),
         18},
        {"icon, rounded", true, true, QRectF(), QRectF(3, 3, 16, 16), QRectF(18, 0, 182, 22),
         QRectF(18, 0, 180, 22), 18},
        {"no icon", false, false, QRectF(), QRectF(), QRectF(0, 1, 200, 22), QRectF(0, 1, 198, 22), 2},
        {"icon and buttons", true, false, QRectF(150, 3, 36, 16), QRectF(3, 3, 16, 16),
         QRectF(18, 1, 182, 22), QRectF(18, 1, 144, 22), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRComboFieldCell cell;
        if (c.image)
            cell.setImage(icon16());
        const QRectF frame(0, 0, 200, 22);
        EXPECT_EQ(cell.imageFrameForCellFrame(frame), c.imageFrame);
        EXPECT_EQ(cell.textFrameForCellFrame(frame, c.rounded), c.textFrame);
        EXPECT_EQ(cell.editingFrameForCellFrame(frame, c.buttons, c.rounded), c.editingFrame);
        EXPECT_EQ(cell.cellSizeForTextSize(QSizeF(100, 22)), QSizeF(100 + c.widthAdded, 22));
        EXPECT_EQ(cell.cursorRectForCellFrame(frame).left(), c.widthAdded);
    }
}

TEST(ComboFieldCell, ACopySharesTheImageAndTheDragImageFadesIt) {
    ZRComboFieldCell cell;
    cell.setImage(icon16());
    // Equal cache keys mean the copy refers to the same pixmap data and did not duplicate it.
    EXPECT_EQ(cell.copy()->image().cacheKey(), cell.image().cacheKey());
    EXPECT_FALSE(cell.drawsBackground());

    QFont font;
    font.setPixelSize(12);
    const QImage drag =
        cell.imageForDraggingWithFrame(QRectF(0, 0, 120, 22), QStringLiteral("http://a"), font);
    ASSERT_EQ(drag.size(), QSize(120, 22));
    EXPECT_NEAR(qAlpha(drag.pixel(8, 8)), 178, 2); // the icon at 0.7
    EXPECT_EQ(qAlpha(drag.pixel(119, 0)), 0);
    int textPixels = 0;
    for (int x = 18; x < 120; ++x) {
        for (int y = 0; y < 22; ++y)
            textPixels += qAlpha(drag.pixel(x, y)) > 0 ? 1 : 0;
    }
    EXPECT_GT(textPixels, 10);
    EXPECT_TRUE(cell.imageForDraggingWithFrame(QRectF(), QStringLiteral("x"), font).isNull());
}

TEST_F(ComboFieldTest, TrailingButtonsLineUpFromTheRightAndNarrowTheEditor) {
    EXPECT_TRUE(field->buttonFrame().isEmpty());
    const int editorWidthWithout = editor()->width();
    QPushButton* first = field->addButtonWithSize(QSize(16, 16));
    QPushButton* second = field->addButtonWithSize(QSize(20, 16));
    // The first button ends 25 short of the field's width: 259 + 16 = 275. The second goes to its
    // left with a gap of 1: 259 - 1 - 20 = 238. Together they span 20 + 1 + 16 = 37, which is what
    // the editor loses.
    EXPECT_EQ(first->geometry(), QRect(259, 3, 16, 16));
    EXPECT_EQ(second->geometry(), QRect(238, 3, 20, 16));
    EXPECT_EQ(field->buttonFrame(), QRectF(238, 3, 37, 16));
    EXPECT_EQ(editor()->width(), editorWidthWithout - 37);
    // The tag is an ordinary dynamic property looked up by value; an unknown one gives null.
    second->setProperty("tag", 5);
    EXPECT_EQ(field->buttonWithTag(5), second);
    EXPECT_EQ(field->buttonWithTag(6), nullptr);

    field->resize(400, 22); // they keep their distance from the right edge
    EXPECT_EQ(first->geometry(), QRect(359, 3, 16, 16));
    field->removeButton(first);
    EXPECT_EQ(field->buttons().size(), 1);
    // The second button keeps its place, 238 + 100 = 338, and does not slide into the gap.
    EXPECT_EQ(field->buttonFrame(), QRectF(338, 3, 20, 16));
}

TEST_F(ComboFieldTest, TheFieldShowsTheDefaultIconOnceInAWindow) {
    EXPECT_FALSE(field->image().isNull());
    EXPECT_EQ(field->image().cacheKey(), platform::imageNamed(QStringLiteral("default_favicon")).cacheKey());
    EXPECT_EQ(editor()->x(), 18); // 16 of icon and 2
}

TEST_F(ComboFieldTest, TheProgressBarIsDrawnOnlyAboveATenth) {
    field->awakeFromNib();
    ASSERT_FALSE(field->progressImage().isNull());
    field->setProgress(0);
    const QImage none = field->grab().toImage();
    // The limit itself still draws nothing; the bar starts strictly above 0.1.
    field->setProgress(0.1);
    EXPECT_EQ(field->grab().toImage(), none);
    field->setProgress(0.11);
    EXPECT_NE(field->grab().toImage(), none);
    field->setProgress(1.0);
    // Complete progress spans the full 300 but only 21 of the 22 in height.
    EXPECT_EQ(field->progressBarRectForBounds(QRectF(field->rect())), QRectF(0, 0, 300, 21));
    EXPECT_EQ(field->progressClipRectForBounds(QRectF(field->rect())), QRectF(0, 0, 300, 21));
}

TEST_F(ComboFieldTest, ClickingTheIconSelectsAllAndDraggingAsksTheDelegate) {
    field->setStringValue(QStringLiteral("http://a"));
    const QPoint onIcon(10, 11);
    // A drag needs both the operation announced and a true result from the write; announcing
    // nothing blocks it even though writes is true.
    struct Case {
        const char* name;
        ZRComboFieldDelegate::Operations operations;
        bool writes;
        int drags;
    } cases[] = {
        {"writes", ZRComboFieldDelegate::WriteDataToPasteboard, true, 1},
        {"refuses", ZRComboFieldDelegate::WriteDataToPasteboard, false, 0},
        {"does not answer", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.operations = c.operations;
        delegate.writes = c.writes;
        field->drags = 0;
        // Cleared so that the selection found after the press can only come from the press.
        editor()->deselect();
        QTest::mousePress(field, Qt::LeftButton, {}, onIcon);
        EXPECT_EQ(editor()->selectedText(), QStringLiteral("http://a"));
        // Built by hand to say that no button changed while the left one is held down, which is
        // what a dragging move looks like.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 11), field->mapToGlobal(QPointF(30, 11)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &move);
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(30, 11));
        EXPECT_EQ(field->drags, c.drags);
        if (c.drags) {
            EXPECT_EQ(field->lastImage.size(), field->size());
            EXPECT_EQ(field->lastText, QStringLiteral("http://a"));
        }
    }
    // A press off the icon never drags.
    delegate.operations = ZRComboFieldDelegate::WriteDataToPasteboard;
    delegate.writes = true;
    field->drags = 0;
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(295, 11));
    QMouseEvent move(QEvent::MouseMove, QPointF(280, 11), field->mapToGlobal(QPointF(280, 11)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &move);
    EXPECT_EQ(field->drags, 0);
}

TEST(ComboFieldRows, LabelsAndHighlightShapesFollowThePositionInTheList) {
    ZRComboFieldListItem row;
    row.setLabelMarginLeft(16);
    // The margin of 16 plus an inset of 5 gives 21; the width is 300 - 21 - 5 = 274, and 2 off top
    // and bottom leaves 16.
    EXPECT_EQ(row.labelRectForBounds(QRectF(0, 0, 300, 20)), QRectF(21, 2, 274, 16));
    EXPECT_EQ(ZRComboFieldListItem::defaultHeight(), 20);
    EXPECT_EQ(row.reuseIdentifier(), QStringLiteral("ZRComboFieldListItem"));
    struct Case {
        bool first, last;
        // First contributes 5 and last 10, with no bit in common, so a lone row has 5 + 10 = 15.
        unsigned corners;
    } cases[] = {{true, true, 15}, {true, false, 5}, {false, true, 10}, {false, false, 0}};
    for (const Case& c : cases) {
        row.setFirst(c.first);
        row.setLast(c.last);
        EXPECT_EQ(row.highlightCorners(), c.corners) << c.first << c.last;
        // A rounded end leaves that corner's pixel outside the shape.
        const QPainterPath path = row.highlightPathForBounds(QRectF(0, 0, 300, 20));
        // The points lie a fifth of a pixel inside the left corners: square corners contain them,
        // rounded ones do not.
        EXPECT_EQ(path.contains(QPointF(0.2, 0.2)), !c.first);
        EXPECT_EQ(path.contains(QPointF(0.2, 19.8)), !c.last);
    }
}

TEST(ComboFieldRows, ASelectedRowIsHighlightedWithWhiteTextAndLongLabelsAreCut) {
    ZRComboFieldListView panel(QRect(0, 0, 120, 20));
    auto* row = new ZRComboFieldListItem(&panel);
    row->setGeometry(0, 0, 120, 20);
    row->setFirst(true);
    row->setLast(true);
    row->setLabelText(QStringLiteral("http://a.very.long.location/that/does/not/fit"));
    const QImage plain = row->grab().toImage();
    row->setSelected(true);
    const QImage selected = row->grab().toImage();
    EXPECT_NE(plain, selected);
    // Nothing is drawn in the right inset: the label ends before it.
    for (int x = 116; x < 120; ++x) {
        // Pixel (119, 10) serves as the background colour; the label stops at 120 - 5 = 115.
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(plain.pixel(x, y), plain.pixel(119, 10)) << x << "," << y;
    }
}

} // namespace
} // namespace combotest

namespace combotest {
namespace {

TEST_F(ComboFieldTest, AChangedImageIsAnnouncedOnce) {
    int changes = 0;
    QObject::connect(field, &ZRComboField::imageChanged, field, [&] { ++changes; });
    // Kept in a variable so that both calls pass the same pixmap; a second icon16() would have
    // another cache key.
    const QPixmap icon = icon16();
    field->setImage(icon);
    field->setImage(icon);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field->property("image").value<QPixmap>().cacheKey(), icon.cacheKey());
}

} // namespace
} // namespace combotest
