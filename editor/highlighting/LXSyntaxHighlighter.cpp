// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXSyntaxHighlighter.h"

#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"
#include "parsing/grammars/minicss/LXThemeFonts.h"
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/parser/GMAssembly.h"
#include "parsing/parser/GMParser.h"
#include "platform/LargePages.h"
#include "platform/NotFound.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdint>

Q_LOGGING_CATEGORY(korvaneHighlightLog, "korvane.editor")

namespace {

constexpr std::uint64_t armed = static_cast<std::uint64_t>(platform::NotFound);
// Gathered runs are made final once this many wait (and then again once twice as many as were
// left waiting do), so that sorting and finishing them costs about one pass over each run.
constexpr std::size_t firstBatch = 4096;
const QString textSelector = QStringLiteral(".text");
const QString defaultSelector = QStringLiteral(".default");

// Grammar name (lower case) to the class of its parser. Only the Python grammar is part of
// the system; the other names are known but have no parser.
const QHash<QString, QString>& parserClassNameTab() {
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

std::shared_ptr<GMParser> newParserOfClass(const QString& className, GMParserDelegate* delegate) {
    if (className == QLatin1StringView("LXPythonParser"))
        return std::make_shared<LXPythonParser>(delegate);
    return nullptr;
}

// Looks into the stack object without copying the token handle: this runs for every token.
const GMToken* tokenIn(const QVariant& object) {
    if (object.metaType() != QMetaType::fromType<GMTokenPtr>())
        return nullptr;
    return static_cast<const GMTokenPtr*>(object.constData())->get();
}

bool isWhitespace(const QVariant& object) {
    const GMToken* token = tokenIn(object);
    return token && token->isWhitespace();
}

} // namespace

LXSyntaxHighlighter::LXSyntaxHighlighter() = default;

LXSyntaxHighlighter::~LXSyntaxHighlighter() {
    // The parsers must not call back into a highlighter that is going away.
    for (const auto& parser : std::as_const(m_parserCache))
        parser->setDelegate(nullptr);
    if (m_uncachedParser)
        m_uncachedParser->setDelegate(nullptr);
}

GMParser* LXSyntaxHighlighter::parserForGrammarNamed(const QString& grammarName) {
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

std::optional<LXHighlightRuns>
LXSyntaxHighlighter::highlightedStringForStringOfGrammar(const QString& text, const QString& grammarName) {
    GMParser* parser = parserForGrammarNamed(grammarName);
    if (parser)
        parser->setEnableAutomaticErrorRecovery(true);
    resetWithAttributes(attributesForGrammarNamed(grammarName));
    if (text.isEmpty())
        return LXHighlightRuns();
    if (!parser)
        return std::nullopt;
    if (std::uint64_t(text.size()) >= UINT32_MAX) {
        qCWarning(korvaneHighlightLog, "A text of %lld characters is too long to highlight",
                  qlonglong(text.size()));
        return std::nullopt;
    }
    m_textLength = std::uint64_t(text.size());
    m_finalEnd = 0;
    m_pending.clear();
    m_finishAt = firstBatch;
    m_streamedCount = 0;
    if (m_runSink) {
        if (!m_streamed)
            m_streamed = std::make_unique<LXStreamedRun[]>(streamedBatch);
    } else {
        // Room for the worst case, a run for every character, so that the runs never move while
        // they are made (growing would hold the old and the new array at once). Room that is
        // never written is never made resident, and what is left over is handed back at the end.
        std::vector<LXHighlightRuns::Entry>& room = m_runsData->entries;
        room.reserve(std::size_t(text.size()) + 16);
        platform::adviseLargePages(room.data() + room.size(), room.data() + room.capacity());
    }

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

LXThemeStyles LXSyntaxHighlighter::attributesForGrammarNamed(const QString& grammarName) {
    if (m_attributesProvider)
        return m_attributesProvider->syntaxHighlighterAttributesForGrammarNamed(*this, grammarName);
    return myAttributesForGrammarNamed(grammarName);
}

LXThemeStyles LXSyntaxHighlighter::myAttributesForGrammarNamed(const QString& grammarName) {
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
        qCWarning(korvaneHighlightLog, "%s",
                  qUtf8Printable(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString())));
    }
    const LXThemeStyles styles = assembler.attributes();

    double size = 0;
    if (const LXTextStylePtr base = styles.value(defaultSelector); base && base->font) {
        size = base->fontPixelSize;
        LXTextStyle overridden;
        if (const LXThemeFonts* fonts = LXThemeFonts::installed();
            fonts && !m_overrideFontFamily.isEmpty() &&
            fonts->setFont(overridden, m_overrideFontFamily, QString(), size))
            size = overridden.fontPixelSize;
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

double LXSyntaxHighlighter::defaultTabIntervalForGrammarNamed(const QString& grammarName) {
    if (m_attributesProvider)
        return m_attributesProvider->syntaxHighlighterDefaultTabInterval(*this);
    myAttributesForGrammarNamed(grammarName);
    return m_defaultTabInterval;
}

void LXSyntaxHighlighter::resetWithAttributes(const LXThemeStyles& attributes) {
    m_attributes = attributes;
    auto text = std::make_shared<LXTextStyle>();
    if (const LXTextStylePtr base = m_attributes.value(defaultSelector))
        *text = *base;
    text->backgroundColor.reset();
    m_attributes.insert(textSelector, text);
    m_textStyle = text;
    m_ruleStackRules.clear();
    m_ruleStackSlots.clear();
    m_styledRulesOnStack = 0;
    m_ruleInfos.clear();
    m_ruleInfoIndex.clear();
    m_ruleCache.fill(RuleCacheEntry());
    m_slots.clear();
    m_slots.push_back({textSelector, m_textStyle});
    m_advance = 0;
    // The runs of the last highlight lend their memory when the caller has let go of them.
    m_runsData = m_runs.takeUnsharedData();
    if (!m_runsData)
        m_runsData = std::make_shared<LXHighlightRuns::Data>();
    m_runsData->entries.clear();
    m_runsData->styleSlots.clear();
    m_runsData->wideLengths.clear();
    m_runsData->wideSlots.clear();
    m_runsData->wideOffsets.clear();
}

const LXSyntaxHighlighter::RuleInfo& LXSyntaxHighlighter::ruleInfoNotCached(const GMParser& parser,
                                                                            const QString& ruleName) {
    const QChar* key = ruleName.constData();
    RuleCacheEntry& cached = m_ruleCache[ruleCacheIndex(key)];
    auto it = m_ruleInfoIndex.constFind(key);
    int index = it == m_ruleInfoIndex.cend() ? -1 : *it;
    if (index < 0 || m_ruleInfos[std::size_t(index)].name.constData() != key) {
        RuleInfo info{ruleName, -1, ruleName == parser.startRuleName()};
        if (const LXTextStylePtr style = m_attributes.value(ruleName)) {
            info.slot = int(m_slots.size());
            m_slots.push_back({ruleName, style});
        }
        index = int(m_ruleInfos.size());
        m_ruleInfos.push_back(std::move(info));
        m_ruleInfoIndex.insert(key, index);
    }
    cached = {key, index};
    return m_ruleInfos[std::size_t(index)];
}

const QStringList& LXSyntaxHighlighter::ruleStack() const {
    m_ruleStackNames.clear();
    for (int rule : m_ruleStackRules)
        m_ruleStackNames.append(m_ruleInfos[std::size_t(rule)].name);
    return m_ruleStackNames;
}

std::uint32_t LXSyntaxHighlighter::slotForRule(const RuleInfo& info) const {
    if (info.slot >= 0)
        return std::uint32_t(info.slot);
    for (auto it = m_ruleStackSlots.rbegin(); it != m_ruleStackSlots.rend(); ++it) {
        if (*it >= 0)
            return std::uint32_t(*it);
    }
    return 0;
}

std::uint32_t LXSyntaxHighlighter::slotForSelectorStyle(const QString& selector,
                                                        const LXTextStylePtr& style) {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].style == style && m_slots[i].selector == selector)
            return std::uint32_t(i);
    }
    m_slots.push_back({selector, style});
    return std::uint32_t(m_slots.size() - 1);
}

LXTextStylePtr LXSyntaxHighlighter::styleForSelector(const QString& selector, QString* chosen) const {
    if (const LXTextStylePtr style = m_attributes.value(selector)) {
        *chosen = selector;
        return style;
    }
    for (auto it = m_ruleStackSlots.rbegin(); it != m_ruleStackSlots.rend(); ++it) {
        if (*it >= 0) {
            const StyleSlot& slot = m_slots[std::size_t(*it)];
            *chosen = slot.selector;
            return slot.style;
        }
    }
    *chosen = textSelector;
    return m_attributes.value(textSelector);
}

LXTextStylePtr LXSyntaxHighlighter::defaultAttributesForGrammarNamed(const QString& grammarName) {
    return attributesForGrammarNamed(grammarName).value(defaultSelector);
}

LXTextStylePtr LXSyntaxHighlighter::selectionAttributesForGrammarNamed(const QString& grammarName) {
    return attributesForGrammarNamed(grammarName).value(QStringLiteral(".selection"));
}

LXTextStylePtr LXSyntaxHighlighter::focusAttributesForGrammarNamed(const QString& grammarName) {
    return attributesForGrammarNamed(grammarName).value(QStringLiteral(".focus"));
}

LXGrammarMarkers LXSyntaxHighlighter::markersForGrammarNamed(const QString& grammarName) {
    const GMParser* parser = parserForGrammarNamed(grammarName);
    if (!parser)
        return {};
    return {parser->statementTerminator(),
            parser->singleLineCommentMarker(),
            parser->multiLineCommentStartMarker(),
            parser->multiLineCommentEndMarker(),
            parser->blockStartMarker(),
            parser->blockEndMarker(),
            parser->braces().trimmed()};
}

// --- Callbacks.

bool LXSyntaxHighlighter::respondsToCallback(GMParserCallback callback) const {
    return callback != GMParserCallback::WillMatchLeaf;
}

void LXSyntaxHighlighter::parserDidMatchLeaf(GMParser& parser, const QString& ruleName) {
    GMAssembly* assembly = parser.assembly();
    if (!assembly)
        return;
    // The tokens under the leaf's one token were matched by the rules around it (the words of
    // a dotted base-class name under its dot): while one of those rules has a style, it takes
    // them; when none has, they go with the leaf, which is the first to take them.
    consumeTokensWithSlot(slotForRule(ruleInfo(parser, ruleName)), *assembly, m_styledRulesOnStack > 0);
}

void LXSyntaxHighlighter::parserWillMatchInterior(GMParser& parser, const QString& ruleName) {
    const RuleInfo& info = ruleInfo(parser, ruleName);
    m_ruleStackRules.push_back(int(&info - m_ruleInfos.data()));
    m_ruleStackSlots.push_back(info.slot);
    if (info.slot >= 0)
        ++m_styledRulesOnStack;
}

void LXSyntaxHighlighter::parserDidMatchInterior(GMParser& parser, const QString& ruleName) {
    if (GMAssembly* assembly = parser.assembly()) {
        const RuleInfo& info = ruleInfo(parser, ruleName);
        if (info.isStart)
            parserDidMatchStart(parser, *assembly);
        else if (info.slot >= 0 && !assembly->isStackEmpty())
            consumeTokensWithSlot(std::uint32_t(info.slot), *assembly);
    }
    if (!m_ruleStackRules.empty()) {
        m_ruleStackRules.pop_back();
        if (m_ruleStackSlots.back() >= 0)
            --m_styledRulesOnStack;
        m_ruleStackSlots.pop_back();
    }
}

void LXSyntaxHighlighter::parserDidMatchStart(GMParser&, GMAssembly& assembly) {
    consumeEverythingFrom(assembly);
}

void LXSyntaxHighlighter::parserDidFailToMatch(GMParser&, GMAssembly& assembly) {
    if (m_advance == 0)
        m_advance = armed;
    consumeEverythingFrom(assembly);
}

// --- Painting.

void LXSyntaxHighlighter::appendToken(const QVariant& object, std::uint32_t slot) {
    if (const GMToken* token = tokenIn(object))
        appendToken(*token, slot);
}

void LXSyntaxHighlighter::appendPendingRarely(std::uint64_t offset, std::uint64_t length,
                                              std::uint32_t slot) {
    if (offset >= UINT32_MAX)
        return; // past any text that is highlighted
    if (slot > maxSlot) {
        qCWarning(korvaneHighlightLog, "A theme of more than %u styles: the rest are drawn as plain text",
                  maxSlot);
        slot = 0;
    }
    std::vector<PendingRun>& runs = pending();
    // A long token goes in pieces, each but the last exactly `piece` long.
    while (length >= piece) {
        runs.push_back({std::uint32_t(offset), piece << 10 | slot});
        offset += piece;
        length -= piece;
    }
    runs.push_back({std::uint32_t(offset), std::uint32_t(length) << 10 | slot});
}

void LXSyntaxHighlighter::consumeEverythingFrom(GMAssembly& assembly) {
    if (assembly.onlyConsumedOnStack()) {
        std::vector<GMTokenPtr>& tokens = assembly.consumedOnTop();
        for (const GMTokenPtr& token : tokens) {
            if (token)
                appendToken(*token, 0);
        }
        tokens.clear();
        finishPendingIfDue(assembly);
        return;
    }
    for (const QVariant& object : std::as_const(assembly.stack()))
        appendToken(object, 0);
    assembly.stack().clear();
    finishPendingIfDue(assembly);
}

void LXSyntaxHighlighter::consumeTokensForSelectorWithAssembly(const QString& selector,
                                                               GMAssembly& assembly) {
    QString chosen;
    const LXTextStylePtr style = styleForSelector(selector, &chosen);
    consumeTokensWithSlot(slotForSelectorStyle(chosen, style), assembly);
}

void LXSyntaxHighlighter::consumeTokensWithSlot(std::uint32_t slot, GMAssembly& assembly, bool one) {
    const std::size_t first = pending().size();
    if (assembly.onlyConsumedOnStack())
        consumeConsumedTokensWithSlot(slot, assembly.consumedOnTop(), one);
    else
        consumeStackObjectsWithSlot(slot, assembly.stack(), one);

    // Taken from the top of the stack down, the runs came last token first: turn them round,
    // so that the runs of a whole parse are nearly in order already.
    std::vector<PendingRun>& runs = pending();
    const auto begin = runs.begin() + std::ptrdiff_t(first);
    if (std::adjacent_find(begin, runs.end(), [](const PendingRun& a, const PendingRun& b) {
            return a.offset <= b.offset;
        }) == runs.end())
        std::reverse(begin, runs.end());
    finishPendingIfDue(assembly);
}

// The stack holds nothing but consumed tokens: the same walk over the plain token handles.
void LXSyntaxHighlighter::consumeConsumedTokensWithSlot(std::uint32_t slot, std::vector<GMTokenPtr>& tokens,
                                                        bool one) {
    const auto isSpace = [](const GMTokenPtr& token) { return token && token->isWhitespace(); };
    std::size_t i = tokens.size();
    // Whitespace is never styled by a rule.
    while (i > 0 && isSpace(tokens[i - 1]))
        appendToken(*tokens[--i], 0);

    bool took = false;
    std::uint64_t earliest = 0;
    while (i > 0) {
        const GMTokenPtr& token = tokens[--i];
        if (!token)
            continue;
        if (token->isWhitespace()) {
            appendToken(*token, 0);
            break;
        }
        appendToken(*token, slot);
        took = true;
        earliest = token->offset();
        if (one)
            break;
    }
    while (i > 0 && isSpace(tokens[i - 1]))
        appendToken(*tokens[--i], 0);
    tokens.erase(tokens.begin() + std::ptrdiff_t(i), tokens.end());

    if (m_advance == armed && took)
        m_advance = earliest;
}

void LXSyntaxHighlighter::consumeStackObjectsWithSlot(std::uint32_t slot, QVariantList& stack, bool one) {
    const QVariant* objects = std::as_const(stack).constData();
    qsizetype i = stack.size();
    // Whitespace is never styled by a rule.
    while (i > 0 && isWhitespace(objects[i - 1]))
        appendToken(objects[--i], 0);

    bool took = false;
    std::uint64_t earliest = 0;
    while (i > 0) {
        const QVariant& object = objects[--i];
        if (isWhitespace(object)) {
            appendToken(object, 0);
            break;
        }
        appendToken(object, slot);
        if (const GMToken* token = tokenIn(object)) {
            took = true;
            earliest = token->offset();
            if (one)
                break;
        }
    }
    while (i > 0 && isWhitespace(objects[i - 1]))
        appendToken(objects[--i], 0);
    stack.erase(stack.cbegin() + i, stack.cend());

    if (m_advance == armed && took)
        m_advance = earliest;
}

std::uint64_t LXSyntaxHighlighter::gatheredBoundary(GMAssembly& assembly) {
    // Tokens lie on the stack in the order they were read, and every token read later begins
    // after them.
    if (!assembly.onlyConsumedOnStack())
        return 0; // objects of a delegate's own: nothing is known of their order
    for (const GMTokenPtr& token : assembly.consumedOnTop()) {
        if (token && token->offset() != static_cast<std::uint64_t>(platform::NotFound) &&
            !token->stringValue().isEmpty())
            return token->offset();
    }
    return UINT64_MAX;
}

void LXSyntaxHighlighter::finishPendingIfDue(GMAssembly& assembly) {
    if (m_pending.size() < m_finishAt)
        return;
    finishPendingBefore(gatheredBoundary(assembly));
    m_finishAt = std::max(firstBatch, 2 * m_pending.size());
}

void LXSyntaxHighlighter::keepRun(std::uint64_t offset, std::uint64_t length, std::uint32_t slot) {
    LXHighlightRuns::Data& data = *m_runsData;
    data.entries.push_back({});
    LXHighlightRuns::setEntry(data, qsizetype(data.entries.size() - 1), offset, length, slot);
}

void LXSyntaxHighlighter::flushStreamedRuns() {
    if (m_runSink && m_streamedCount > 0)
        m_runSink->highlighterDidFinishRuns(*this, m_streamed.get(), m_streamedCount);
    m_streamedCount = 0;
}

void LXSyntaxHighlighter::finishPendingBefore(std::uint64_t boundary) {
    std::vector<PendingRun>& runs = pending();
    // Into offset order, keeping runs of one offset in the order they came. Nearly all are in
    // order already, so an insertion sort does it in about one pass; should the runs be far
    // out of order, a merge sort takes over.
    const auto byOffset = [](const PendingRun& a, const PendingRun& b) { return a.offset < b.offset; };
    std::size_t budget = 16 * runs.size() + 64;
    bool sorted = true;
    for (std::size_t i = 1; i < runs.size() && sorted; ++i) {
        if (!byOffset(runs[i], runs[i - 1]))
            continue;
        const PendingRun run = runs[i];
        std::size_t j = i;
        while (j > 0 && byOffset(run, runs[j - 1])) {
            runs[j] = runs[j - 1];
            --j;
            if (--budget == 0) {
                sorted = false;
                break;
            }
        }
        runs[j] = run;
    }
    if (!sorted)
        std::stable_sort(runs.begin(), runs.end(), byOffset);

    // Front to back: each run clipped to the text and to what the runs before it cover, a
    // token's pieces joined, covered runs dropped, the stretches no run covers given ".text".
    std::size_t r = 0;
    for (; r < runs.size() && runs[r].offset < boundary; ++r) {
        const std::uint64_t offset = runs[r].offset;
        const std::uint32_t slot = pendingSlot(runs[r]);
        std::uint64_t length = pendingLength(runs[r]);
        while (pendingLength(runs[r]) == piece && r + 1 < runs.size() &&
               runs[r + 1].offset == offset + length && pendingSlot(runs[r + 1]) == slot)
            length += pendingLength(runs[++r]);
        const std::uint64_t end = std::min(offset + length, m_textLength);
        if (end <= m_finalEnd)
            continue;
        const std::uint64_t start = std::max(offset, m_finalEnd);
        if (start > m_finalEnd)
            emitRun(m_finalEnd, start - m_finalEnd, 0);
        emitRun(start, end - start, slot);
    }
    runs.erase(runs.begin(), runs.begin() + std::ptrdiff_t(r));
}

LXHighlightRuns LXSyntaxHighlighter::finishedRuns(std::uint64_t textLength) {
    finishPendingBefore(UINT64_MAX);
    if (m_finalEnd < textLength)
        emitRun(m_finalEnd, textLength - m_finalEnd, 0);
    // What the pending runs of a large text held goes back.
    if (m_pending.capacity() > 4 * firstBatch)
        std::vector<PendingRun>().swap(m_pending);
    if (m_runSink) {
        flushStreamedRuns();
        m_runs = LXHighlightRuns();
        return m_runs;
    }
    LXHighlightRuns::Data& data = *m_runsData;
    data.styleSlots = m_slots;
    std::vector<LXHighlightRuns::Entry>& runs = data.entries;
    // The runs are kept as long as the text is shown: room left from making them goes back.
    platform::releasePages(runs.data() + runs.size(), runs.data() + runs.capacity());
    m_runs = LXHighlightRuns(std::move(m_runsData));
    return m_runs;
}
