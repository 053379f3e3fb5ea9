// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/parser/GMParserDelegate.h"

#include <QString>

// The rules of the theme stylesheet grammar in the order of their memo tables: the rule's
// name and the capitalised form its action carries ("parser:didMatchRuleset:").
#define LX_MINICSS_RULES(X)                                                                                  \
    X(stylesheet, Stylesheet)                                                                                \
    X(ruleset, Ruleset)                                                                                      \
    X(selectors, Selectors)                                                                                  \
    X(selector, Selector)                                                                                    \
    X(commaSelector, CommaSelector)                                                                          \
    X(decls, Decls)                                                                                          \
    X(actualDecls, ActualDecls)                                                                              \
    X(decl, Decl)                                                                                            \
    X(normalDecl, NormalDecl)                                                                                \
    X(fontDecl, FontDecl)                                                                                    \
    X(fontPixelValue, FontPixelValue)                                                                        \
    X(familyList, FamilyList)                                                                                \
    X(familyName, FamilyName)                                                                                \
    X(property, Property)                                                                                    \
    X(expr, Expr)                                                                                            \
    X(rgbValue, RgbValue)                                                                                    \
    X(rgbaValue, RgbaValue)                                                                                  \
    X(rgbNum, RgbNum)                                                                                        \
    X(pctValue, PctValue)                                                                                    \
    X(byteValue, ByteValue)                                                                                  \
    X(pixelValue, PixelValue)                                                                                \
    X(hexValue, HexValue)                                                                                    \
    X(bareNum, BareNum)                                                                                      \
    X(string, String)                                                                                        \
    X(constant, Constant)                                                                                    \
    X(fontStyleValue, FontStyleValue)                                                                        \
    X(bareFontStyleValue, BareFontStyleValue)                                                                \
    X(px, Px)                                                                                                \
    X(rgb, Rgb)                                                                                              \
    X(rgba, Rgba)                                                                                            \
    X(color, Color)                                                                                          \
    X(backgroundColor, BackgroundColor)                                                                      \
    X(background, Background)                                                                                \
    X(fontFamily, FontFamily)                                                                                \
    X(fontSize, FontSize)                                                                                    \
    X(fontStyle, FontStyle)                                                                                  \
    X(font, Font)                                                                                            \
    X(bold, Bold)                                                                                            \
    X(normal, Normal)                                                                                        \
    X(italic, Italic)                                                                                        \
    X(underline, Underline)

// Each rule's id, sent with its action.
enum LXMiniCSSRule : GMRuleId {
// Pastes the second argument, the capitalised form, onto the LXMiniCSSRule prefix and leaves the
// first argument unused: X(backgroundColor, BackgroundColor) gives
// `LXMiniCSSRuleBackgroundColor,`. The comma belongs to the expansion because the list itself has
// no separators between its entries; without it the enumerators would run together. The list takes
// the macro as its parameter X, so another expansion can make a different table from the same
// entries and stay in step with these ids. The macro is undefined again right after its one use,
// which keeps the helper's name out of the files that include this header.
#define LX_MINICSS_RULE_ID(name, Name) LXMiniCSSRule##Name,
    // Expands to one enumerator per rule, numbered from 0 in list order: LXMiniCSSRuleStylesheet
    // is 0, LXMiniCSSRuleRuleset 1, and so on to LXMiniCSSRuleUnderline, which is 40.
    // LXMiniCSSRuleCount follows the last one without a value of its own, so it is 41, the number
    // of rules, and no rule's id. No number is written out, so a rule inserted in the middle moves
    // the ids of all rules after it; anything indexed by id has to follow the same list. An entry
    // added at the end leaves the existing ids alone and raises the count by one.
    LX_MINICSS_RULES(LX_MINICSS_RULE_ID)
#undef LX_MINICSS_RULE_ID
        LXMiniCSSRuleCount
};

// The rule's name as the grammar writes it ("stylesheet", "backgroundColor", ...); empty for
// an id that is no rule.
QString LXMiniCSSRuleName(GMRuleId rule);
