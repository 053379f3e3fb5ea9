// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXMiniCSSParser.h"

#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWordState.h"

#include <QStringList>

QString LXMiniCSSRuleName(GMRuleId rule)
{
    static const QStringList names = {
#define LX_MINICSS_RULE_NAME(name, Name) QStringLiteral(#name),
        LX_MINICSS_RULES(LX_MINICSS_RULE_NAME)
#undef LX_MINICSS_RULE_NAME
    };
    return rule >= 0 && rule < names.size() ? names.at(rule) : QString();
}

namespace {

using K = LXMiniCSSTokenKind;

const struct {
    const char* literal;
    std::int64_t kind;
} tokenKinds[] = {
    {",", K::LXMiniCSSTokenKindComma},
    {":", K::LXMiniCSSTokenKindColon},
    {"color", K::LXMiniCSSTokenKindColor},
    {";", K::LXMiniCSSTokenKindSemicolon},
    {"rgba", K::LXMiniCSSTokenKindRgba},
    {"italic", K::LXMiniCSSTokenKindItalic},
    {"bold", K::LXMiniCSSTokenKindBold},
    {"background", K::LXMiniCSSTokenKindBackground},
    {"font-size", K::LXMiniCSSTokenKindFontSize},
    {"px", K::LXMiniCSSTokenKindPx},
    {"background-color", K::LXMiniCSSTokenKindBackgroundColor},
    {"font-family", K::LXMiniCSSTokenKindFontFamily},
    {"%", K::LXMiniCSSTokenKindPercent},
    {"font", K::LXMiniCSSTokenKindFont},
    {"font-style", K::LXMiniCSSTokenKindFontStyle},
    {"rgb", K::LXMiniCSSTokenKindRgb},
    {"(", K::LXMiniCSSTokenKindOpenParen},
    {"{", K::LXMiniCSSTokenKindOpenCurly},
    {")", K::LXMiniCSSTokenKindCloseParen},
    {"underline", K::LXMiniCSSTokenKindUnderline},
    {"}", K::LXMiniCSSTokenKindCloseCurly},
    {"normal", K::LXMiniCSSTokenKindNormal},
};

} // namespace

LXMiniCSSParser::LXMiniCSSParser(GMParserDelegate* delegate)
    : GMCombinatorParser(delegate)
{
    setStartRuleName(QStringLiteral("stylesheet"));
    for (const auto& entry : tokenKinds)
        addTokenKind(QString::fromLatin1(entry.literal), entry.kind);
}

#define LX_MINICSS_RULE_WRAPPER(name, Name)                                                            \
    void LXMiniCSSParser::name##_()                                                                    \
    {                                                                                                  \
        memo(name##_memo, [this] { name##_body(); });                                                  \
    }
LX_MINICSS_RULES(LX_MINICSS_RULE_WRAPPER)
#undef LX_MINICSS_RULE_WRAPPER

void LXMiniCSSParser::setUpTokenizer()
{
    GMTokenizer& t = *tokenizer();
    t.setTokenizerStateFromTo(t.wordStatePtr(), '.', '.');
    t.wordState()->setWordCharsFromTo(true, '-', '-');
    t.setTokenizerStateFromTo(t.numberStatePtr(), '#', '#');
    t.numberState()->addPrefixForRadix(QStringLiteral("#"), 16);
    t.setTokenizerStateFromTo(t.commentStatePtr(), '/', '/');
    t.commentState()->addSingleLineStartMarker(QStringLiteral("//"));
    t.commentState()->addMultiLineStartMarkerEndMarker(QStringLiteral("/*"), QStringLiteral("*/"));
}

void LXMiniCSSParser::start()
{
    execute([this] {
        if (tokenizer())
            setUpTokenizer();
    });
    stylesheet_();
    matchEOF(true);
}

// --- Structure.

void LXMiniCSSParser::stylesheet_body()
{
    action(LXMiniCSSRuleStylesheet, [this] { zeroOrMoreTrials([this] { ruleset_(); }); });
}

void LXMiniCSSParser::ruleset_body()
{
    action(LXMiniCSSRuleRuleset, [this] {
        selectors_();
        keep(K::LXMiniCSSTokenKindOpenCurly);
        decls_();
        drop(K::LXMiniCSSTokenKindCloseCurly);
    });
}

void LXMiniCSSParser::selectors_body()
{
    action(LXMiniCSSRuleSelectors, [this] {
        selector_();
        zeroOrMoreTrials([this] { commaSelector_(); });
    });
}

void LXMiniCSSParser::selector_body()
{
    action(LXMiniCSSRuleSelector, [this] { keep(GMTokenKindWord); });
}

void LXMiniCSSParser::commaSelector_body()
{
    action(LXMiniCSSRuleCommaSelector, [this] {
        drop(K::LXMiniCSSTokenKindComma);
        selector_();
    });
}

void LXMiniCSSParser::decls_body()
{
    action(LXMiniCSSRuleDecls, [this] { optionalTrial([this] { actualDecls_(); }); });
}

void LXMiniCSSParser::actualDecls_body()
{
    action(LXMiniCSSRuleActualDecls, [this] {
        decl_();
        zeroOrMoreTrials([this] { decl_(); });
    });
}

void LXMiniCSSParser::decl_body()
{
    action(LXMiniCSSRuleDecl, [this] {
        predictChoice(QStringLiteral("decl"),
                      {
                          {{K::LXMiniCSSTokenKindBackground, K::LXMiniCSSTokenKindBackgroundColor,
                            K::LXMiniCSSTokenKindColor, K::LXMiniCSSTokenKindFontFamily,
                            K::LXMiniCSSTokenKindFontSize, K::LXMiniCSSTokenKindFontStyle},
                           [this] { normalDecl_(); }},
                          {{K::LXMiniCSSTokenKindFont}, [this] { fontDecl_(); }},
                      });
    });
}

void LXMiniCSSParser::normalDecl_body()
{
    action(LXMiniCSSRuleNormalDecl, [this] {
        property_();
        keep(K::LXMiniCSSTokenKindColon);
        expr_();
        drop(K::LXMiniCSSTokenKindSemicolon);
    });
}

void LXMiniCSSParser::fontDecl_body()
{
    action(LXMiniCSSRuleFontDecl, [this] {
        font_();
        keep(K::LXMiniCSSTokenKindColon);
        optionalTrial([this] { fontStyleValue_(); });
        fontPixelValue_();
        familyList_();
        drop(K::LXMiniCSSTokenKindSemicolon);
    });
}

void LXMiniCSSParser::fontPixelValue_body()
{
    action(LXMiniCSSRuleFontPixelValue, [this] { pixelValue_(); });
}

void LXMiniCSSParser::familyList_body()
{
    action(LXMiniCSSRuleFamilyList, [this] {
        familyName_();
        zeroOrMoreTrials([this] {
            drop(K::LXMiniCSSTokenKindComma);
            familyName_();
        });
    });
}

void LXMiniCSSParser::familyName_body()
{
    action(LXMiniCSSRuleFamilyName, [this] {
        predictChoice(QStringLiteral("familyName"),
                      {
                          {{GMTokenKindWord}, [this] { keep(GMTokenKindWord); }},
                          {{GMTokenKindQuotedString}, [this] { keep(GMTokenKindQuotedString); }},
                      });
    });
}

void LXMiniCSSParser::property_body()
{
    action(LXMiniCSSRuleProperty, [this] {
        predictChoice(QStringLiteral("property"),
                      {
                          {{K::LXMiniCSSTokenKindColor}, [this] { color_(); }},
                          {{K::LXMiniCSSTokenKindBackgroundColor}, [this] { backgroundColor_(); }},
                          {{K::LXMiniCSSTokenKindBackground}, [this] { background_(); }},
                          {{K::LXMiniCSSTokenKindFontFamily}, [this] { fontFamily_(); }},
                          {{K::LXMiniCSSTokenKindFontSize}, [this] { fontSize_(); }},
                          {{K::LXMiniCSSTokenKindFontStyle}, [this] { fontStyle_(); }},
                      });
    });
}

// --- Values.

void LXMiniCSSParser::expr_body()
{
    action(LXMiniCSSRuleExpr, [this] {
        trialChoice(QStringLiteral("expr"), {
                                                [this] { pixelValue_(); },
                                                [this] { rgbValue_(); },
                                                [this] { rgbaValue_(); },
                                                [this] { hexValue_(); },
                                                [this] { string_(); },
                                                [this] { bareFontStyleValue_(); },
                                            });
    });
}

void LXMiniCSSParser::rgbValue_body()
{
    action(LXMiniCSSRuleRgbValue, [this] {
        rgb_();
        keep(K::LXMiniCSSTokenKindOpenParen);
        rgbNum_();
        drop(K::LXMiniCSSTokenKindComma);
        rgbNum_();
        drop(K::LXMiniCSSTokenKindComma);
        rgbNum_();
        drop(K::LXMiniCSSTokenKindCloseParen);
    });
}

void LXMiniCSSParser::rgbaValue_body()
{
    action(LXMiniCSSRuleRgbaValue, [this] {
        rgba_();
        keep(K::LXMiniCSSTokenKindOpenParen);
        for (int i = 0; i < 3; ++i) {
            rgbNum_();
            drop(K::LXMiniCSSTokenKindComma);
        }
        bareNum_();
        drop(K::LXMiniCSSTokenKindCloseParen);
    });
}

void LXMiniCSSParser::rgbNum_body()
{
    action(LXMiniCSSRuleRgbNum, [this] {
        trialChoice(QStringLiteral("rgbNum"), {
                                                  [this] { pctValue_(); },
                                                  [this] { byteValue_(); },
                                              });
    });
}

void LXMiniCSSParser::pctValue_body()
{
    action(LXMiniCSSRulePctValue, [this] {
        bareNum_();
        drop(K::LXMiniCSSTokenKindPercent);
    });
}

void LXMiniCSSParser::byteValue_body()
{
    action(LXMiniCSSRuleByteValue, [this] { bareNum_(); });
}

void LXMiniCSSParser::pixelValue_body()
{
    action(LXMiniCSSRulePixelValue, [this] {
        bareNum_();
        px_();
    });
}

void LXMiniCSSParser::hexValue_body()
{
    action(LXMiniCSSRuleHexValue, [this] {
        predicate([this] { return LS(1).startsWith(QLatin1Char('#')); });
        bareNum_();
    });
}

void LXMiniCSSParser::bareNum_body()
{
    action(LXMiniCSSRuleBareNum, [this] { keep(GMTokenKindNumber); });
}

void LXMiniCSSParser::string_body()
{
    action(LXMiniCSSRuleString, [this] { keep(GMTokenKindQuotedString); });
}

void LXMiniCSSParser::constant_body()
{
    action(LXMiniCSSRuleConstant, [this] {
        predictChoice(QStringLiteral("constant"), {
                                                      {{K::LXMiniCSSTokenKindBold}, [this] { bold_(); }},
                                                      {{K::LXMiniCSSTokenKindNormal}, [this] { normal_(); }},
                                                      {{K::LXMiniCSSTokenKindItalic}, [this] { italic_(); }},
                                                      {{K::LXMiniCSSTokenKindUnderline}, [this] { underline_(); }},
                                                  });
    });
}

namespace {

const GMKindSet& fontStyleWords()
{
    static const GMKindSet kinds = {K::LXMiniCSSTokenKindBold, K::LXMiniCSSTokenKindItalic,
                                    K::LXMiniCSSTokenKindNormal, K::LXMiniCSSTokenKindUnderline};
    return kinds;
}

} // namespace

void LXMiniCSSParser::fontStyleValue_body()
{
    action(LXMiniCSSRuleFontStyleValue, [this] { oneOrMorePredicted(fontStyleWords(), [this] { constant_(); }); });
}

void LXMiniCSSParser::bareFontStyleValue_body()
{
    action(LXMiniCSSRuleBareFontStyleValue,
           [this] { oneOrMorePredicted(fontStyleWords(), [this] { constant_(); }); });
}

// --- Literals: one token each, kept or dropped.

#define LX_MINICSS_LITERAL_RULE(name, Name, kind, how)                                                 \
    void LXMiniCSSParser::name##_body()                                                                \
    {                                                                                                  \
        action(LXMiniCSSRule##Name, [this] { how(K::kind); });                                         \
    }
LX_MINICSS_LITERAL_RULE(px, Px, LXMiniCSSTokenKindPx, drop)
LX_MINICSS_LITERAL_RULE(rgb, Rgb, LXMiniCSSTokenKindRgb, drop)
LX_MINICSS_LITERAL_RULE(rgba, Rgba, LXMiniCSSTokenKindRgba, drop)
LX_MINICSS_LITERAL_RULE(color, Color, LXMiniCSSTokenKindColor, keep)
LX_MINICSS_LITERAL_RULE(backgroundColor, BackgroundColor, LXMiniCSSTokenKindBackgroundColor, keep)
LX_MINICSS_LITERAL_RULE(background, Background, LXMiniCSSTokenKindBackground, keep)
LX_MINICSS_LITERAL_RULE(fontFamily, FontFamily, LXMiniCSSTokenKindFontFamily, keep)
LX_MINICSS_LITERAL_RULE(fontSize, FontSize, LXMiniCSSTokenKindFontSize, keep)
LX_MINICSS_LITERAL_RULE(fontStyle, FontStyle, LXMiniCSSTokenKindFontStyle, keep)
LX_MINICSS_LITERAL_RULE(font, Font, LXMiniCSSTokenKindFont, keep)
LX_MINICSS_LITERAL_RULE(bold, Bold, LXMiniCSSTokenKindBold, keep)
LX_MINICSS_LITERAL_RULE(normal, Normal, LXMiniCSSTokenKindNormal, keep)
LX_MINICSS_LITERAL_RULE(italic, Italic, LXMiniCSSTokenKindItalic, keep)
LX_MINICSS_LITERAL_RULE(underline, Underline, LXMiniCSSTokenKindUnderline, keep)
#undef LX_MINICSS_LITERAL_RULE
