// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXColors.h"

#include "platform/FontCatalog.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {

// Checks the assembler that turns parsed CSS declarations into text styles. Values from the
// parser's stack are first paired with property names into a property set; that set is then
// gathered into a style with colours, font and flags, on top of the stored ".default" style if
// there is one. Gathering also changes the stored ".default", so the order of calls matters in
// these tests. The helper wraps a token in a QVariant, the form in which it lies among the other
// values on the stack.
QVariant tokenValue(GMTokenType type, const char* text) {
    return QVariant::fromValue(
        GMToken::tokenWithTokenTypeStringValueDoubleValue(type, QString::fromUtf8(text), 0));
}

// Has the same type and text as the assembler's colon() fence.
QVariant colonToken() {
    return tokenValue(GMTokenTypeSymbol, ":");
}

} // namespace

TEST(LXMiniCSSAssembler, StartsEmptyWithItsFiveFences) {
    LXMiniCSSAssembler assembler;
    EXPECT_TRUE(assembler.attributes().isEmpty());
    // "font" is the only fence that is a word; "px" counts as a symbol although it is made of
    // letters.
    const struct {
        const GMTokenPtr& token;
        GMTokenType type;
        const char* text;
    } fences[] = {
        {assembler.paren(), GMTokenTypeSymbol, "("}, {assembler.curly(), GMTokenTypeSymbol, "{"},
        {assembler.colon(), GMTokenTypeSymbol, ":"}, {assembler.px(), GMTokenTypeSymbol, "px"},
        {assembler.font(), GMTokenTypeWord, "font"},
    };
    for (const auto& fence : fences) {
        ASSERT_TRUE(fence.token);
        EXPECT_EQ(fence.token->tokenType(), fence.type);
        EXPECT_EQ(fence.token->stringValue(), QString::fromLatin1(fence.text));
        EXPECT_EQ(fence.token->doubleValue(), 0);
        // A parsed token of the same type and text matches its fence.
        EXPECT_TRUE(fence.token->isEqual(*GMToken::tokenWithTokenTypeStringValueDoubleValue(
            fence.type, QString::fromLatin1(fence.text), 0)));
    }
}

TEST(LXMiniCSSAssembler, ChoosesTheFirstFamilyTheMachineHas) {
    // Names are tried in order, with quotes of either kind taken off. All three spellings of
    // sans-serif give Helvetica, serif gives Times New Roman, and Menlo is the answer when no name
    // fits or none is given.
    const struct {
        QStringList names;
        const char* chosen;
    } rows[] = {
        {{QStringLiteral("Monaco"), QStringLiteral("monospace")}, "Monaco"},
        {{QStringLiteral("NoSuchFace"), QStringLiteral("\"Times New Roman\"")}, "Times New Roman"},
        {{QStringLiteral("'NoSuchFace'"), QStringLiteral("sans-serif")}, "Helvetica"},
        {{QStringLiteral("sansserif")}, "Helvetica"},
        {{QStringLiteral("sanserif")}, "Helvetica"},
        {{QStringLiteral("serif")}, "Times New Roman"},
        {{QStringLiteral("NoSuchFace"), QStringLiteral("Another Missing One")}, "Menlo"},
        {{}, "Menlo"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LXMiniCSSAssembler::chooseFamily(row.names), QString::fromLatin1(row.chosen))
            << row.names.join(u',').toStdString();

    // The answer differs between machines, so it is compared with the font catalog and not with a
    // fixed name.
    EXPECT_EQ(LXMiniCSSAssembler::chooseFamily({QStringLiteral("monospace")}),
              platform::FontCatalog::fixedPitchFamily());
}

TEST(LXMiniCSSAssembler, PairsValuesWithTheirPropertiesAndKeepsTheFirstDeclaration) {
    LXMiniCSSAssembler assembler;
    // As they come off the stack: last declaration first, each value above its colon and name.
    const QVariantList objects = {
        QVariant::fromValue(LXColorFromRGBHex(0x00FF00)),
        colonToken(),
        QVariant(QStringLiteral("color")),
        QVariant(QStringList{QStringLiteral("bold")}),
        colonToken(),
        QVariant(QStringLiteral("font-style")),
        QVariant(14.0),
        colonToken(),
        QVariant(QStringLiteral("font-size")),
        QVariant(QStringLiteral("Menlo")),
        colonToken(),
        QVariant(QStringLiteral("font-family")),
        QVariant::fromValue(LXColorFromRGBHex(0x0000FF)),
        colonToken(),
        QVariant(QStringLiteral("background")),
        QVariant::fromValue(LXColorFromRGBHex(0xFFFF00)),
        colonToken(),
        QVariant(QStringLiteral("background-color")),
        QVariant::fromValue(LXColorFromRGBHex(0xFF0000)),
        colonToken(),
        QVariant(QStringLiteral("color")),
        // Unpaired: ignored.
        QVariant(QStringLiteral("stray")),
    };
    // Each group of three reads value, colon, name. The last entry has no colon after it and
    // belongs to no group.
    const LXCSSProperties properties = assembler.pairDeclarations(objects);
    // "color" occurs twice. The stack gives the last declaration first, so 0xFF0000 at the end of
    // the list was declared first, and it wins over 0x00FF00.
    EXPECT_EQ(properties.color, LXColorFromRGBHex(0xFF0000));
    EXPECT_EQ(properties.backgroundColor, LXColorFromRGBHex(0xFFFF00));
    // "background" and "background-color" are kept apart here; choosing between them is left to
    // the gathering.
    EXPECT_EQ(properties.background, LXColorFromRGBHex(0x0000FF));
    EXPECT_EQ(properties.fontFamily, QStringLiteral("Menlo"));
    EXPECT_EQ(properties.fontSize, 14.0);
    EXPECT_EQ(properties.fontStyle, QStringList{QStringLiteral("bold")});
}

TEST(LXMiniCSSAssembler, DropsValuesOfTheWrongKindForTheirProperty) {
    LXMiniCSSAssembler assembler;
    // Each value would suit another property but not the one it is paired with. The text "12" is
    // not taken for a number either.
    const struct {
        QVariant value;
        const char* property;
    } rows[] = {
        {QVariant(12.0), "color"},
        {QVariant(QStringLiteral("red")), "background"},
        {QVariant(QStringList{QStringLiteral("bold")}), "background-color"},
        {QVariant::fromValue(LXColorFromRGBHex(0xFF0000)), "font-size"},
        {QVariant(QStringLiteral("12")), "font-size"},
        {QVariant(12.0), "font-family"},
        {QVariant::fromValue(LXColorFromRGBHex(0xFF0000)), "font-style"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        const LXCSSProperties properties = assembler.pairDeclarations(
            {row.value, colonToken(), QVariant(QString::fromLatin1(row.property))});
        // The set stays wholly empty: the value is neither converted nor put under another
        // property.
        EXPECT_TRUE(properties.isEmpty());
    }
    // A value whose "name" is no property name is dropped too, and a valid pair beside it stays.
    const LXCSSProperties properties = assembler.pairDeclarations(
        {QVariant(12.0), colonToken(), QVariant::fromValue(LXColorFromRGBHex(0xFF0000)),
         QVariant::fromValue(LXColorFromRGBHex(0x0000FF)), colonToken(), QVariant(QStringLiteral("color"))});
    // In the first group a colour stands where the name should be. Dropping that group must not
    // shift the reading of the next one, which still pairs 0x0000FF with "color".
    EXPECT_EQ(properties.color, LXColorFromRGBHex(0x0000FF));
    // The 12.0 had no name to go with it, so no size is set at all.
    EXPECT_FALSE(properties.fontSize);
}

TEST(LXMiniCSSAssembler, GathersOnTopOfTheDefaultStyleWithoutItsBackground) {
    LXMiniCSSAssembler assembler;
    LXCSSProperties defaults;
    defaults.color = LXColorFromRGBHex(0x808080);
    defaults.backgroundColor = LXColorFromRGBHex(0xFFFFFF);
    defaults.fontFamily = QStringLiteral("Helvetica");
    defaults.fontSize = 13;
    defaults.fontStyle = QStringList{QStringLiteral("bold"), QStringLiteral("underline")};
    // No ".default" is stored yet, so this style is built from the given properties alone.
    const LXTextStylePtr base = assembler.gatherPropertiesIn(defaults);
    ASSERT_TRUE(base);
    // Without a base, the CSS-named entries stay beside the attributes.
    EXPECT_EQ(base->css, defaults);
    EXPECT_EQ(base->foregroundColor, LXColorFromRGBHex(0x808080));
    EXPECT_EQ(base->backgroundColor, LXColorFromRGBHex(0xFFFFFF));
    EXPECT_TRUE(base->bold);
    EXPECT_FALSE(base->italic);
    // Only bold becomes the face; underline is kept apart in underlineStyle.
    EXPECT_EQ(base->fontFace, QStringLiteral("bold"));
    EXPECT_EQ(base->underlineStyle, 1);
    ASSERT_TRUE(base->font);
    // The font carries the family found for "Helvetica" on this machine, not the name asked for.
    EXPECT_EQ(base->font->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(base->font->pixelSize(), 13);
    EXPECT_TRUE(base->font->bold());

    LXThemeStyles styles;
    // Both selectors hold the same style object, which the checks on sharing further down depend
    // on.
    styles.insert(QStringLiteral(".default"), base);
    styles.insert(QStringLiteral(".text"), base);
    assembler.setAttributes(styles);

    LXCSSProperties own;
    // The rule names only a style and a background, so its text colour, family and size have to
    // come from ".default".
    own.fontStyle = QStringList{QStringLiteral("italic")};
    own.background = LXColorFromRGBHex(0x00FFFF);
    const LXTextStylePtr first = assembler.gatherPropertiesIn(own);
    EXPECT_EQ(first->foregroundColor, LXColorFromRGBHex(0x808080));
    // ".default"'s "background-color" wins over the rule's own "background".
    EXPECT_EQ(first->backgroundColor, LXColorFromRGBHex(0xFFFFFF));
    // The flags add up, bold from ".default" and italic from the rule, but the face is the rule's
    // own. The font follows the face, which is why it is italic and not bold below.
    EXPECT_TRUE(first->bold);
    EXPECT_TRUE(first->italic);
    EXPECT_EQ(first->fontFace, QStringLiteral("italic"));
    EXPECT_EQ(first->underlineStyle, 1);
    ASSERT_TRUE(first->font);
    EXPECT_EQ(first->font->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(first->font->pixelSize(), 13);
    EXPECT_TRUE(first->font->italic());
    EXPECT_FALSE(first->font->bold());
    // With a ".default" underneath, the CSS-named entries are not kept in the result.
    EXPECT_TRUE(first->css.isEmpty());

    // The stored ".default" lost its colour; both selectors still share one style.
    const LXTextStylePtr trimmed = assembler.attributes().value(QStringLiteral(".default"));
    // The stored style was replaced by a new object, not edited in place, and the new one went to
    // each selector that shared the old.
    EXPECT_NE(trimmed, base);
    EXPECT_EQ(trimmed, assembler.attributes().value(QStringLiteral(".text")));
    // Only the CSS-named colour is gone; the attribute foregroundColor below keeps its value, and
    // so does the CSS-named background.
    EXPECT_FALSE(trimmed->css.color);
    EXPECT_EQ(trimmed->css.backgroundColor, LXColorFromRGBHex(0xFFFFFF));
    EXPECT_EQ(trimmed->foregroundColor, LXColorFromRGBHex(0x808080));

    // The first gathering took the colour out of the stored ".default", so this one finds none and
    // falls back to black. The background colour was left there and is still inherited.
    const LXTextStylePtr second = assembler.gatherPropertiesIn(LXCSSProperties());
    EXPECT_EQ(second->foregroundColor, LXColorFromRGBHex(0x000000));
    EXPECT_EQ(second->backgroundColor, LXColorFromRGBHex(0xFFFFFF));
}

TEST(LXMiniCSSAssembler, FontSizesBelowNineAreRaisedToNine) {
    LXMiniCSSAssembler assembler;
    // Zero, a small whole size and a fraction just under the limit all end at 9.
    for (const double size : {0.0, 6.0, 8.9}) {
        LXCSSProperties properties;
        properties.fontSize = size;
        const LXTextStylePtr style = assembler.gatherPropertiesIn(properties);
        ASSERT_TRUE(style->font);
        EXPECT_EQ(style->font->pixelSize(), 9) << size;
        // No family was named, so the font is a fixed-pitch one.
        EXPECT_EQ(style->font->family(), QStringLiteral("DejaVu Sans Mono"));
    }
    // A missing size ends at the same 9 as one that is too small.
    const LXTextStylePtr unsized = assembler.gatherPropertiesIn(LXCSSProperties());
    EXPECT_EQ(unsized->font->pixelSize(), 9);
}
