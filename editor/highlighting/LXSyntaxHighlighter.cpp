// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXSyntaxHighlighter.h"

#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/parser/GMAssembly.h"
#include "parsing/parser/GMParser.h"
#include "platform/FontCatalog.h"
#include "platform/NotFound.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(korvaneHighlightLog, "korvane.editor")

namespace {

constexpr std::uint64_t armed = static_cast<std::uint64_t>(platform::NotFound);
const QString textSelector = QStringLiteral(".text");
const QString defaultSelector = QStringLiteral(".default");

// Grammar name (lower case) to the class of its parser. Only the Python grammar is part of
// the system; the other names are known but have no parser.
const QHash<QString, QString>& parserClassNameTab()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("css"), QStringLiteral("LXCSSParser")},
        {QStringLiteral("js"), QStringLiteral("LXJavaScriptParser")},
        {QStringLiteral("html"), QStringLiteral("LXHTMLParser")},
        {QStringLiteral("json"), QStringLiteral("LXJSONParser")},
        {QStringLiteral("py"), QStringLiteral("LXPythonParser")},
        {QStringLiteral("c"), QStringLiteral("LXCParser")},
        {QStringLiteral("xquery"), QStringLiteral("LXXQueryParser")},
        {QStringLiteral("applescript"), QStringLiteral("LXAppleScriptParser")},
        {QStringLiteral("unix"), QStringLiteral("LXUnixParser")},
        {QStringLiteral("path"), QStringLiteral("LXPathologicalParser")},
        {QStringLiteral("templateengine"), QStringLiteral("LXTemplateEngineParser")},
    };
    return table;
}

std::shared_ptr<GMParser> newParserOfClass(const QString& className, GMParserDelegate* delegate)
{
    if (className == QLatin1StringView("LXPythonParser"))
        return std::make_shared<LXPythonParser>(delegate);
    return nullptr;
}

// Looks into the stack object without copying the token handle: this runs for every token.
const GMToken* tokenIn(const QVariant& object)
{
    if (object.metaType() != QMetaType::fromType<GMTokenPtr>())
        return nullptr;
    return static_cast<const GMTokenPtr*>(object.constData())->get();
}

bool isWhitespace(const QVariant& object)
{
    const GMToken* token = tokenIn(object);
    return token && token->isWhitespace();
}

} // namespace

LXSyntaxHighlighter::LXSyntaxHighlighter() = default;

LXSyntaxHighlighter::~LXSyntaxHighlighter()
{
    // The parsers must not call back into a highlighter that is going away.
    for (const auto& parser : std::as_const(m_parserCache))
        parser->setDelegate(nullptr);
    if (m_uncachedParser)
        m_uncachedParser->setDelegate(nullptr);
}

GMParser* LXSyntaxHighlighter::parserForGrammarNamed(const QString& grammarName)
{
    if (m_cacheParsers) {
        if (const auto cached = m_parserCache.value(grammarName))
            return cached.get();
    }
    const std::shared_ptr<GMParser> parser =
        newParserOfClass(parserClassNameTab().value(grammarName.toLower()), this);
    if (!parser)
        return nullptr;
    parser->setSilentlyConsumesWhitespace(true);
    if (m_cacheParsers)
        m_parserCache.insert(grammarName, parser);
    else
        m_uncachedParser = parser;
    return parser.get();
}

std::optional<LXHighlightRuns> LXSyntaxHighlighter::highlightedStringForStringOfGrammar(const QString& text,
                                                                                       const QString& grammarName)
{
    GMParser* parser = parserForGrammarNamed(grammarName);
    if (parser)
        parser->setEnableAutomaticErrorRecovery(true);
    resetWithAttributes(attributesForGrammarNamed(grammarName));
    if (text.isEmpty())
        return LXHighlightRuns();
    if (!parser)
        return std::nullopt;

    platform::Error error;
    const QVariant result = parser->parseStringError(text, &error);
    if (!result.isValid()) {
        qCWarning(korvaneHighlightLog, "%s", qUtf8Printable(error.description()));
        return std::nullopt;
    }
    // Whatever the callbacks left (trailing whitespace, say) is plain text.
    if (const auto assembly = result.value<std::shared_ptr<GMAssembly>>())
        consumeEverythingFrom(*assembly);
    m_tokenizer = parser->tokenizer();
    if (m_advance == armed)
        m_advance = 0;
    return finishedRuns(static_cast<std::uint64_t>(text.size()));
}

// --- Styles.

LXThemeStyles LXSyntaxHighlighter::attributesForGrammarNamed(const QString& grammarName)
{
    if (m_attributesProvider)
        return m_attributesProvider->syntaxHighlighterAttributesForGrammarNamed(*this, grammarName);
    return myAttributesForGrammarNamed(grammarName);
}

LXThemeStyles LXSyntaxHighlighter::myAttributesForGrammarNamed(const QString& grammarName)
{
    const auto cached = m_attrsCache.constFind(grammarName);
    if (cached != m_attrsCache.cend())
        return *cached;

    QFile file(QStringLiteral(":/") + grammarName + QStringLiteral(".css"));
    LXMiniCSSAssembler assembler;
    if (file.open(QIODevice::ReadOnly)) {
        LXMiniCSSParser parser(&assembler);
        platform::Error error;
        if (!parser.parseStringError(QString::fromUtf8(file.readAll()), &error).isValid())
            qCWarning(korvaneHighlightLog, "%s", qUtf8Printable(error.description()));
    } else {
        qCWarning(korvaneHighlightLog, "%s", qUtf8Printable(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString())));
    }
    const LXThemeStyles styles = assembler.attributes();

    double size = 0;
    if (const LXTextStylePtr base = styles.value(defaultSelector); base && base->font) {
        size = base->font->pixelSize();
        if (!m_overrideFontFamily.isEmpty()) {
            if (const auto font = platform::FontCatalog::font(m_overrideFontFamily, QString(), size))
                size = font->pixelSize();
        }
    }
    if (m_overrideFontSize > 0)
        size = m_overrideFontSize;
    int width = platform::SettingsStore::instance().value(QStringLiteral("LXTabWidth")).toInt();
    if (width < 1)
        width = 4;
    m_defaultTabInterval = std::round(size * width * 0.5);

    m_attrsCache.insert(grammarName, styles);
    return styles;
}

void LXSyntaxHighlighter::resetWithAttributes(const LXThemeStyles& attributes)
{
    m_attributes = attributes;
    auto text = std::make_shared<LXTextStyle>();
    if (const LXTextStylePtr base = m_attributes.value(defaultSelector))
        *text = *base;
    text->backgroundColor.reset();
    m_attributes.insert(textSelector, text);
    m_textStyle = text;
    m_ruleStack.clear();
    m_ruleStackStyles.clear();
    m_ruleInfo.clear();
    m_advance = 0;
    m_runs.clear();
}

const LXSyntaxHighlighter::RuleInfo& LXSyntaxHighlighter::ruleInfo(const GMParser& parser, const QString& ruleName)
{
    auto it = m_ruleInfo.find(ruleName.constData());
    if (it == m_ruleInfo.end() || it->name.constData() != ruleName.constData())
        it = m_ruleInfo.insert(ruleName.constData(),
                               {ruleName, m_attributes.value(ruleName), ruleName == parser.startRuleName()});
    return *it;
}

LXTextStylePtr LXSyntaxHighlighter::styleForSelector(const QString& selector, QString* chosen) const
{
    if (const LXTextStylePtr style = m_attributes.value(selector)) {
        *chosen = selector;
        return style;
    }
    for (qsizetype i = m_ruleStack.size() - 1; i >= 0; --i) {
        if (const LXTextStylePtr& style = m_ruleStackStyles.at(i)) {
            *chosen = m_ruleStack.at(i);
            return style;
        }
    }
    *chosen = textSelector;
    return m_attributes.value(textSelector);
}

LXTextStylePtr LXSyntaxHighlighter::defaultAttributesForGrammarNamed(const QString& grammarName)
{
    return attributesForGrammarNamed(grammarName).value(defaultSelector);
}

LXTextStylePtr LXSyntaxHighlighter::selectionAttributesForGrammarNamed(const QString& grammarName)
{
    return attributesForGrammarNamed(grammarName).value(QStringLiteral(".selection"));
}

LXTextStylePtr LXSyntaxHighlighter::focusAttributesForGrammarNamed(const QString& grammarName)
{
    return attributesForGrammarNamed(grammarName).value(QStringLiteral(".focus"));
}

#define LX_EDITOR_DATA(function, getter)                                                               \
    QString LXSyntaxHighlighter::function(const QString& grammarName)                                  \
    {                                                                                                  \
        const GMParser* parser = parserForGrammarNamed(grammarName);                                   \
        return parser ? parser->getter() : QString();                                                  \
    }
LX_EDITOR_DATA(statementTerminatorForGrammarNamed, statementTerminator)
LX_EDITOR_DATA(singleLineCommentMarkerForGrammarNamed, singleLineCommentMarker)
LX_EDITOR_DATA(multiLineCommentStartMarkerForGrammarNamed, multiLineCommentStartMarker)
LX_EDITOR_DATA(multiLineCommentEndMarkerForGrammarNamed, multiLineCommentEndMarker)
LX_EDITOR_DATA(blockStartMarkerForGrammarNamed, blockStartMarker)
LX_EDITOR_DATA(blockEndMarkerForGrammarNamed, blockEndMarker)
LX_EDITOR_DATA(bracesForGrammarNamed, braces)
#undef LX_EDITOR_DATA

// --- Callbacks.

bool LXSyntaxHighlighter::respondsToCallback(GMParserCallback callback) const
{
    return callback != GMParserCallback::WillMatchLeaf;
}

void LXSyntaxHighlighter::parserDidMatchLeaf(GMParser& parser, const QString& ruleName)
{
    GMAssembly* assembly = parser.assembly();
    if (!assembly)
        return;
    const RuleInfo& info = ruleInfo(parser, ruleName);
    if (info.style) {
        consumeTokensWithStyle(info.style, info.name, *assembly);
        return;
    }
    QString chosen;
    const LXTextStylePtr style = styleForSelector(ruleName, &chosen);
    consumeTokensWithStyle(style, chosen, *assembly);
}

void LXSyntaxHighlighter::parserWillMatchInterior(GMParser& parser, const QString& ruleName)
{
    m_ruleStack.append(ruleName);
    m_ruleStackStyles.append(ruleInfo(parser, ruleName).style);
}

void LXSyntaxHighlighter::parserDidMatchInterior(GMParser& parser, const QString& ruleName)
{
    if (GMAssembly* assembly = parser.assembly()) {
        const RuleInfo& info = ruleInfo(parser, ruleName);
        if (info.isStart)
            parserDidMatchStart(parser, *assembly);
        else if (info.style && !assembly->isStackEmpty())
            consumeTokensWithStyle(info.style, info.name, *assembly);
    }
    if (!m_ruleStack.isEmpty()) {
        m_ruleStack.removeLast();
        m_ruleStackStyles.removeLast();
    }
}

void LXSyntaxHighlighter::parserDidMatchStart(GMParser&, GMAssembly& assembly)
{
    consumeEverythingFrom(assembly);
}

void LXSyntaxHighlighter::parserDidFailToMatch(GMParser&, GMAssembly& assembly)
{
    if (m_advance == 0)
        m_advance = armed;
    consumeEverythingFrom(assembly);
}

// --- Painting.

void LXSyntaxHighlighter::appendToken(const QVariant& object, const LXTextStylePtr& style, const QString& selector)
{
    const GMToken* token = tokenIn(object);
    if (!token || token->offset() == static_cast<std::uint64_t>(platform::NotFound) || token->stringValue().isEmpty())
        return;
    m_runs.append({token->offset(), static_cast<std::uint64_t>(token->stringValue().size()), selector, style});
}

void LXSyntaxHighlighter::consumeEverythingFrom(GMAssembly& assembly)
{
    const LXTextStylePtr text = m_textStyle;
    for (const QVariant& object : std::as_const(assembly.stack()))
        appendToken(object, text, textSelector);
    assembly.stack().clear();
}

void LXSyntaxHighlighter::consumeTokensForSelectorWithAssembly(const QString& selector, GMAssembly& assembly)
{
    QString chosen;
    const LXTextStylePtr style = styleForSelector(selector, &chosen);
    consumeTokensWithStyle(style, chosen, assembly);
}

void LXSyntaxHighlighter::consumeTokensWithStyle(const LXTextStylePtr& style, const QString& selector,
                                                 GMAssembly& assembly)
{
    QVariantList& stack = assembly.stack();
    const LXTextStylePtr& text = m_textStyle;
    // Whitespace is never styled by a rule.
    while (!stack.isEmpty() && isWhitespace(stack.last()))
        appendToken(stack.takeLast(), text, textSelector);

    bool took = false;
    std::uint64_t earliest = 0;
    while (!stack.isEmpty()) {
        const QVariant object = stack.takeLast();
        if (isWhitespace(object)) {
            appendToken(object, text, textSelector);
            break;
        }
        appendToken(object, style, selector);
        if (const GMToken* token = tokenIn(object)) {
            took = true;
            earliest = token->offset();
        }
    }
    while (!stack.isEmpty() && isWhitespace(stack.last()))
        appendToken(stack.takeLast(), text, textSelector);

    if (m_advance == armed && took)
        m_advance = earliest;
}

LXHighlightRuns LXSyntaxHighlighter::finishedRuns(std::uint64_t textLength)
{
    std::stable_sort(m_runs.begin(), m_runs.end(),
                     [](const LXHighlightRun& a, const LXHighlightRun& b) { return a.offset < b.offset; });
    const LXTextStylePtr text = m_textStyle;
    LXHighlightRuns runs;
    runs.reserve(m_runs.size());
    std::uint64_t cursor = 0;
    for (LXHighlightRun& run : m_runs) {
        std::uint64_t end = std::min(run.offset + run.length, textLength);
        if (end <= cursor)
            continue;
        if (run.offset > cursor)
            runs.append({cursor, run.offset - cursor, textSelector, text});
        run.offset = std::max(run.offset, cursor);
        run.length = end - run.offset;
        runs.append(std::move(run));
        cursor = end;
    }
    if (cursor < textLength)
        runs.append({cursor, textLength - cursor, textSelector, text});
    m_runs.clear();
    return runs;
}
