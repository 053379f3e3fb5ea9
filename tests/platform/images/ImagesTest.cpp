// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Images.h"

#include <gtest/gtest.h>

using namespace platform;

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
                           "korvanedoc"};
    for (const char* name : names) {
        const QPixmap image = imageNamed(QString::fromLatin1(name));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_FALSE(imageDataNamed(QString::fromLatin1(name)).isNull()) << name;
        EXPECT_TRUE(imageNames().contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(imageNamed(QStringLiteral("PyDoc.png")).size(), imageNamed(QStringLiteral("PyDoc")).size());
}

TEST(Images, UnknownNamesGiveNoImage) {
    for (const char* name : {"", "nothing", "pydoc", "../images/PyDoc", "PyDoc.svg"}) {
        EXPECT_TRUE(imageNamed(QString::fromLatin1(name)).isNull()) << name;
        EXPECT_TRUE(imageResourcePath(QString::fromLatin1(name)).isEmpty()) << name;
    }
}
