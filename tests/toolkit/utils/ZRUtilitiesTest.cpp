// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/ZRUtilities.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Checks the colour, geometry, path, gradient, modifier, version and text-encoding helpers against
// literal values. Colours pass through rgba8, which reduces a QColor to four 8-bit channels, and
// expectRgba, which compares those channels under a label. The alignment and gradient tests need a
// painter, so they open one on a small QImage and check the aligned points or read pixels back.
struct Rgba {
    int r, g, b, a;
};

Rgba rgba8(const QColor& c) {
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

// Each channel has its own non-fatal check, so one failing colour reports all its wrong channels,
// with the label naming the case.
void expectRgba(const QColor& c, Rgba expected, const char* what) {
    const Rgba got = rgba8(c);
    EXPECT_EQ(got.r, expected.r) << what;
    EXPECT_EQ(got.g, expected.g) << what;
    EXPECT_EQ(got.b, expected.b) << what;
    EXPECT_EQ(got.a, expected.a) << what;
}

} // namespace

TEST(ZRUtilitiesTest, ColoursFromPackedValues) {
    expectRgba(ZRColorFromRGBValue(0x123456), {0x12, 0x34, 0x56, 255}, "rgb");
    expectRgba(ZRColorFromRGBValue(0xFF123456), {0x12, 0x34, 0x56, 255}, "top byte ignored");
    // In this form the low byte is alpha and red is on top: 0xDDDDDD7F splits into DD, DD, DD and
    // 7F, that is 221 three times and alpha 127.
    expectRgba(ZRColorFromRGBAValue(0xDDDDDD7F), {221, 221, 221, 127}, "rgba grey");
    expectRgba(ZRCGColorFromRGBAValue(0x00FF0080), {0, 255, 0, 128}, "drawing colour");
    const ZRGradient gradient = ZRGradientFromRGBValues(0xE1DFDF, 0xC2C1C2);
    expectRgba(gradient.startingColor(), {0xE1, 0xDF, 0xDF, 255}, "gradient start");
    expectRgba(gradient.endingColor(), {0xC2, 0xC1, 0xC2, 255}, "gradient end");
}

TEST(ZRUtilitiesTest, ColourTextForms) {
    EXPECT_EQ(ZRHexStringFromColor(QColor::fromRgbF(1, 0, 0, 1)), QStringLiteral("FF0000FF"));
    // 0.5 × 255 is 127.5, and the expected 7F is 127, so the hex form cuts the fraction off.
    // Reading the 8-bit channels of a colour parsed from 0.5 gives 128 in the next test.
    EXPECT_EQ(ZRHexStringFromColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5)), QStringLiteral("7F7F7F7F"));
    EXPECT_EQ(ZRHexStringFromColor(ZRColorFromRGBValue(0x0A0B0C)), QStringLiteral("0A0B0CFF"));
    EXPECT_TRUE(ZRHexStringFromColor(QColor()).isNull());

    EXPECT_EQ(ZRStringFromColor(QColor::fromRgbF(1, 1, 1, 1)),
              QStringLiteral("1.000000:1.000000:1.000000:1.000000"));
    EXPECT_EQ(ZRStringFromColor(QColor::fromRgbF(0, 0, 0, 0)),
              QStringLiteral("0.000000:0.000000:0.000000:0.000000"));
    EXPECT_EQ(ZRStringFromColor(QColor()), QStringLiteral(""));
    // QString compares null and empty as equal, so the line above can't tell them apart. An
    // invalid colour gives an empty but non-null string here, while the hex form gives a null one.
    EXPECT_FALSE(ZRStringFromColor(QColor()).isNull());
}

TEST(ZRUtilitiesTest, ColourFromText) {
    // The text needs exactly four parts split by colons; three or five give an invalid colour. The
    // channels are fractions of 255: 0.2 gives 51, 0.4 gives 102, and .25 gives 63.75, which
    // rounds to 64.
    const struct {
        const char* text;
        bool valid;
        // Compared only when valid is true, so the rejected rows leave it zeroed.
        Rgba expected;
    } cases[] = {
        {"1:0.5:0:1", true, {255, 128, 0, 255}},
        {"1.000000:1.000000:1.000000:1.000000", true, {255, 255, 255, 255}},
        {"  0.2: 0.4 :x:1", true, {51, 102, 0, 255}},      // blanks skipped, no number is 0
        {"0.5abc:1e0:.25:0.5", true, {128, 255, 64, 128}}, // numeric prefixes
        {"1:0:0", false, {}},
        {"1:0:0:1:0", false, {}},
        {"", false, {}},
        {"red", false, {}},
    };
    for (const auto& c : cases) {
        const QColor colour = ZRColorFromString(QString::fromUtf8(c.text));
        EXPECT_EQ(colour.isValid(), c.valid) << c.text;
        if (c.valid)
            expectRgba(colour, c.expected, c.text);
    }
    // Values beyond the range are kept, not clamped.
    EXPECT_GT(ZRColorFromString(QStringLiteral("1.5:0:0:1")).redF(), 1.4f);
    // The text form reads back to the same colour.
    const QColor orange = ZRColorFromString(QStringLiteral("1:0.5:0:1"));
    // Compares 16-bit channels. The six decimals of the text are finer than one step of 1/65535,
    // so the round trip loses nothing at this depth.
    EXPECT_EQ(ZRColorFromString(ZRStringFromColor(orange)).rgba64(), orange.rgba64());
}

TEST(ZRUtilitiesTest, GeometryHelpers) {
    // The outset applies to both sides of each axis: x goes from 10 to 8 and the width from 20 to
    // 24, y from 10 to 7 and the height from 20 to 26.
    EXPECT_EQ(ZRRectOutset(QRectF(10, 10, 20, 20), 2, 3), QRectF(8, 7, 24, 26));
    EXPECT_EQ(ZRRectMake(1, 2, 3, 4), QRectF(1, 2, 3, 4));

    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_EQ(ZRAlignPointToPixel(painter, QPointF(3.7, 8.2)), QPointF(3, 8));
    // Same floor as above, to (3, 8), then half a pixel is added on each axis.
    EXPECT_EQ(ZRAlignPointToPixelCenter(painter, QPointF(3.7, 8.2)), QPointF(3.5, 8.5));
    painter.translate(0.25, 0.25);
    // Device (3.95, 8.45) floors to (3, 8), which is (2.75, 7.75) in user space.
    EXPECT_EQ(ZRAlignPointToPixel(painter, QPointF(3.7, 8.2)), QPointF(2.75, 7.75));
}

TEST(ZRUtilitiesTest, RoundedRectangleFromCornerArcs) {
    QPainterPath path;
    path.addRect(0, 0, 1, 1); // replaced
    ZRContextAddRoundedRect(path, QRectF(10, 20, 40, 20), 5);
    EXPECT_EQ(path.boundingRect(), QRectF(10, 20, 40, 20));
    EXPECT_TRUE(path.contains(QPointF(30, 30)));
    EXPECT_TRUE(path.contains(QPointF(11, 30)));      // edge middle
    // The corner arc is centred on (15, 25) with radius 5. This point is about 6.4 away from the
    // centre and so outside, while (13, 23) is about 2.8 away and inside.
    EXPECT_FALSE(path.contains(QPointF(10.5, 20.5))); // corner cut off
    EXPECT_TRUE(path.contains(QPointF(13, 23)));      // inside the corner arc
    EXPECT_EQ(path.elementAt(0).x, 10.0);
    EXPECT_EQ(path.elementAt(0).y, 30.0) << "starts at the middle of the min-x edge";

    const ZRBezierPath rounded = ZRRoundedRectPath(QRectF(0, 0, 10, 10), 3, 2);
    EXPECT_EQ(rounded.lineWidth, 2.0);
    EXPECT_FALSE(rounded.path.contains(QPointF(0.2, 0.2)));
}

TEST(ZRUtilitiesTest, GradientAnglesCountUpward) {
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    const ZRGradient gradient(Qt::red, Qt::blue);
    // Angles count counter-clockwise on screen although y grows downward in Qt, so 270 runs from
    // the top edge to the bottom one. Each fill covers the whole image with opaque colours, so
    // nothing is left from the fill before it.
    gradient.fillRect(painter, QRectF(0, 0, 10, 10), 270); // start at the top
    // A threshold rather than 255, because the centre of row 0 lies 0.5 into a run of 10: about
    // 95% red, or 242.
    EXPECT_GT(qRed(image.pixel(5, 0)), 200);
    EXPECT_GT(qBlue(image.pixel(5, 9)), 200);
    gradient.fillRect(painter, QRectF(0, 0, 10, 10), 90); // start at the bottom
    EXPECT_GT(qBlue(image.pixel(5, 0)), 200);
    EXPECT_GT(qRed(image.pixel(5, 9)), 200);
    gradient.fillRect(painter, QRectF(0, 0, 10, 10), 0);
    EXPECT_GT(qRed(image.pixel(0, 5)), 200);
    EXPECT_GT(qBlue(image.pixel(9, 5)), 200);
}

TEST(ZRUtilitiesTest, ModifierBits) {
    // Bits 17 to 20 stand for shift, control, option and command in that order. The last row also
    // sets the low 16 bits, which must not affect any of the four answers.
    const struct {
        ZRModifierFlags flags;
        bool shift, control, option, command;
    } cases[] = {
        {0, false, false, false, false},       {1u << 17, true, false, false, false},
        {1u << 18, false, true, false, false}, {1u << 19, false, false, true, false},
        {1u << 20, false, false, false, true}, {(1u << 17) | (1u << 20) | 0xFFFF, true, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZRModifiersHaveShift(c.flags), c.shift) << c.flags;
        EXPECT_EQ(ZRModifiersHaveControl(c.flags), c.control) << c.flags;
        EXPECT_EQ(ZRModifiersHaveOption(c.flags), c.option) << c.flags;
        EXPECT_EQ(ZRModifiersHaveCommand(c.flags), c.command) << c.flags;
    }
}

TEST(ZRUtilitiesTest, SystemVersionIsTheFixedOneAndEveryTestHolds) {
    // Each start value differs from the expected result, 99 for patch because 0 is the answer
    // there, so an output that is not written shows up.
    unsigned major = 0, minor = 0, patch = 99;
    ZRGetSystemVersion(&major, &minor, &patch);
    EXPECT_EQ(major, 10u);
    EXPECT_EQ(minor, 10u);
    EXPECT_EQ(patch, 0u);
    // All three outputs may be null at once; the call just has to return.
    ZRGetSystemVersion(nullptr, nullptr, nullptr);
    EXPECT_TRUE(ZRSystemIsAtLeast106());
    EXPECT_TRUE(ZRSystemIsAtLeast107());
    EXPECT_TRUE(ZRSystemIsAtLeast108());
    EXPECT_TRUE(ZRSystemIsAtLeast109());
    EXPECT_TRUE(ZRSystemIsAtLeast1010());
}

TEST(ZRUtilitiesTest, IANANamesThroughTheEncodingTable) {
    EXPECT_EQ(ZRIANANameFromStringEncoding(4), QStringLiteral("utf-8"));
    // Lowered before comparing, so the test does not depend on the letter case of the returned
    // name.
    EXPECT_EQ(ZRIANANameFromStringEncoding(5).toLower(), QStringLiteral("iso-8859-1"));
    EXPECT_TRUE(ZRIANANameFromStringEncoding(999999).isNull());
    EXPECT_EQ(ZRStringEncodingFromIANAName(QStringLiteral("UTF-8")), 4u);
    // Lookups that fail are told apart by value: 0 for an unknown name, a null string for an
    // unknown number.
    EXPECT_EQ(ZRStringEncodingFromIANAName(QStringLiteral("no-such-charset")), 0u);
}
