// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"

#include "parsing/grammars/minicss/LXColors.h"
#include "parsing/grammars/minicss/LXThemeFonts.h"
#include "parsing/parser/GMAssembly.h"
#include "parsing/tokenizer/GramletAdditions.h"

#include <QLoggingCategory>

// Turns the rules matched while parsing a stylesheet into text styles kept by selector.
// parserDidMatchRule hands each match to an action that pops its operands off the assembly's stack
// and pushes the result, so inner rules must have matched before those built on them. The fence
// tokens mark how far down an action takes objects. Single values become numbers, colours and
// strings, pairDeclarations folds a block of them into one LXCSSProperties, and gatherPropertiesIn
// lays that over the ".default" style. Two members carry state between actions: m_attributes, the
// finished styles, and m_hexDigits, the length of the last hex number.
Q_LOGGING_CATEGORY(korvaneMiniCSSLog, "korvane.parsing")

namespace {

const QString defaultSelector = QStringLiteral(".default");
const QString fallbackFamily = QStringLiteral("Menlo");
constexpr double smallestFontSize = 9;

enum class ValueKind { Colour, String, Number, Words, Other };

// Compares exact types and converts nothing, so a number must be stored as a double and a name as
// a QString, not as a token, to be recognised.
ValueKind kindOf(const QVariant& value) {
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<LXColor>())
        return ValueKind::Colour;
    if (type == QMetaType::fromType<QString>())
        return ValueKind::String;
    if (type == QMetaType::fromType<double>())
        return ValueKind::Number;
    if (type == QMetaType::fromType<QStringList>())
        return ValueKind::Words;
    return ValueKind::Other;
}

const char* kindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Colour:
        return "colour";
    case ValueKind::String:
        return "string";
    case ValueKind::Number:
        return "number";
    case ValueKind::Words:
        return "font style";
    case ValueKind::Other:
        break;
    }
    return "value";
}

} // namespace

LXMiniCSSAssembler::LXMiniCSSAssembler()
    : m_paren(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeSymbol, QStringLiteral("("), 0)),
      m_curly(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeSymbol, QStringLiteral("{"), 0)),
      m_colon(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeSymbol, QStringLiteral(":"), 0)),
      m_px(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeSymbol, QStringLiteral("px"), 0)),
      m_font(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWord, QStringLiteral("font"), 0)) {}

bool LXMiniCSSAssembler::isFence(const QVariant& object, const GMTokenPtr& fence) const {
    // A QString with the same text, such as ":", is not a fence; only a token can be one.
    if (object.metaType() != QMetaType::fromType<GMTokenPtr>())
        return false;
    const GMTokenPtr token = object.value<GMTokenPtr>();
    return token && fence && token->isEqual(*fence);
}

// Takes the first name in the list that is installed, after the generic names are mapped to real
// families. For "NoSuchFont, monospace" the first is passed over and the fixed-pitch family is
// tried. With no font provider the list is not consulted at all.
QString LXMiniCSSAssembler::chooseFamily(const QStringList& names) {
    const LXThemeFonts* fonts = LXThemeFonts::installed();
    if (!fonts)
        return fallbackFamily;
    for (const QString& written : names) {
        QString name = stringByTrimmingQuotes(written);
        if (name == QLatin1StringView("sans-serif") || name == QLatin1StringView("sansserif") ||
            name == QLatin1StringView("sanserif"))
            name = QStringLiteral("Helvetica");
        else if (name == QLatin1StringView("serif"))
            name = QStringLiteral("Times New Roman");
        else if (name == QLatin1StringView("monospace"))
            name = fonts->fixedPitchFamily();
        if (fonts->hasFamily(name))
            return name;
    }
    return fallbackFamily;
}

// Expects the objects topmost first, so each value arrives before its property name: a colour
// declaration comes as the LXColor, ":", then "color". Fences are skipped and the rest is taken
// two by two.
LXCSSProperties LXMiniCSSAssembler::pairDeclarations(const QVariantList& objects) const {
    LXCSSProperties properties;
    QVariant value;
    bool haveValue = false;
    for (const QVariant& object : objects) {
        if (isFence(object, m_colon))
            continue;
        if (!haveValue) {
            value = object;
            haveValue = true;
            continue;
        }
        // Cleared before the pair is judged, so a pair that is dropped still uses up both objects
        // and the next one starts in step.
        haveValue = false;
        const ValueKind kind = kindOf(value);
        // An object that is not a string gives an empty name, which matches no property and ends
        // in the last branch.
        const QString name = kindOf(object) == ValueKind::String ? object.toString() : QString();
        bool fits = false;
        if (name == QLatin1StringView("color") || name == QLatin1StringView("background-color") ||
            name == QLatin1StringView("background")) {
            fits = kind == ValueKind::Colour;
            if (fits) {
                const LXColor colour = value.value<LXColor>();
                if (name == QLatin1StringView("color"))
                    properties.color = colour;
                else if (name == QLatin1StringView("background"))
                    properties.background = colour;
                else
                    properties.backgroundColor = colour;
            }
        } else if (name == QLatin1StringView("font-family")) {
            fits = kind == ValueKind::String;
            if (fits)
                properties.fontFamily = value.toString();
        } else if (name == QLatin1StringView("font-size")) {
            fits = kind == ValueKind::Number;
            if (fits)
                properties.fontSize = value.toDouble();
        } else if (name == QLatin1StringView("font-style")) {
            fits = kind == ValueKind::Words;
            if (fits)
                properties.fontStyle = value.toStringList();
        } else {
            qCWarning(korvaneMiniCSSLog, "Stylesheet: dropped a %s that no property name goes with",
                      kindName(kind));
            continue;
        }
        if (!fits)
            qCWarning(korvaneMiniCSSLog, "Stylesheet: dropped a %s given to \"%s\"", kindName(kind),
                      qUtf8Printable(name));
    }
    return properties;
}

// Starts from a copy of the ".default" style, if there is one, and merges the new declarations
// into its css entries. The visible fields are then worked out from the merged entries, so a rule
// that sets only a size still gets the inherited family.
LXTextStylePtr LXMiniCSSAssembler::gatherPropertiesIn(const LXCSSProperties& properties) {
    const LXTextStylePtr base = m_attributes.value(defaultSelector);
    LXTextStyle result = base ? *base : LXTextStyle();
    // The copy brings along the background worked out for ".default". It is cleared so that only
    // the merged entries decide; otherwise it would stay even after those entries were removed.
    result.backgroundColor.reset();
    result.css.addEntriesFrom(properties);

    // With no colour declared or inherited this is LXColor's default, opaque black.
    result.foregroundColor = result.css.color.value_or(LXColor());
    // "background-color" wins over "background" when both are present.
    if (result.css.backgroundColor)
        result.backgroundColor = result.css.backgroundColor;
    else if (result.css.background)
        result.backgroundColor = result.css.background;

    const QString family =
        result.css.fontFamily && !result.css.fontFamily->isEmpty() ? *result.css.fontFamily : fallbackFamily;

    QString face;
    if (result.css.fontStyle && !result.css.fontStyle->isEmpty()) {
        const QStringList& words = *result.css.fontStyle;
        // The face is built in a fixed order, so "italic bold" and "bold italic" both give "bold
        // italic". These tests only switch traits on: a style without the word keeps what it
        // copied from ".default".
        if (words.contains(QLatin1StringView("bold"))) {
            face += QLatin1StringView("bold ");
            result.bold = true;
        }
        if (words.contains(QLatin1StringView("italic"))) {
            face += QLatin1StringView("italic ");
            result.italic = true;
        }
        face = face.trimmed();
        if (!face.isEmpty())
            result.fontFace = face;
        if (words.contains(QLatin1StringView("underline")))
            result.underlineStyle = 1;
    }

    const double declaredSize = result.css.fontSize.value_or(0);
    // A missing size counts as 0, so it ends at the minimum as 7 does, while 12 stays 12.
    const double size = declaredSize >= smallestFontSize ? declaredSize : smallestFontSize;
    // Without a provider the style is still returned with its colours and traits, but no font is
    // set here.
    if (const LXThemeFonts* fonts = LXThemeFonts::installed())
        fonts->setFont(result, family, face, size);

    if (base) {
        // The ".default" colour and background reach only the first rule gathered after it.
        if (base->css.color || base->css.background) {
            // Styles are shared and constant, so a changed copy takes the old one's place. Only
            // the css entries are cleared: the ".default" style keeps its own foreground and
            // background, and an inherited "background-color" is left in force.
            auto trimmed = std::make_shared<LXTextStyle>(*base);
            trimmed->css.color.reset();
            trimmed->css.background.reset();
            const LXTextStylePtr replacement = trimmed;
            // Every selector that shares the ".default" style keeps sharing it.
            for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it) {
                // Only values are replaced, with no insertion or removal, so the iterator stays
                // valid.
                if (it.value() == base)
                    it.value() = replacement;
            }
        }
        // The entries have served their purpose once the fields are set. A style gathered while no
        // ".default" exists keeps them, which is how ".default" itself can pass its declarations
        // on to later rules.
        result.css = LXCSSProperties();
    }
    return std::make_shared<const LXTextStyle>(std::move(result));
}

// --- Actions.

bool LXMiniCSSAssembler::respondsToRule(GMRuleId rule) const {
    // Keep this list and the switch in parserDidMatchRule in step: both name the same fifteen
    // rules, and a rule added only here would reach the default case there and do nothing.
    switch (rule) {
    case LXMiniCSSRuleBareNum:
    case LXMiniCSSRuleByteValue:
    case LXMiniCSSRulePctValue:
    case LXMiniCSSRuleString:
    case LXMiniCSSRuleHexValue:
    case LXMiniCSSRuleRgbValue:
    case LXMiniCSSRuleRgbaValue:
    case LXMiniCSSRuleProperty:
    case LXMiniCSSRuleBareFontStyleValue:
    case LXMiniCSSRuleFontStyleValue:
    case LXMiniCSSRuleFontPixelValue:
    case LXMiniCSSRuleFamilyList:
    case LXMiniCSSRuleFontDecl:
    case LXMiniCSSRuleActualDecls:
    case LXMiniCSSRuleRuleset:
        return true;
    default:
        return false;
    }
}

void LXMiniCSSAssembler::parserDidMatchRule(GMParser& parser, GMRuleId rule, GMAssembly& assembly) {
    switch (rule) {
    case LXMiniCSSRuleBareNum:
        return parserDidMatchBareNum(parser, assembly);
    case LXMiniCSSRuleByteValue:
        return parserDidMatchByteValue(parser, assembly);
    case LXMiniCSSRulePctValue:
        return parserDidMatchPctValue(parser, assembly);
    case LXMiniCSSRuleString:
        return parserDidMatchString(parser, assembly);
    case LXMiniCSSRuleHexValue:
        return parserDidMatchHexValue(parser, assembly);
    case LXMiniCSSRuleRgbValue:
        return parserDidMatchRgbValue(parser, assembly);
    case LXMiniCSSRuleRgbaValue:
        return parserDidMatchRgbaValue(parser, assembly);
    case LXMiniCSSRuleProperty:
        return parserDidMatchProperty(parser, assembly);
    case LXMiniCSSRuleBareFontStyleValue:
        return parserDidMatchBareFontStyleValue(parser, assembly);
    case LXMiniCSSRuleFontStyleValue:
        return parserDidMatchFontStyleValue(parser, assembly);
    case LXMiniCSSRuleFontPixelValue:
        return parserDidMatchFontPixelValue(parser, assembly);
    case LXMiniCSSRuleFamilyList:
        return parserDidMatchFamilyList(parser, assembly);
    case LXMiniCSSRuleFontDecl:
        return parserDidMatchFontDecl(parser, assembly);
    case LXMiniCSSRuleActualDecls:
        return parserDidMatchActualDecls(parser, assembly);
    case LXMiniCSSRuleRuleset:
        return parserDidMatchRuleset(parser, assembly);
    default:
        return;
    }
}

namespace {

// Accepts a raw token as well as a number that an earlier action has already converted.
double numberOf(const QVariant& object) {
    if (const GMTokenPtr token = GMAssembly::tokenFromObject(object))
        return token->doubleValue();
    return object.toDouble();
}

} // namespace

void LXMiniCSSAssembler::parserDidMatchBareNum(GMParser&, GMAssembly& assembly) {
    const QVariant number = assembly.pop();
    const GMTokenPtr token = GMAssembly::tokenFromObject(number);
    // Taken now because the push below keeps only the number and loses the written text.
    // "#00000080" gives 8 digits, and a number without "#" resets the count to 0.
    m_hexDigits =
        token && token->stringValue().startsWith(QLatin1Char('#')) ? token->stringValue().size() - 1 : 0;
    assembly.push(QVariant(numberOf(number)));
}

void LXMiniCSSAssembler::parserDidMatchByteValue(GMParser&, GMAssembly& assembly) {
    // Scales a byte to a fraction, as the colour actions expect: 255 becomes 1.0 and 51 becomes
    // 0.2.
    assembly.push(QVariant(numberOf(assembly.pop()) / 255.0));
}

void LXMiniCSSAssembler::parserDidMatchPctValue(GMParser&, GMAssembly& assembly) {
    // The same scale for percentages: 50 becomes 0.5.
    assembly.push(QVariant(numberOf(assembly.pop()) / 100.0));
}

void LXMiniCSSAssembler::parserDidMatchString(GMParser&, GMAssembly& assembly) {
    // Stored as a plain string without its quotes, the form that kindOf recognises.
    assembly.push(QVariant(stringByTrimmingQuotes(GMAssembly::descriptionOfObject(assembly.pop()))));
}

void LXMiniCSSAssembler::parserDidMatchHexValue(GMParser&, GMAssembly& assembly) {
    // Relies on m_hexDigits still describing this number, so no other number may be matched in
    // between. #FF0000 stays within 24 bits and is read as opaque red; #FF000080 is above them and
    // is read with alpha.
    const std::uint64_t value = saturatingUnsigned(numberOf(assembly.pop()));
    // Eight digits are red, green, blue and alpha however small the value: #00000080 is a
    // transparent black, not the navy 0x000080.
    const bool withAlpha = value > 0xFFFFFF || m_hexDigits == 8;
    assembly.push(QVariant::fromValue(withAlpha ? LXColorFromRGBAHex(value) : LXColorFromRGBHex(value)));
}

void LXMiniCSSAssembler::parserDidMatchRgbValue(GMParser&, GMAssembly& assembly) {
    // For red 1, green 0.5 and blue 0 the list is 0, 0.5, 1, so red is at index 2. A component
    // that is not there reads as 0. objectsAbove leaves the "(" itself, which the next pop
    // removes.
    const QVariantList numbers = assembly.objectsAbove(fenceValue(m_paren));
    assembly.pop();
    // Topmost first: blue, green, red.
    const auto component = [&](qsizetype fromTop) {
        return fromTop < numbers.size() ? numberOf(numbers.at(fromTop)) : 0.0;
    };
    assembly.push(QVariant::fromValue(LXColorFromComponents(component(2), component(1), component(0), 1.0)));
}

void LXMiniCSSAssembler::parserDidMatchRgbaValue(GMParser&, GMAssembly& assembly) {
    const QVariantList numbers = assembly.objectsAbove(fenceValue(m_paren));
    assembly.pop();
    // Alpha is on top here, so the other components sit one place further down than in the rgb
    // form: blue 1, green 2, red 3.
    const auto component = [&](qsizetype fromTop) {
        return fromTop < numbers.size() ? numberOf(numbers.at(fromTop)) : 0.0;
    };
    assembly.push(
        QVariant::fromValue(LXColorFromComponents(component(3), component(2), component(1), component(0))));
}

void LXMiniCSSAssembler::parserDidMatchProperty(GMParser&, GMAssembly& assembly) {
    // Pushed back as a QString in place of a token, because pairDeclarations accepts only that as
    // a name.
    const QString name = GMAssembly::descriptionOfObject(assembly.pop());
    // The style value's action supplies "font-style" itself.
    if (name != QLatin1StringView("font-style"))
        assembly.push(QVariant(name));
}

// Replaces the style words above the nearest ":" with a full declaration: name, ":" and word list,
// the same shape as any other property. With `dropColon` the colon already there goes, since a new
// one is pushed. Without it the colon stays, because it belongs to "font:" and
// parserDidMatchFontDecl counts on finding it.
void LXMiniCSSAssembler::pushFontStyle(GMAssembly& assembly, bool dropColon) {
    const QVariantList words = assembly.objectsAbove(fenceValue(m_colon));
    if (dropColon)
        assembly.pop();
    QStringList texts;
    // The words were popped last to first, so they are read backwards to restore the written
    // order.
    for (auto it = words.crbegin(); it != words.crend(); ++it)
        texts.append(GMAssembly::descriptionOfObject(*it));
    assembly.push(QVariant(QStringLiteral("font-style")));
    assembly.push(fenceValue(m_colon));
    assembly.push(QVariant(texts));
}

void LXMiniCSSAssembler::parserDidMatchBareFontStyleValue(GMParser&, GMAssembly& assembly) {
    pushFontStyle(assembly, true);
}

void LXMiniCSSAssembler::parserDidMatchFontStyleValue(GMParser&, GMAssembly& assembly) {
    pushFontStyle(assembly, false);
}

// Rewrites the size in a "font" declaration as a "font-size" declaration. The "px" pushed on top
// is no part of it: it is the fence from which parserDidMatchFamilyList collects the family names,
// and that action removes it.
void LXMiniCSSAssembler::parserDidMatchFontPixelValue(GMParser&, GMAssembly& assembly) {
    const QVariant size = assembly.pop();
    assembly.push(QVariant(QStringLiteral("font-size")));
    assembly.push(fenceValue(m_colon));
    assembly.push(QVariant(numberOf(size)));
    assembly.push(fenceValue(m_px));
}

void LXMiniCSSAssembler::parserDidMatchFamilyList(GMParser&, GMAssembly& assembly) {
    const QVariantList families = assembly.objectsAbove(fenceValue(m_px));
    assembly.pop();
    QStringList names;
    // Reversed into the written order, because chooseFamily prefers the earliest name.
    for (auto it = families.crbegin(); it != families.crend(); ++it)
        names.append(GMAssembly::descriptionOfObject(*it));
    assembly.push(QVariant(QStringLiteral("font-family")));
    assembly.push(fenceValue(m_colon));
    assembly.push(QVariant(chooseFamily(names)));
}

void LXMiniCSSAssembler::parserDidMatchFontDecl(GMParser&, GMAssembly& assembly) {
    // By now the style, size and family have been rewritten as declarations above "font" and its
    // ":". Those two are removed and the rest goes back from the bottom up, in its old order, so
    // pairDeclarations sees what separate properties would have left.
    const QVariantList objects = assembly.objectsAbove(fenceValue(m_font));
    assembly.pop();
    // The last one popped is the ":" right after "font".
    for (qsizetype i = objects.size() - 2; i >= 0; --i)
        assembly.push(objects.at(i));
}

void LXMiniCSSAssembler::parserDidMatchActualDecls(GMParser&, GMAssembly& assembly) {
    const QVariantList objects = assembly.objectsAbove(fenceValue(m_curly));
    // Removes the "{", so that after a block with declarations a single LXCSSProperties lies on
    // top of the selectors. parserDidMatchRuleset tells an empty block by the "{" that is still
    // there.
    assembly.pop();
    assembly.push(QVariant::fromValue(pairDeclarations(objects)));
}

void LXMiniCSSAssembler::parserDidMatchRuleset(GMParser&, GMAssembly& assembly) {
    const QVariant top = assembly.pop();
    LXCSSProperties properties;
    if (top.metaType() == QMetaType::fromType<LXCSSProperties>()) {
        properties = top.value<LXCSSProperties>();
    } else if (!isFence(top, m_curly)) {
        // Only an empty block leaves its "{" here; anything else is kept for the selectors.
        assembly.push(top);
    }
    // An empty block gets the style of no declarations: the ".default"-based one.
    const LXTextStylePtr style = gatherPropertiesIn(properties);
    // The selectors of one rule share one style object, and a later rule for the same selector
    // replaces the earlier entry. The style is gathered before anything is stored, so the first
    // ".default" rule finds no base and does not build on itself.
    const QVariantList selectors = assembly.objectsAbove(QVariant());
    for (const QVariant& selector : selectors)
        m_attributes.insert(GMAssembly::descriptionOfObject(selector), style);
}
