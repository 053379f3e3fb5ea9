// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXMiniCSSRules.h"
#include "parsing/grammars/minicss/LXTextStyle.h"
#include "parsing/parser/GMParserDelegate.h"
#include "parsing/tokenizer/GMToken.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

class GMAssembly;
class GMParser;

// Builds a theme's styles from what the stylesheet grammar leaves on the assembly: each
// action turns the top of the stack into a value (a number, a colour, a family name, a list
// of style words), a block's declarations become one property dictionary, and each rule
// stores one style, built on the ".default" style, under every selector of the rule.
//
// The five fence tokens mark where a construct began on the stack; the colon and px fences
// are also pushed by the actions as separators.
class LXMiniCSSAssembler : public GMParserDelegate {
public:
    LXMiniCSSAssembler();

    // The grammar's actions this assembler answers; the other rules send nothing.
    bool respondsToRule(GMRuleId rule) const override;
    void parserDidMatchRule(GMParser& parser, GMRuleId rule, GMAssembly& assembly) override;

    void parserDidMatchBareNum(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchByteValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchPctValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchString(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchHexValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchRgbValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchRgbaValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchProperty(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchBareFontStyleValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchFontStyleValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchFontPixelValue(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchFamilyList(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchFontDecl(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchActualDecls(GMParser& parser, GMAssembly& assembly);
    void parserDidMatchRuleset(GMParser& parser, GMAssembly& assembly);

    // Styles by selector; kept from parse to parse.
    const LXThemeStyles& attributes() const { return m_attributes; }
    void setAttributes(const LXThemeStyles& attributes) { m_attributes = attributes; }

    const GMTokenPtr& paren() const { return m_paren; }
    void setParen(const GMTokenPtr& token) { m_paren = token; }
    const GMTokenPtr& curly() const { return m_curly; }
    void setCurly(const GMTokenPtr& token) { m_curly = token; }
    const GMTokenPtr& colon() const { return m_colon; }
    void setColon(const GMTokenPtr& token) { m_colon = token; }
    const GMTokenPtr& px() const { return m_px; }
    void setPx(const GMTokenPtr& token) { m_px = token; }
    const GMTokenPtr& font() const { return m_font; }
    void setFont(const GMTokenPtr& token) { m_font = token; }

    // The style for one block's declarations, on top of the stored ".default" style.
    LXTextStylePtr gatherPropertiesIn(const LXCSSProperties& properties);

    // The family a font declaration names: the first of `names` (texts as written, quoted
    // ones with their quotes) that this machine has, generic names mapped first; else "Menlo".
    static QString chooseFamily(const QStringList& names);

    // Pairs the objects of one block, last declaration first as they come off the stack,
    // into the block's property dictionary. A value that does not fit its property is dropped
    // with a log line.
    LXCSSProperties pairDeclarations(const QVariantList& objects) const;

private:
    bool isFence(const QVariant& object, const GMTokenPtr& fence) const;
    static QVariant fenceValue(const GMTokenPtr& fence) { return QVariant::fromValue(fence); }
    // Replaces the style words above the colon fence by "font-style", the fence and the words.
    void pushFontStyle(GMAssembly& assembly, bool dropColon);

    LXThemeStyles m_attributes;
    GMTokenPtr m_paren;
    GMTokenPtr m_curly;
    GMTokenPtr m_colon;
    GMTokenPtr m_px;
    GMTokenPtr m_font;
    // Hexadecimal digits of the last number read, when it was written with "#".
    qsizetype m_hexDigits = 0;
};
