// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/FontCatalog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using platform::FontCatalog;

// Checks how FontCatalog turns a requested family, face and size into a font that exists on the
// machine. A name goes through machineFamily() to an installed family, hasFamily() says whether
// that family is there, and font() joins the result with a face and a clamped pixel size, or gives
// an empty optional. The tests share no state, but the expected names need the DejaVu Sans, Sans
// Mono and Serif families installed.
TEST(FontCatalog, CarriesThePlatformFacesOntoTheDejaVuFamilies) {
    const struct {
        const char* name;
        const char* machine;
    } rows[] = {
        {"Menlo", "DejaVu Sans Mono"},  {"Monaco", "DejaVu Sans Mono"},      {"menlo", "DejaVu Sans Mono"},
        {"Helvetica", "DejaVu Sans"},   {"Times New Roman", "DejaVu Serif"}, {"DejaVu Serif", "DejaVu Serif"},
        {"Courier New", "Courier New"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FontCatalog::machineFamily(QString::fromLatin1(row.name)), QString::fromLatin1(row.machine))
            << row.name;
        // Courier New maps to itself, so whether it is present depends on the machine; presence is
        // asserted just for rows that end at a DejaVu family.
        if (QString::fromLatin1(row.machine).startsWith(QLatin1StringView("DejaVu"))) {
            EXPECT_TRUE(FontCatalog::hasFamily(QString::fromLatin1(row.name))) << row.name;
        }
    }
}

TEST(FontCatalog, KnowsOnlyInstalledFamilies) {
    EXPECT_FALSE(FontCatalog::hasFamily(QStringLiteral("No Such Family Anywhere")));
    EXPECT_FALSE(FontCatalog::hasFamily(QString()));
    // An unknown family gives an empty optional, not a substitute font, so callers must test the
    // result before using it.
    EXPECT_FALSE(FontCatalog::font(QStringLiteral("No Such Family Anywhere"), QString(), 12).has_value());
}

TEST(FontCatalog, FixedPitchFamilyIsAnInstalledFixedPitchFamily) {
    const QString family = FontCatalog::fixedPitchFamily();
    EXPECT_EQ(family, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(FontCatalog::hasFamily(family));
    EXPECT_TRUE(QFontDatabase::isFixedPitch(family));
}

TEST(FontCatalog, MakesFontsOfFamilyFaceAndSize) {
    const struct {
        const char* family;
        const char* face;
        double size;
        const char* machine;
        bool bold;
        bool italic;
        // Whole pixels: the 9.6 in the last row rounds to 10, where truncation would give 9.
        int pixelSize;
    } rows[] = {
        {"Menlo", "", 12, "DejaVu Sans Mono", false, false, 12},
        {"Menlo", "bold", 13, "DejaVu Sans Mono", true, false, 13},
        {"Menlo", "italic", 11, "DejaVu Sans Mono", false, true, 11},
        {"Menlo", "bold italic", 14, "DejaVu Sans Mono", true, true, 14},
        {"Times New Roman", "italic", 10, "DejaVu Serif", false, true, 10},
        {"Helvetica", "bold", 9, "DejaVu Sans", true, false, 9},
        {"DejaVu Sans", "Bold Italic", 9.6, "DejaVu Sans", true, true, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.family) + " / " + row.face);
        const auto font =
            FontCatalog::font(QString::fromLatin1(row.family), QString::fromLatin1(row.face), row.size);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->family(), QString::fromLatin1(row.machine));
        EXPECT_EQ(font->bold(), row.bold);
        EXPECT_EQ(font->italic(), row.italic);
        EXPECT_EQ(font->pixelSize(), row.pixelSize);
        // What the machine resolves it to, not only what was asked for.
        const QFontInfo info(*font);
        // QFontInfo reports the font after matching, so a missing bold or italic face shows up
        // here even though the request above looks right.
        EXPECT_EQ(info.family(), QString::fromLatin1(row.machine));
        EXPECT_EQ(info.bold(), row.bold);
        EXPECT_EQ(info.italic(), row.italic);
    }
}

TEST(FontCatalog, KeepsSizesWithinWhatAFontCanTake) {
    const struct {
        double size;
        // Zero, negative and NaN sizes become 1; huge and infinite ones stop at largestFontSize.
        // NaN compares false with everything, so a plain lower-bound comparison could let it
        // through.
        int pixelSize;
    } rows[] = {
        {0, 1},
        {-5, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1e300, FontCatalog::largestFontSize},
        {std::numeric_limits<double>::infinity(), FontCatalog::largestFontSize},
    };
    for (const auto& row : rows) {
        const auto font = FontCatalog::font(QStringLiteral("Menlo"), QString(), row.size);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->pixelSize(), row.pixelSize) << row.size;
    }
}

TEST(FontCatalog, AFaceTheFamilyLacksGivesItsRegularFace) {
    const QString family = QStringLiteral("DejaVu Math TeX Gyre");
    // With exactly one style, a bold italic request cannot be met, which is the case under test; a
    // machine without such a family skips.
    if (!QFontDatabase::hasFamily(family) || QFontDatabase::styles(family).size() != 1)
        GTEST_SKIP() << "needs a family with a single face";
    const auto font = FontCatalog::font(family, QStringLiteral("bold italic"), 12);
    ASSERT_TRUE(font.has_value());
    EXPECT_FALSE(font->bold());
    EXPECT_FALSE(font->italic());
}
