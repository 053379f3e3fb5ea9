// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Images.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks the lookup of the program's images by name, as a QPixmap from imageNamed() and as a
// QImage from imageDataNamed(). The first test walks a fixed list of names that must load and be
// listed by imageNames(), the next looks at the pixels of a rendered drawing, and the last gives
// names that must yield a null image and an empty resource path.
TEST(Images, EveryNamedImageOfTheProgramIsThere) {
    const char* names[] = {"PyDoc",
                           "flat_tab_normal",
                           "flat_tab_selected",
                           "flat_tab_non_main_normal",
                           "flat_tab_hover",
                           "flat_overflow_normal",
                           "flat_overflow_non_main",
                           "flat_overflow_pressed",
                           "close_button",
                           "close_button_pressed",
                           "default_favicon",
                           "location_field_progress_indicator_rounded",
                           "combo_field_progress_indicator",
                           "korvanedoc",
                           "right_facing_triangle"};
    for (const char* name : names) {
        const QPixmap image = imageNamed(QString::fromLatin1(name));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_FALSE(imageDataNamed(QString::fromLatin1(name)).isNull()) << name;
        EXPECT_TRUE(imageNames().contains(QString::fromLatin1(name))) << name;
    }
    // The extension may be given or left out; both spellings must reach an image of the same size.
    EXPECT_EQ(imageNamed(QStringLiteral("PyDoc.png")).size(), imageNamed(QStringLiteral("PyDoc")).size());
}

// A drawing is rendered at the size it gives itself: the triangle fills its middle and leaves
// its corners clear.
TEST(Images, DrawingsAreRenderedAtTheirOwnSize) {
    for (const char* name : {"right_facing_triangle", "right_facing_triangle.svg"}) {
        SCOPED_TRACE(name);
        const QImage image = imageDataNamed(QString::fromLatin1(name));
        // The size is asserted first because the pixel reads below, up to (15, 15), need a 16 by
        // 16 image.
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(8, 8).alpha(), 255);
        EXPECT_LT(image.pixelColor(8, 8).lightness(), 128);
        for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0);
        const QPixmap pixmap = imageNamed(QString::fromLatin1(name));
        // Compared in device-independent units, so a pixmap holding more pixels for a high-density
        // screen still counts as 16 by 16.
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16));
    }
}

TEST(Images, UnknownNamesGiveNoImage) {
    // Lookup is exact: "pydoc" differs in case, "PyDoc.svg" has the wrong extension, and a name
    // with a path in it is not followed.
    for (const char* name : {"", "nothing", "pydoc", "../images/PyDoc", "PyDoc.svg"}) {
        EXPECT_TRUE(imageNamed(QString::fromLatin1(name)).isNull()) << name;
        EXPECT_TRUE(imageResourcePath(QString::fromLatin1(name)).isEmpty()) << name;
    }
}
