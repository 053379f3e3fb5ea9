// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXMiniCSSRules.h"
#include "parsing/parser/GMCheckedCombinators.h"

#include <cstdint>

// The token kinds of the stylesheet grammar, each named by its literal.
enum LXMiniCSSTokenKind : std::int64_t {
    LXMiniCSSTokenKindComma = 14,           // ","
    LXMiniCSSTokenKindColon = 15,           // ":"
    LXMiniCSSTokenKindColor = 16,           // "color"
    LXMiniCSSTokenKindSemicolon = 17,       // ";"
    LXMiniCSSTokenKindRgba = 18,            // "rgba"
    LXMiniCSSTokenKindItalic = 19,          // "italic"
    LXMiniCSSTokenKindBold = 20,            // "bold"
    LXMiniCSSTokenKindBackground = 21,      // "background"
    LXMiniCSSTokenKindFontSize = 22,        // "font-size"
    LXMiniCSSTokenKindPx = 23,              // "px"
    LXMiniCSSTokenKindBackgroundColor = 24, // "background-color"
    LXMiniCSSTokenKindFontFamily = 25,      // "font-family"
    LXMiniCSSTokenKindPercent = 26,         // "%"
    LXMiniCSSTokenKindFont = 27,            // "font"
    LXMiniCSSTokenKindFontStyle = 28,       // "font-style"
    LXMiniCSSTokenKindRgb = 29,             // "rgb"
    LXMiniCSSTokenKindOpenParen = 30,       // "("
    LXMiniCSSTokenKindOpenCurly = 31,       // "{"
    LXMiniCSSTokenKindCloseParen = 32,      // ")"
    LXMiniCSSTokenKindUnderline = 33,       // "underline"
    LXMiniCSSTokenKindCloseCurly = 34,      // "}"
    LXMiniCSSTokenKindNormal = 35,          // "normal"
};

// The grammar of theme stylesheets: a small CSS dialect in which a theme gives each selector
// (".default", ".selection", a grammar rule name) colours, a font and a font style. An action
// grammar: after each rule it sends the rule's action to its delegate, normally an
// LXMiniCSSAssembler, which builds the styles from the assembly. It does not recover from
// errors: a text that breaks the grammar ends the parse with the error record, after the
// rules before the failure have been stored. Its choices are trials, so its rules answer
// whether they matched (GMCheckedCombinators.h): a theme is read without an exception for
// every alternative that did not fit.
class LXMiniCSSParser : public GMCheckedCombinatorParser {
public:
    explicit LXMiniCSSParser(GMParserDelegate* delegate = nullptr);

    // The memoising entry of each rule: `stylesheet_()` ... `underline_()`; true when the rule
    // matched.
#define LX_MINICSS_RULE_ENTRY(name, Name) bool name##_();
    LX_MINICSS_RULES(LX_MINICSS_RULE_ENTRY)
#undef LX_MINICSS_RULE_ENTRY

    // One memo table per rule: `stylesheet_memo` ... `underline_memo`.
#define LX_MINICSS_RULE_MEMO(name, Name) GMMemoTable name##_memo;
    LX_MINICSS_RULES(LX_MINICSS_RULE_MEMO)
#undef LX_MINICSS_RULE_MEMO

protected:
    void start() override;

private:
    // Makes "." start words, "-" continue them, "#" start hexadecimal numbers and "//" and
    // "/* */" comments; run at the start of every parse.
    void setUpTokenizer();

#define LX_MINICSS_RULE_BODY(name, Name) bool name##_body();
    LX_MINICSS_RULES(LX_MINICSS_RULE_BODY)
#undef LX_MINICSS_RULE_BODY
};
