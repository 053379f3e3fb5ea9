// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXMiniCSSParser.h"

#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWordState.h"

#include <QStringList>

// Recognises theme stylesheets by recursive descent, with one bool method per grammar rule.
// Parsing enters at start(), which configures the tokenizer and then runs the stylesheet rule down
// through rulesets, declarations and values. A call to a rule goes through its memoised entry,
// which runs the matching body; the body wraps its matching in action() with the rule's id, which
// is how the delegate learns of the match. Tokens taken with keep() are left for those actions to
// work on, while drop() consumes pure punctuation. A false result travels up to the nearest trial
// or optional part, or to start(), which throws.
QString LXMiniCSSRuleName(GMRuleId rule) {
    static const QStringList names = {
#define LX_MINICSS_RULE_NAME(name, Name) QStringLiteral(#name),
        LX_MINICSS_RULES(LX_MINICSS_RULE_NAME)
#undef LX_MINICSS_RULE_NAME
    };
    // The id is used directly as an index, so the order of LX_MINICSS_RULES has to agree with the
    // numeric rule ids. An id below zero or past the end gives a null string.
    return rule >= 0 && rule < names.size() ? names.at(rule) : QString();
}

namespace {

using K = LXMiniCSSTokenKind;

// Gives each literal its own token kind, which the rules below match on. A new literal needs both
// an enum value and an entry here, or its rule would wait for a kind the tokenizer was never told
// about.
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

LXMiniCSSParser::LXMiniCSSParser(GMParserDelegate* delegate) : GMCheckedCombinatorParser(delegate) {
    setStartRuleName(QStringLiteral("stylesheet"));
    for (const auto& entry : tokenKinds)
        addTokenKind(QString::fromLatin1(entry.literal), entry.kind);
}

// The entry runs the body through the rule's memo table. This pays off when alternatives start
// alike: for "#ff0000", pixelValue tries bareNum before failing on the missing px, and hexValue
// then asks for bareNum at the same token. Rules should therefore call each other by the entry,
// not by the body.
#define LX_MINICSS_RULE_WRAPPER(name, Name)                                                                  \
    bool LXMiniCSSParser::name##_() {                                                                        \
        return memo(name##_memo, [this] { return name##_body(); });                                          \
    }
LX_MINICSS_RULES(LX_MINICSS_RULE_WRAPPER)
#undef LX_MINICSS_RULE_WRAPPER

void LXMiniCSSParser::setUpTokenizer() {
    GMTokenizer& t = *tokenizer();
    // Makes ".default" a single word, as the selector rule expects. It also means that ".5" starts
    // as a word, so a fractional alpha has to be written "0.5".
    t.setTokenizerStateFromTo(t.wordStatePtr(), '.', '.');
    // Keeps "font-size" and "background-color" in one token; split at the hyphen they could not
    // match their entries in the literal table.
    t.wordState()->setWordCharsFromTo(true, '-', '-');
    // Both steps are needed: this one routes "#" to the number state, and the prefix below makes
    // the digits after it count as base 16.
    t.setTokenizerStateFromTo(t.numberStatePtr(), '#', '#');
    t.numberState()->addPrefixForRadix(QStringLiteral("#"), 16);
    t.setTokenizerStateFromTo(t.commentStatePtr(), '/', '/');
    t.commentState()->addSingleLineStartMarker(QStringLiteral("//"));
    t.commentState()->addMultiLineStartMarkerEndMarker(QStringLiteral("/*"), QStringLiteral("*/"));
}

// The tokenizer is set up before the first rule asks for a token. Since stylesheet accepts zero
// rulesets, an empty text passes, and a broken ruleset ends the repetition instead of failing it.
// The end-of-input check is what then turns the leftover text into an error.
void LXMiniCSSParser::start() {
    execute([this] {
        if (tokenizer())
            setUpTokenizer();
    });
    // The one exception of a parse: a real failure, which the parse entry makes the error record.
    if (!stylesheet_() || !drop(GMTokenKindEOF))
        throwRecognitionFailure();
}

// --- Structure.

bool LXMiniCSSParser::stylesheet_body() {
    return action(LXMiniCSSRuleStylesheet,
                  [this] { return zeroOrMoreTrials([this] { return ruleset_(); }); });
}

// The opening brace is kept as the mark of where the block began; the closing one has no further
// use.
bool LXMiniCSSParser::ruleset_body() {
    return action(LXMiniCSSRuleRuleset, [this] {
        return selectors_() && keep(K::LXMiniCSSTokenKindOpenCurly) && decls_() &&
               drop(K::LXMiniCSSTokenKindCloseCurly);
    });
}

bool LXMiniCSSParser::selectors_body() {
    return action(LXMiniCSSRuleSelectors,
                  [this] { return selector_() && zeroOrMoreTrials([this] { return commaSelector_(); }); });
}

// A selector is exactly one word, so ".a .b" does not match.
bool LXMiniCSSParser::selector_body() {
    return action(LXMiniCSSRuleSelector, [this] { return keep(GMTokenKindWord); });
}

// The comma commits to another selector. In ".a, {" this trial fails, the list ends after ".a",
// and the ruleset then fails on the comma where it expects the brace.
bool LXMiniCSSParser::commaSelector_body() {
    return action(LXMiniCSSRuleCommaSelector,
                  [this] { return drop(K::LXMiniCSSTokenKindComma) && selector_(); });
}

// An empty block such as ".a {}" is valid; actualDecls does not match there, so its action cannot
// be relied on for every ruleset.
bool LXMiniCSSParser::decls_body() {
    return action(LXMiniCSSRuleDecls, [this] { return optionalTrial([this] { return actualDecls_(); }); });
}

bool LXMiniCSSParser::actualDecls_body() {
    return action(LXMiniCSSRuleActualDecls,
                  [this] { return decl_() && zeroOrMoreTrials([this] { return decl_(); }); });
}

// The choice is made on the next token alone. A new property must be added to this set as well as
// to property(), otherwise it is never reached.
bool LXMiniCSSParser::decl_body() {
    return action(LXMiniCSSRuleDecl, [this] {
        return predictChoice(QStringLiteral("decl"),
                             {
                                 {{K::LXMiniCSSTokenKindBackground, K::LXMiniCSSTokenKindBackgroundColor,
                                   K::LXMiniCSSTokenKindColor, K::LXMiniCSSTokenKindFontFamily,
                                   K::LXMiniCSSTokenKindFontSize, K::LXMiniCSSTokenKindFontStyle},
                                  [this] { return normalDecl_(); }},
                                 {{K::LXMiniCSSTokenKindFont}, [this] { return fontDecl_(); }},
                             });
    });
}

// Any property accepts any value form here, so "color: bold;" parses; whether the two fit is left
// to the delegate. The semicolon is required even on the last declaration: in ".a { color: #fff }"
// the declaration fails, and with it the whole ruleset.
bool LXMiniCSSParser::normalDecl_body() {
    return action(LXMiniCSSRuleNormalDecl, [this] {
        return property_() && keep(K::LXMiniCSSTokenKindColon) && expr_() &&
               drop(K::LXMiniCSSTokenKindSemicolon);
    });
}

// The order is fixed: optional style words, a pixel size, then at least one family, as in "font:
// bold 12px Menlo, monospace;". The kept colon marks where the values start.
bool LXMiniCSSParser::fontDecl_body() {
    return action(LXMiniCSSRuleFontDecl, [this] {
        return font_() && keep(K::LXMiniCSSTokenKindColon) &&
               optionalTrial([this] { return fontStyleValue_(); }) && fontPixelValue_() && familyList_() &&
               drop(K::LXMiniCSSTokenKindSemicolon);
    });
}

// Matches the same text as pixelValue but under its own id, so the delegate can tell a size inside
// "font" from one in a "font-size" declaration.
bool LXMiniCSSParser::fontPixelValue_body() {
    return action(LXMiniCSSRuleFontPixelValue, [this] { return pixelValue_(); });
}

// Each family is one token, so a name with spaces must be quoted: after an unquoted Courier New,
// the list stops at Courier and the declaration fails at New.
bool LXMiniCSSParser::familyList_body() {
    return action(LXMiniCSSRuleFamilyList, [this] {
        return familyName_() &&
               zeroOrMoreTrials([this] { return drop(K::LXMiniCSSTokenKindComma) && familyName_(); });
    });
}

bool LXMiniCSSParser::familyName_body() {
    return action(LXMiniCSSRuleFamilyName, [this] {
        return predictChoice(
            QStringLiteral("familyName"),
            {
                {{GMTokenKindWord}, [this] { return keep(GMTokenKindWord); }},
                {{GMTokenKindQuotedString}, [this] { return keep(GMTokenKindQuotedString); }},
            });
    });
}

bool LXMiniCSSParser::property_body() {
    return action(LXMiniCSSRuleProperty, [this] {
        return predictChoice(
            QStringLiteral("property"),
            {
                {{K::LXMiniCSSTokenKindColor}, [this] { return color_(); }},
                {{K::LXMiniCSSTokenKindBackgroundColor}, [this] { return backgroundColor_(); }},
                {{K::LXMiniCSSTokenKindBackground}, [this] { return background_(); }},
                {{K::LXMiniCSSTokenKindFontFamily}, [this] { return fontFamily_(); }},
                {{K::LXMiniCSSTokenKindFontSize}, [this] { return fontSize_(); }},
                {{K::LXMiniCSSTokenKindFontStyle}, [this] { return fontStyle_(); }},
            });
    });
}

// --- Values.

bool LXMiniCSSParser::expr_body() {
    // Alternatives are tried in order, each from the same token. A bare word is not among them, so
    // "font-family: Menlo;" fails and the name has to be quoted, unlike in a "font" declaration.
    return action(LXMiniCSSRuleExpr, [this] {
        return trialChoice(QStringLiteral("expr"), {
                                                       [this] { return pixelValue_(); },
                                                       [this] { return rgbValue_(); },
                                                       [this] { return rgbaValue_(); },
                                                       [this] { return hexValue_(); },
                                                       [this] { return string_(); },
                                                       [this] { return bareFontStyleValue_(); },
                                                   });
    });
}

bool LXMiniCSSParser::rgbValue_body() {
    return action(LXMiniCSSRuleRgbValue, [this] {
        return rgb_() && keep(K::LXMiniCSSTokenKindOpenParen) && rgbNum_() &&
               drop(K::LXMiniCSSTokenKindComma) && rgbNum_() && drop(K::LXMiniCSSTokenKindComma) &&
               rgbNum_() && drop(K::LXMiniCSSTokenKindCloseParen);
    });
}

bool LXMiniCSSParser::rgbaValue_body() {
    return action(LXMiniCSSRuleRgbaValue, [this] {
        if (!rgba_() || !keep(K::LXMiniCSSTokenKindOpenParen))
            return false;
        // The three colour components each end in a comma; the alpha after them is a plain number,
        // so "rgba(255, 0, 0, 0.5)" matches and an alpha of "50%" does not.
        for (int i = 0; i < 3; ++i) {
            if (!rgbNum_() || !drop(K::LXMiniCSSTokenKindComma))
                return false;
        }
        return bareNum_() && drop(K::LXMiniCSSTokenKindCloseParen);
    });
}

// The percentage must be tried first. byteValue would accept the 50 of "50%" and leave the "%"
// where the caller expects a comma or parenthesis.
bool LXMiniCSSParser::rgbNum_body() {
    return action(LXMiniCSSRuleRgbNum, [this] {
        return trialChoice(QStringLiteral("rgbNum"), {
                                                         [this] { return pctValue_(); },
                                                         [this] { return byteValue_(); },
                                                     });
    });
}

bool LXMiniCSSParser::pctValue_body() {
    return action(LXMiniCSSRulePctValue, [this] { return bareNum_() && drop(K::LXMiniCSSTokenKindPercent); });
}

// Any number matches; no 0 to 255 range is enforced here.
bool LXMiniCSSParser::byteValue_body() {
    return action(LXMiniCSSRuleByteValue, [this] { return bareNum_(); });
}

bool LXMiniCSSParser::pixelValue_body() {
    return action(LXMiniCSSRulePixelValue, [this] { return bareNum_() && px_(); });
}

// Looks at the token's text before consuming it. Without this test a plain "12" would be taken as
// a hexadecimal colour; with it, "font-size: 12;" matches no value form at all.
bool LXMiniCSSParser::hexValue_body() {
    return action(LXMiniCSSRuleHexValue, [this] {
        return predicate([this] { return LS(1).startsWith(QLatin1Char('#')); }) && bareNum_();
    });
}

bool LXMiniCSSParser::bareNum_body() {
    return action(LXMiniCSSRuleBareNum, [this] { return keep(GMTokenKindNumber); });
}

bool LXMiniCSSParser::string_body() {
    return action(LXMiniCSSRuleString, [this] { return keep(GMTokenKindQuotedString); });
}

bool LXMiniCSSParser::constant_body() {
    return action(LXMiniCSSRuleConstant, [this] {
        return predictChoice(QStringLiteral("constant"),
                             {
                                 {{K::LXMiniCSSTokenKindBold}, [this] { return bold_(); }},
                                 {{K::LXMiniCSSTokenKindNormal}, [this] { return normal_(); }},
                                 {{K::LXMiniCSSTokenKindItalic}, [this] { return italic_(); }},
                                 {{K::LXMiniCSSTokenKindUnderline}, [this] { return underline_(); }},
                             });
    });
}

namespace {

// Must list the same words as the choice in constant(): a word present only here would start
// another round of the loop and find no alternative.
const GMKindSet& fontStyleWords() {
    static const GMKindSet kinds = {K::LXMiniCSSTokenKindBold, K::LXMiniCSSTokenKindItalic,
                                    K::LXMiniCSSTokenKindNormal, K::LXMiniCSSTokenKindUnderline};
    return kinds;
}

} // namespace

bool LXMiniCSSParser::fontStyleValue_body() {
    return action(LXMiniCSSRuleFontStyleValue,
                  [this] { return oneOrMorePredicted(fontStyleWords(), [this] { return constant_(); }); });
}

// Accepts the same words as fontStyleValue; the separate id lets the delegate treat a "font-style"
// value differently from the style part of "font".
bool LXMiniCSSParser::bareFontStyleValue_body() {
    return action(LXMiniCSSRuleBareFontStyleValue,
                  [this] { return oneOrMorePredicted(fontStyleWords(), [this] { return constant_(); }); });
}

// --- Literals: one token each, kept or dropped.

#define LX_MINICSS_LITERAL_RULE(name, Name, kind, how)                                                       \
    bool LXMiniCSSParser::name##_body() {                                                                    \
        return action(LXMiniCSSRule##Name, [this] { return how(K::kind); });                                 \
    }
// The px, rgb and rgba words are dropped because the id of the enclosing rule already tells which
// form was read. Property names and style words are kept, since they are the data the later
// actions need.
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
