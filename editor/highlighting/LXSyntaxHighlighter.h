// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/highlighting/LXGrammarMarkers.h"
#include "editor/highlighting/LXHighlightRunSink.h"
#include "editor/highlighting/LXHighlightRuns.h"
#include "editor/highlighting/LXSyntaxHighlighterAttributesProvider.h"
#include "parsing/grammars/minicss/LXTextStyle.h"
#include "parsing/parser/GMParserDelegate.h"
#include "parsing/tokenizer/GMToken.h"
#include "platform/NotFound.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class GMAssembly;
class GMParser;
class GMTokenizer;

// Turns source text into styled runs: it makes the grammar parser by name, listens to its rule
// events and gives each token the theme style of the rule that matched it (or of the innermost
// enclosing rule that has one, else ".text"). The runs only describe styles: they are ordered
// by offset and cover the text exactly once, whatever the theme defines, and the text itself is
// never rebuilt, so highlighting can never change what the user wrote.
class LXSyntaxHighlighter : public GMParserDelegate {
public:
    LXSyntaxHighlighter();
    ~LXSyntaxHighlighter() override;
    static std::unique_ptr<LXSyntaxHighlighter> syntaxHighlighter() {
        return std::make_unique<LXSyntaxHighlighter>();
    }

    // The runs of `text` in `grammarName`; none when the grammar has no parser (an empty text
    // still gives no runs but succeeds) or the parse fails even with error recovery (logged).
    // With a run sink the runs go to the sink as they become final and the answer holds none.
    std::optional<LXHighlightRuns> highlightedStringForStringOfGrammar(const QString& text,
                                                                       const QString& grammarName);
    LXHighlightRunSink* runSink() const { return m_runSink; }
    void setRunSink(LXHighlightRunSink* sink) { m_runSink = sink; }
    // The selectors and styles the runs of the current highlight name by number.
    const std::vector<LXHighlightRuns::Slot>& styleSlots() const { return m_slots; }

    LXTextStylePtr defaultAttributesForGrammarNamed(const QString& grammarName);
    LXTextStylePtr selectionAttributesForGrammarNamed(const QString& grammarName);
    LXTextStylePtr focusAttributesForGrammarNamed(const QString& grammarName);
    // The grammar's editing markers, from its parser; none for a grammar without one.
    LXGrammarMarkers markersForGrammarNamed(const QString& grammarName);

    // Styles: from the provider when there is one, else read from the stylesheet resource named
    // after the grammar ("py.css") and cached.
    LXThemeStyles attributesForGrammarNamed(const QString& grammarName);
    LXThemeStyles myAttributesForGrammarNamed(const QString& grammarName);
    void clearAttrsCache() { m_attrsCache.clear(); }
    // The grammar's parser, made on first use (kept per name when parsers are cached); none for
    // a grammar the system has no parser for.
    GMParser* parserForGrammarNamed(const QString& grammarName);
    // Prepares a highlight with these styles: ".text" becomes ".default" without its background.
    void resetWithAttributes(const LXThemeStyles& attributes);
    LXTextStylePtr defaultTextAttributes() const { return m_attributes.value(QStringLiteral(".text")); }

    // Parser callbacks.
    bool respondsToCallback(GMParserCallback callback) const override;
    void parserDidMatchLeaf(GMParser& parser, const QString& ruleName) override;
    void parserWillMatchInterior(GMParser& parser, const QString& ruleName) override;
    void parserDidMatchInterior(GMParser& parser, const QString& ruleName) override;
    void parserDidFailToMatch(GMParser& parser, GMAssembly& assembly) override;
    void parserDidMatchStart(GMParser& parser, GMAssembly& assembly);

    // Painting steps.
    void consumeTokensForSelectorWithAssembly(const QString& selector, GMAssembly& assembly);
    void consumeEverythingFrom(GMAssembly& assembly);

    bool cacheParsers() const { return m_cacheParsers; }
    void setCacheParsers(bool f) { m_cacheParsers = f; }
    LXSyntaxHighlighterAttributesProvider* attributesProvider() const { return m_attributesProvider; }
    void setAttributesProvider(LXSyntaxHighlighterAttributesProvider* provider) {
        m_attributesProvider = provider;
    }
    double overrideFontSize() const { return m_overrideFontSize; }
    void setOverrideFontSize(double size) { m_overrideFontSize = size; }
    const QString& overrideFontFamily() const { return m_overrideFontFamily; }
    void setOverrideFontFamily(const QString& family) { m_overrideFontFamily = family; }
    // 0 when the last highlight needed no error recovery; else the offset where reliable
    // styling begins again.
    std::uint64_t advance() const { return m_advance; }
    void setAdvance(std::uint64_t advance) { m_advance = advance; }
    // The tokenizer of the parser used last, for the editor's word and bracket work.
    const std::shared_ptr<GMTokenizer>& tokenizer() const { return m_tokenizer; }
    // The interior rules the parser is inside, outermost first.
    const QStringList& ruleStack() const;
    const LXThemeStyles& attributes() const { return m_attributes; }
    // The tab interval of the styles read without provider.
    double defaultTabInterval() const { return m_defaultTabInterval; }
    // The tab interval of the grammar's styles: the provider's, else that of the styles read
    // without provider.
    double defaultTabIntervalForGrammarNamed(const QString& grammarName);

private:
    // A selector and its style as the runs of one highlight name them; slot 0 is ".text".
    using StyleSlot = LXHighlightRuns::Slot;
    // A run as it is gathered during the parse: 8 bytes, so that a run for every token of a
    // large text costs little, and put in order and made the final runs where it lies. A token
    // longer than a piece is gathered as pieces that finishing joins again.
    // Its second word is length << 10 | slot while it is gathered.
    using PendingRun = LXHighlightRuns::Entry;
    static std::uint32_t pendingLength(const PendingRun& run) { return run.lengthAndSlot >> 10; }
    static std::uint32_t pendingSlot(const PendingRun& run) { return run.lengthAndSlot & 0x3FF; }
    static constexpr std::uint32_t piece = (1u << 22) - 1; // a length that goes on in the next run
    static constexpr std::uint32_t maxSlot = 0x3FF;
    // Inline, with what is rare out of line: a run comes for nearly every token.
    void appendPending(std::uint64_t offset, std::uint64_t length, std::uint32_t slot) {
        if (offset < UINT32_MAX && length < piece && slot <= maxSlot &&
            m_pending.size() < m_pending.capacity()) {
            m_pending.push_back({std::uint32_t(offset), std::uint32_t(length) << 10 | slot});
            return;
        }
        appendPendingRarely(offset, length, slot);
    }
    // Grows the room, splits a long token into pieces and refuses what lies past any text.
    void appendPendingRarely(std::uint64_t offset, std::uint64_t length, std::uint32_t slot);
    // Makes final the gathered runs that lie before `boundary` (no run still to come can begin
    // before it): put in order, clipped to what the runs before them cover, a token's pieces
    // joined, and the stretches between them given ".text".
    void finishPendingBefore(std::uint64_t boundary);
    // The offset before which every run of the parse has been gathered: the earliest token
    // still on the assembly, whose run is still to come.
    static std::uint64_t gatheredBoundary(GMAssembly& assembly);
    void finishPendingIfDue(GMAssembly& assembly);
    void emitRun(std::uint64_t offset, std::uint64_t length, std::uint32_t slot) {
        m_finalEnd = offset + length;
        if (!m_runSink) {
            keepRun(offset, length, slot);
            return;
        }
        m_streamed[m_streamedCount] = {offset, length, slot};
        if (++m_streamedCount == streamedBatch)
            flushStreamedRuns();
    }
    void keepRun(std::uint64_t offset, std::uint64_t length, std::uint32_t slot);
    static constexpr std::size_t streamedBatch = 4096;
    void flushStreamedRuns();
    // What the current styles say about one rule name. Rule names come from the grammar's own
    // tables, so they are looked up by their text's address; the entry keeps the text alive,
    // so an address seen again is the same name.
    struct RuleInfo {
        QString name;
        int slot = -1; // the slot of the rule's own style; -1 when the theme has none
        bool isStart = false;
    };
    // Inline, with the rare first sight of a name out of line: several rule events come for
    // every token.
    const RuleInfo& ruleInfo(const GMParser& parser, const QString& ruleName) {
        const QChar* key = ruleName.constData();
        const RuleCacheEntry& cached = m_ruleCache[ruleCacheIndex(key)];
        if (cached.key == key)
            return m_ruleInfos[std::size_t(cached.index)];
        return ruleInfoNotCached(parser, ruleName);
    }
    const RuleInfo& ruleInfoNotCached(const GMParser& parser, const QString& ruleName);
    static std::size_t ruleCacheIndex(const QChar* key) {
        return (reinterpret_cast<std::uintptr_t>(key) >> 4) & (ruleCacheSize - 1);
    }
    // The slot of the rule's own style, else of the innermost enclosing rule that has one, else
    // ".text".
    std::uint32_t slotForRule(const RuleInfo& info) const;
    std::uint32_t slotForSelectorStyle(const QString& selector, const LXTextStylePtr& style);
    // `one`: only the token on top (a leaf rule's one token), the tokens under it left on the
    // stack for the rules that matched them.
    void consumeTokensWithSlot(std::uint32_t slot, GMAssembly& assembly, bool one = false);
    void consumeConsumedTokensWithSlot(std::uint32_t slot, std::vector<GMTokenPtr>& tokens, bool one);
    void consumeStackObjectsWithSlot(std::uint32_t slot, QVariantList& stack, bool one);
    void appendToken(const QVariant& object, std::uint32_t slot);
    void appendToken(const GMToken& token, std::uint32_t slot) {
        if (token.offset() == static_cast<std::uint64_t>(platform::NotFound) || token.stringValue().isEmpty())
            return;
        appendPending(token.offset(), std::uint64_t(token.stringValue().size()), slot);
    }
    LXTextStylePtr styleForSelector(const QString& selector, QString* chosen) const;
    LXHighlightRuns finishedRuns(std::uint64_t textLength);

    bool m_cacheParsers = false;
    LXSyntaxHighlighterAttributesProvider* m_attributesProvider = nullptr;
    double m_overrideFontSize = -1;
    QString m_overrideFontFamily;
    std::uint64_t m_advance = 0;
    std::shared_ptr<GMTokenizer> m_tokenizer;
    // The rules of the rule stack, as indexes into m_ruleInfos, and their style slots (-1 where
    // a rule has no style).
    std::vector<int> m_ruleStackRules;
    std::vector<int> m_ruleStackSlots;
    int m_styledRulesOnStack = 0;         // the rules of m_ruleStackSlots that have a style
    mutable QStringList m_ruleStackNames; // what ruleStack() answers
    std::vector<RuleInfo> m_ruleInfos;
    QHash<const QChar*, int> m_ruleInfoIndex;
    // A small direct-mapped cache in front of m_ruleInfoIndex: a parse names few rules, each
    // very often.
    struct RuleCacheEntry {
        const QChar* key = nullptr;
        int index = -1;
    };
    static constexpr std::size_t ruleCacheSize = 256;
    std::array<RuleCacheEntry, ruleCacheSize> m_ruleCache{};
    QHash<QString, std::shared_ptr<GMParser>> m_parserCache;
    std::shared_ptr<GMParser> m_uncachedParser;
    QHash<QString, LXThemeStyles> m_attrsCache;
    LXThemeStyles m_attributes;
    LXTextStylePtr m_textStyle;
    std::vector<StyleSlot> m_slots;
    // The runs of the last highlight, shared with the caller; once the caller has let go of
    // them, their memory serves the next highlight.
    LXHighlightRuns m_runs;
    // The final runs of the highlight under way (none go there while a sink takes them).
    std::shared_ptr<LXHighlightRuns::Data> m_runsData;
    // Runs gathered and not yet final; they are made final in batches as the parse goes on, so
    // only the few since the last batch wait here.
    std::vector<PendingRun> m_pending;
    std::vector<PendingRun>& pending() { return m_pending; }
    std::size_t m_finishAt = 0;
    std::uint64_t m_textLength = 0;
    std::uint64_t m_finalEnd = 0; // where the final runs end
    LXHighlightRunSink* m_runSink = nullptr;
    // Final runs not yet handed to the sink: room for one batch, made for the first highlight
    // with a sink.
    std::unique_ptr<LXStreamedRun[]> m_streamed;
    std::size_t m_streamedCount = 0;
    double m_defaultTabInterval = 0;
};
