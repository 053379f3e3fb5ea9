// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Whole stylesheets through the grammar and the assembler, as the editor reads its themes.
#include "MiniCSSTestSupport.h"

#include <QFile>
#include <QFont>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The directory macro must be a string literal, since it is joined to "/css/" at compile time. A
// file that cannot be opened gives an empty string, and an empty stylesheet parses without error,
// so callers assert that the text is not empty before they use it.
QString fixture(const char* name) {
    QFile file(QStringLiteral(KORVANE_FIXTURES_DIR "/css/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Components run from 0 to 1 as in LXColor, not from 0 to 255. Values above 1 are allowed, as
// rgb(510, 0, 0) expects a red of 2.
struct Components {
    double red, green, blue, alpha;
};

// The tolerance of 0.001 absorbs float rounding but is smaller than one byte step, 1/255 or about
// 0.004, so a colour that is off by one step still fails.
void expectColour(const std::optional<LXColor>& colour, Components expected) {
    // ASSERT_TRUE leaves only this helper, not the test that called it. It keeps the lines below
    // from reading an empty optional.
    ASSERT_TRUE(colour.has_value());
    EXPECT_NEAR(colour->red, expected.red, 1e-3);
    EXPECT_NEAR(colour->green, expected.green, 1e-3);
    EXPECT_NEAR(colour->blue, expected.blue, 1e-3);
    EXPECT_NEAR(colour->alpha, expected.alpha, 1e-3);
}

// Collects the stylesheet log lines written while it lives.
class LogCapture {
public:
    // The captured list is static and outlives each object, so it is emptied first. Otherwise
    // lines from an earlier capture would be counted again.
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was in place before, so logging after the test goes where it went
    // before.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList stylesheetLines() const { return lines().filter(QStringLiteral("Stylesheet:")); }

private:
    // Qt takes a plain function pointer as message handler, with no object attached. The handler
    // therefore has to be static and reach its list through a static function.
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }
    // Messages are stored but not passed on to the previous handler, so they do not appear in the
    // test output while a capture lives. Messages from other sources land in the list too, which
    // is why stylesheetLines() filters by prefix.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(LXMiniCSSTheme, ColourValuesBecomeTheForeground) {
    // The number of hex digits matters as well as the value. "#0000ff" is blue 255, while
    // "#00000080" has the numeric value 128 and would be a dark blue if read as six digits; its
    // last byte is the alpha instead.
    const struct {
        const char* value;
        Components expected;
    } rows[] = {
        {"#ff0000", {1, 0, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128 / 255.0}},
        // Eight digits are red, green, blue and alpha even when red is 0.
        {"#00000080", {0, 0, 0, 128 / 255.0}},
        {"#0000ff", {0, 0, 1, 1}},
        // Three digits are the number 0xabc, not a shorthand.
        {"#abc", {0, 0x0a / 255.0, 0xbc / 255.0, 1}},
        {"rgb(255, 128, 0)", {1, 128 / 255.0, 0, 1}},
        {"rgb(100%, 50%, 0%)", {1, 0.5, 0, 1}},
        {"rgb(50%, 10, 0)", {0.5, 10 / 255.0, 0, 1}},
        // The alpha is a plain number, not a byte.
        {"rgba(0, 0, 0, 0.5)", {0, 0, 0, 0.5}},
        {"rgba(100%, 0, 255, 1)", {1, 0, 1, 1}},
        // Components beyond the range are kept; an alpha beyond it is held at opaque.
        {"rgb(510, 0, 0)", {2, 0, 0, 1}},
        {"rgba(0, 0, 0, 128)", {0, 0, 0, 1}},
        // Hex values past 64 bits saturate, then only the low 32 bits count.
        {"#ffffffffffffffffffffffffffff", {1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // The value is wrapped in a complete rule, so each row goes through grammar and assembler
        // together. The temporary string lives until the call returns, which is long enough as the
        // styles do not refer to it.
        const ParsedTheme theme = parseTheme((std::string(".a { color: ") + row.value + "; }").c_str());
        ASSERT_TRUE(theme.ok) << theme.reason().toStdString();
        // Stops before a missing style is dereferenced below.
        ASSERT_TRUE(theme[".a"]);
        expectColour(theme[".a"]->foregroundColor, row.expected);
    }
}

TEST(LXMiniCSSTheme, TheWorkedStackExampleLeavesTheStackAsDescribed) {
    // Notes the stack after each action it answers.
    class Watching : public LXMiniCSSAssembler {
    public:
        // The base class acts first and the stack is written down afterwards, so each entry shows
        // the result of an action and not its input.
        void parserDidMatchRule(GMParser& parser, GMRuleId rule, GMAssembly& assembly) override {
            LXMiniCSSAssembler::parserDidMatchRule(parser, rule, assembly);
            stacks << LXMiniCSSRuleName(rule) + QStringLiteral(": ") + describeStack(assembly);
        }
        // One entry for each action the assembler responds to. Rules it does not answer, such as
        // selector, leave no entry.
        QStringList stacks;
    } assembler;
    const ParsedTheme theme =
        parseTheme(QStringLiteral(".a { color: #ff0000; font: bold 12px Menlo; }"), assembler);
    ASSERT_TRUE(theme.ok);
    // The stack is followed from tokens to values: 16711680 is 0xff0000 and becomes an opaque
    // colour, fontDecl takes out "font :" and leaves name and value pairs, and actualDecls folds
    // everything after the selector, "{" included, into one properties object. The last entry has
    // nothing after the colon because ruleset leaves the stack empty.
    const QStringList expected = {
        QStringLiteral("property: .a { \"color\""),
        QStringLiteral("bareNum: .a { \"color\" : 16711680"),
        QStringLiteral("hexValue: .a { \"color\" : #ffff0000"),
        QStringLiteral("fontStyleValue: .a { \"color\" : #ffff0000 font : \"font-style\" : [bold]"),
        QStringLiteral("bareNum: .a { \"color\" : #ffff0000 font : \"font-style\" : [bold] 12"),
        QStringLiteral("fontPixelValue: .a { \"color\" : #ffff0000 font : \"font-style\" : [bold] "
                       "\"font-size\" : 12 px"),
        QStringLiteral(
            "familyList: .a { \"color\" : #ffff0000 font : \"font-style\" : [bold] \"font-size\" : 12 "
            "\"font-family\" : \"Menlo\""),
        QStringLiteral("fontDecl: .a { \"color\" : #ffff0000 \"font-style\" : [bold] \"font-size\" : 12 "
                       "\"font-family\" : \"Menlo\""),
        QStringLiteral("actualDecls: .a {properties}"),
        QStringLiteral("ruleset: "),
    };
    // Joining both lists with line breaks as standard strings lets the test library print a
    // readable difference.
    EXPECT_EQ(assembler.stacks.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    const LXTextStylePtr style = theme[".a"];
    ASSERT_TRUE(style);
    expectColour(style->foregroundColor, {1, 0, 0, 1});
    EXPECT_TRUE(style->bold);
    EXPECT_EQ(style->fontFace, QStringLiteral("bold"));
    // The CSS entry keeps the family as the stylesheet wrote it, while the font below carries the
    // family it was resolved to. The two are expected to differ.
    EXPECT_EQ(style->css.fontFamily, QStringLiteral("Menlo"));
    EXPECT_EQ(style->css.fontSize, 12.0);
    EXPECT_EQ(style->css.fontStyle, QStringList{QStringLiteral("bold")});
    ASSERT_TRUE(style->font);
    EXPECT_EQ(style->font->family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(style->font->pixelSize(), 12);
    EXPECT_TRUE(style->font->bold());
}

TEST(LXMiniCSSTheme, FontDeclarationsGiveFamilySizeAndFace) {
    // Each rule covers one case: a usable family, families that do not exist, a very small size, a
    // generic family, and a generic family given through "font-family".
    const ParsedTheme theme = parseTheme(".a { font: bold italic 14px Monaco, monospace; }\n"
                                         ".b { font: underline 10px NoSuchFace, 'Another Missing'; }\n"
                                         ".c { font-size: 6px; }\n"
                                         ".d { font: 11px serif; }\n"
                                         ".e { font-family: \"sans-serif\"; font-style: italic; }\n");
    ASSERT_TRUE(theme.ok) << theme.reason().toStdString();

    const LXTextStylePtr a = theme[".a"];
    EXPECT_EQ(a->css.fontStyle, (QStringList{QStringLiteral("bold"), QStringLiteral("italic")}));
    EXPECT_EQ(a->css.fontSize, 14.0);
    // The first family of the list is usable, so "monospace" after it plays no part.
    EXPECT_EQ(a->css.fontFamily, QStringLiteral("Monaco"));
    EXPECT_TRUE(a->bold);
    EXPECT_TRUE(a->italic);
    // The face joins the style words in the order they were written, with a space between them.
    EXPECT_EQ(a->fontFace, QStringLiteral("bold italic"));
    EXPECT_FALSE(a->underlineStyle);
    ASSERT_TRUE(a->font);
    EXPECT_EQ(a->font->family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(a->font->pixelSize(), 14);
    EXPECT_TRUE(a->font->bold());
    EXPECT_TRUE(a->font->italic());

    const LXTextStylePtr b = theme[".b"];
    // Neither name in the list gives a font, so "Menlo" is recorded in their place.
    EXPECT_EQ(b->css.fontFamily, QStringLiteral("Menlo"));
    // Underline sets its own field. It is not part of the face, so fontFace stays empty and bold
    // stays off although a style word was given.
    EXPECT_EQ(b->underlineStyle, 1);
    EXPECT_FALSE(b->bold);
    EXPECT_TRUE(b->fontFace.isEmpty());
    EXPECT_EQ(b->font->pixelSize(), 10);

    // The declared 6 px comes out as 9, the same size that styles without any declared size get in
    // the tests below.
    EXPECT_EQ(theme[".c"]->font->pixelSize(), 9);
    // In a "font" declaration the generic "serif" is replaced by a named family before the font is
    // made, unlike in "font-family".
    EXPECT_EQ(theme[".d"]->css.fontFamily, QStringLiteral("Times New Roman"));
    EXPECT_EQ(theme[".d"]->font->family(), QStringLiteral("DejaVu Serif"));
    // A family given by "font-family" is taken as written, generic or not; when it makes no
    // font the style keeps the font it inherited (none here), and its flags.
    EXPECT_EQ(theme[".e"]->css.fontFamily, QStringLiteral("sans-serif"));
    EXPECT_FALSE(theme[".e"]->font);
    EXPECT_TRUE(theme[".e"]->italic);
}

TEST(LXMiniCSSTheme, SelectorsOfOneRuleShareOneStyle) {
    const ParsedTheme theme = parseTheme(".a, .b, .c { color: #00ff00; }");
    ASSERT_TRUE(theme.ok);
    // Without this check three missing styles would compare equal as null pointers and the test
    // would pass.
    ASSERT_TRUE(theme[".a"]);
    // These compare pointers, not contents, so the selectors must hold the very same object.
    // Changing the style through one selector changes it for all of them.
    EXPECT_EQ(theme[".a"], theme[".b"]);
    EXPECT_EQ(theme[".a"], theme[".c"]);
}

TEST(LXMiniCSSTheme, APropertyDeclaredTwiceKeepsItsFirstValue) {
    // Another property stands between the two colours, so the rule does not depend on the repeats
    // being next to each other.
    const ParsedTheme theme = parseTheme(".a { color: #ff0000; font-size: 12px; color: #0000ff; }");
    ASSERT_TRUE(theme.ok);
    expectColour(theme[".a"]->foregroundColor, {1, 0, 0, 1});
}

TEST(LXMiniCSSTheme, RulesBuildOnTheDefaultStyle) {
    // ".default" has to come first here, because a rule is built from the default style stored at
    // the time it is read.
    const ParsedTheme theme = parseTheme(".default { color: #112233; background-color: #fafafa;"
                                         "           font: italic 13px Helvetica; }\n"
                                         ".a { font-style: bold; }\n"
                                         ".b { background: #000000; }\n"
                                         ".c { color: #ff0000; font-size: 20px; }\n");
    ASSERT_TRUE(theme.ok) << theme.reason().toStdString();
    const LXTextStylePtr base = theme[".default"];
    const LXTextStylePtr a = theme[".a"];
    const LXTextStylePtr b = theme[".b"];
    const LXTextStylePtr c = theme[".c"];

    // Only the first rule after ".default" inherits its colour; later ones are black.
    expectColour(a->foregroundColor, {0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 1});
    // The colour of ".default" was used up by ".a", and ".b" declares none, so it falls back to
    // black and not to #112233.
    expectColour(b->foregroundColor, {0, 0, 0, 1});
    expectColour(c->foregroundColor, {1, 0, 0, 1});
    // Its "background-color" reaches every rule, even over a rule's own "background".
    for (const auto& style : {a, b, c})
        expectColour(style->backgroundColor, {0xfa / 255.0, 0xfa / 255.0, 0xfa / 255.0, 1});
    // Family, size and face come along; a rule's own font style adds to its flags.
    EXPECT_EQ(a->font->family(), QStringLiteral("DejaVu Sans"));
    // The rule gives no size, so the 13 px of ".default" applies.
    EXPECT_EQ(a->font->pixelSize(), 13);
    EXPECT_TRUE(a->bold);
    // The italic flag was inherited and stays set, but the face is replaced by the rule's own
    // "bold". The font follows the face, so it is bold and not italic although the flag says
    // italic.
    EXPECT_TRUE(a->italic);
    EXPECT_EQ(a->fontFace, QStringLiteral("bold"));
    EXPECT_TRUE(a->font->bold());
    EXPECT_FALSE(a->font->italic());
    EXPECT_TRUE(b->italic);
    // Without a font style of its own the rule inherits face and flag together, and its font is
    // italic.
    EXPECT_EQ(b->fontFace, QStringLiteral("italic"));
    EXPECT_TRUE(b->font->italic());
    // A size of its own wins over the inherited 13 px.
    EXPECT_EQ(c->font->pixelSize(), 20);
    // Styles built on ".default" keep no CSS-named entries; ".default" keeps its own but its
    // colour, which the first rule after it took.
    for (const auto& style : {a, b, c})
        EXPECT_TRUE(style->css.isEmpty());
    // Only the CSS entry is gone. The foreground colour checked at the end of this test stays with
    // ".default".
    EXPECT_FALSE(base->css.color);
    EXPECT_EQ(base->css.fontFamily, QStringLiteral("Helvetica"));
    EXPECT_EQ(base->css.fontSize, 13.0);
    expectColour(base->foregroundColor, {0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 1});
}

TEST(LXMiniCSSTheme, ALaterRuleReplacesAnEarlierStyle) {
    // The assembler is declared outside both parses because its stored styles have to survive from
    // the first to the second.
    LXMiniCSSAssembler assembler;
    ParsedTheme theme =
        parseTheme(QStringLiteral(".default { font: 14px Helvetica; background-color: #eeeeee; }\n"
                                  ".a { color: #ff0000; }\n"
                                  ".a { color: #00ff00; }\n"),
                   assembler);
    ASSERT_TRUE(theme.ok);
    // The earlier red style is replaced as a whole, not merged with the new one.
    expectColour(theme[".a"]->foregroundColor, {0, 1, 0, 1});

    // A later parse through the same assembler builds on the ".default" it stored; a second
    // ".default" has no CSS-named entries, so the rules after it inherit no family, size or
    // background from it.
    theme = parseTheme(QStringLiteral(".b { color: #0000ff; }\n"
                                      ".default { color: #333333; }\n"
                                      ".c { color: #0000ff; }\n"),
                       assembler);
    ASSERT_TRUE(theme.ok);
    // This rule comes before the second ".default", so it still gets size and background from the
    // first.
    EXPECT_EQ(theme[".b"]->font->pixelSize(), 14);
    expectColour(theme[".b"]->backgroundColor, {0xee / 255.0, 0xee / 255.0, 0xee / 255.0, 1});
    EXPECT_TRUE(theme[".default"]->css.isEmpty());
    // The second ".default" is itself built on the first, which is where its 14 px font comes
    // from. With its CSS entries empty it passes none of that on, so the next rule drops to 9 px.
    EXPECT_EQ(theme[".default"]->font->pixelSize(), 14);
    EXPECT_EQ(theme[".c"]->font->pixelSize(), 9);
    EXPECT_EQ(theme[".c"]->font->family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_FALSE(theme[".c"]->backgroundColor);
    // The four are ".default", ".a", ".b" and ".c". The result holds ".a" from the first text too,
    // since styles add up across parses of one assembler.
    EXPECT_EQ(theme.styles.size(), 4);
}

TEST(LXMiniCSSTheme, WithoutADefaultRuleStylesKeepTheirCSSEntries) {
    const ParsedTheme theme = parseTheme(".a { color: #ff0000; background: #00ff00; font-size: 11px; }");
    ASSERT_TRUE(theme.ok);
    const LXTextStylePtr a = theme[".a"];
    // With no ".default" stored, the entry stays beside the foreground colour, in contrast to
    // styles built on a default.
    EXPECT_TRUE(a->css.color);
    EXPECT_TRUE(a->css.background);
    EXPECT_EQ(a->css.fontSize, 11.0);
    expectColour(a->backgroundColor, {0, 1, 0, 1});
    // Declaring only a size still gives a complete font, with the fallback family filled in.
    EXPECT_EQ(a->font->family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST(LXMiniCSSTheme, AnEmptyBlockGetsTheDefaultBasedStyleAndTheRulesAfterItLoad) {
    const ParsedTheme theme = parseTheme(".default { color: #123456; font: 12px Menlo; }\n"
                                         ".empty, .alsoEmpty {}\n"
                                         ".after { font-style: bold; }\n");
    ASSERT_TRUE(theme.ok) << theme.reason().toStdString();
    // Must be checked before the comparison below, where two null pointers would also be equal.
    ASSERT_TRUE(theme[".empty"]);
    EXPECT_EQ(theme[".empty"], theme[".alsoEmpty"]);
    // The empty rule is the first after ".default", so it takes over the default colour.
    expectColour(theme[".empty"]->foregroundColor, {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1});
    EXPECT_EQ(theme[".empty"]->font->pixelSize(), 12);
    ASSERT_TRUE(theme[".after"]);
    // Shows that an empty block leaves nothing behind that would disturb the rule after it.
    EXPECT_TRUE(theme[".after"]->bold);
}

TEST(LXMiniCSSTheme, ValuesOfTheWrongKindAreDroppedWithOneLogLineEach) {
    // The capture has to exist before the parse, as the lines are written while the assembler
    // runs.
    LogCapture log;
    const ParsedTheme theme = parseTheme(".a { color: 12px; font-size: #ff0000; background: \"x\";"
                                         "     font-family: 12px; background-color: rgb(0, 0, 255); }");
    // The grammar accepts any kind of value for these properties, so a wrong kind is not a parse
    // error. It is sorted out later by the assembler.
    ASSERT_TRUE(theme.ok) << theme.reason().toStdString();
    const LXTextStylePtr a = theme[".a"];
    // The colour "12px" is dropped, and the style gets the black used when no colour is declared.
    expectColour(a->foregroundColor, {0, 0, 0, 1});
    // The string given for "background" is dropped and does not block the valid "background-color"
    // that follows in the same rule.
    expectColour(a->backgroundColor, {0, 0, 1, 1});
    EXPECT_FALSE(a->css.color);
    EXPECT_FALSE(a->css.fontSize);
    EXPECT_FALSE(a->css.fontFamily);
    EXPECT_EQ(a->font->pixelSize(), 9);
    EXPECT_EQ(a->font->family(), QStringLiteral("DejaVu Sans Mono"));
    // Four of the five declarations have a value of the wrong kind: color, font-size, background
    // and font-family.
    EXPECT_EQ(log.stylesheetLines().size(), 4) << log.stylesheetLines().join(u'\n').toStdString();
}

TEST(LXMiniCSSTheme, TheCompleteFixtureParsesWithEverySelectorTheEditorReads) {
    const QString text = fixture("Complete.css");
    ASSERT_FALSE(text.isEmpty());
    LXMiniCSSAssembler assembler;
    const ParsedTheme theme = parseTheme(text, assembler);
    ASSERT_TRUE(theme.ok) << theme.reason().toStdString();
    // This list must match the fixture exactly. The loop finds missing selectors, and the size
    // check after it finds extra ones.
    const char* selectors[] = {
        // The editor's own selectors begin with "."; the grammar's rule names are plain words.
        ".default",
        ".selection",
        ".focus",
        ".text",
        "identifier",
        "braces",
        "dot",
        "separators",
        "operators",
        "constant",
        "number",
        "className",
        "functionName",
        "keyword",
        "classKeyword",
        "functionKeyword",
        "string",
        "comment",
        "builtin",
        "inheritedClass",
        "functionParam",
        "languageVariable",
        "languageFunction",
    };
    for (const char* selector : selectors) {
        SCOPED_TRACE(selector);
        const LXTextStylePtr style = theme[selector];
        ASSERT_TRUE(style);
        EXPECT_TRUE(style->foregroundColor.has_value());
        ASSERT_TRUE(style->font);
        // The family and size are the same for every selector, including those whose face differs,
        // such as "keyword" and "comment".
        EXPECT_EQ(style->font->family(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(style->font->pixelSize(), 12);
    }
    // Each listed selector was found above, so equal counts mean that the fixture defines no
    // others.
    EXPECT_EQ(theme.styles.size(), qsizetype(std::size(selectors)));
    expectColour(theme[".selection"]->backgroundColor, {0.7, 0.8, 1, 1});
    // The alpha below 1 shows that translucent backgrounds come through from a real stylesheet.
    expectColour(theme[".focus"]->backgroundColor, {1, 0.8, 0, 0.35});
    EXPECT_EQ(theme[".focus"]->underlineStyle, 1);
    EXPECT_EQ(theme["keyword"]->fontFace, QStringLiteral("bold"));
    EXPECT_EQ(theme["comment"]->fontFace, QStringLiteral("italic"));
    expectColour(theme["comment"]->foregroundColor, {0x6e / 255.0, 0x77 / 255.0, 0x81 / 255.0, 1});
}

// Styles are stored as each rule set is completed, so a later fault ends the parse without taking
// back what was stored before it.
TEST(LXMiniCSSTheme, AMalformedFixtureGivesItsErrorLineAndKeepsTheRulesBeforeIt) {
    const QString text = fixture("Malformed.css");
    ASSERT_FALSE(text.isEmpty());
    LXMiniCSSAssembler assembler;
    const ParsedTheme theme = parseTheme(text, assembler);
    ASSERT_FALSE(theme.ok);
    EXPECT_EQ(theme.error.domain, QStringLiteral("GramletErrorDomain"));
    EXPECT_EQ(theme.error.code, 1);
    // The "string" rule (line 11) lacks a ";": the fault shows at the "}" that stands where the
    // ";" should (line 13); no rule starting at "string" parses.
    EXPECT_EQ(theme.line(), 13u);
    EXPECT_TRUE(theme.reason().startsWith(QStringLiteral("Line : 13\n"))) << theme.reason().toStdString();
    EXPECT_TRUE(theme.reason().endsWith(QStringLiteral("Found : }"))) << theme.reason().toStdString();
    // The range locates the offending token as an offset and a length in the text, next to the
    // line number checked above.
    const platform::Range range =
        theme.error.userInfo.value(GMParser::errorRangeKey()).value<platform::Range>();
    // The range covers exactly the one character of the token, with no white space around it.
    EXPECT_EQ(text.mid(qsizetype(range.location), qsizetype(range.length)), QStringLiteral("}"));
    // The text may hold many "}", so the right one is found through the value before it. "#0a3069"
    // has 7 characters and the line break is one more, so adding 8 to the start of the match lands
    // on the brace.
    EXPECT_EQ(text.lastIndexOf(QStringLiteral("#0a3069\n}")) + 8, qsizetype(range.location));
    EXPECT_TRUE(theme[".default"]);
    EXPECT_TRUE(theme["keyword"]);
    // The rule with the fault stores no style at all, not even one with the declarations that were
    // well formed.
    EXPECT_FALSE(theme["string"]);
    EXPECT_FALSE(theme["comment"]);
}
