// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/parser/GMAssembly.h"
#include "parsing/parser/GMKindSet.h"
#include "parsing/parser/GMParserDelegate.h"
#include "parsing/parser/GMRecognitionException.h"
#include "parsing/tokenizer/GMToken.h"
#include "parsing/tokenizer/GMTokenizerDelegate.h"

#include "platform/Error.h"
#include "platform/NotFound.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class GMTokenizer;
class QIODevice;

// A rule's memo: from the lookahead position where the rule was tried during a trial to the
// position where it ended, or -1 where it failed.
using GMMemoTable = QHash<std::int64_t, std::int64_t>;

// The built-in token kinds; a grammar numbers its literals from 14 up.
enum GMTokenKind : std::int64_t {
    GMTokenKindEOF = -1,
    GMTokenKindInvalid = 0,
    GMTokenKindNumber = 1,
    GMTokenKindQuotedString = 2,
    GMTokenKindSymbol = 3,
    GMTokenKindWord = 4,
    GMTokenKindWhitespace = 5,
    GMTokenKindComment = 6,
    GMTokenKindDelimitedString = 7,
    GMTokenKindURL = 8,
    GMTokenKindEmail = 9,
    GMTokenKindTwitter = 10,
    GMTokenKindHashtag = 11,
    GMTokenKindEmpty = 12,
    GMTokenKindAny = 13,
};

// The base of every grammar parser: lookahead over the tokens of a GMTokenizer, matching and
// prediction by token kind, trials with a memo per rule, semantic predicates, follow-set error
// recovery and the callbacks to its delegate. A grammar subclass overrides `start()` and writes
// its rules on the helpers of GMCombinators.h.
//
// Inside a parse every failure is the parser's one GMRecognitionException, thrown by pointer;
// the parse entry turns it (and any other exception) into an error record, so nothing escapes.
class GMParser : public GMTokenizerDelegate {
public:
    explicit GMParser(GMParserDelegate* delegate = nullptr);
    ~GMParser() override;
    GMParser(const GMParser&) = delete;
    GMParser& operator=(const GMParser&) = delete;

    // --- Parse entry. Each answers the assembly's target when the delegate set one, else the
    // finished assembly (a std::shared_ptr<GMAssembly>); an invalid QVariant on failure, with
    // the error record (domain "GramletErrorDomain", code 1) stored through `error`.
    QVariant parseStringError(const QString& text, platform::Error* error);
    QVariant parseStreamError(QIODevice* stream, platform::Error* error);
    QVariant parseTokensError(const QList<GMTokenPtr>& tokens, platform::Error* error);
    QVariant parseWithTokenizerError(const std::shared_ptr<GMTokenizer>& tokenizer, platform::Error* error);
    QVariant parse(platform::Error* error);

    static platform::Error errorWithDomainNameReasonRangeLineNumber(const QString& domain,
                                                                    const QString& name,
                                                                    const QString& reason,
                                                                    const platform::Range& range,
                                                                    std::uint64_t lineNumber);
    // Keys of the error record's user info.
    static QString errorDescriptionKey() { return QStringLiteral("localizedDescription"); }
    static QString errorFailureReasonKey() { return QStringLiteral("localizedFailureReason"); }
    static QString errorRangeKey() { return QStringLiteral("range"); }
    static QString errorLineNumberKey() { return QStringLiteral("lineNumber"); }
    // The column of the failure in its line, counted in characters from 1; only a parse of a
    // text has one.
    static QString errorColumnNumberKey() { return QStringLiteral("columnNumber"); }

    // --- Kinds.
    std::int64_t tokenKindForString(const QString& text) const {
        if (m_literalIndex.stale)
            rebuildLiteralIndex();
        return m_literalIndex.find(text);
    }
    QString stringForTokenKind(std::int64_t kind) const;
    std::int64_t tokenizerTokenKindForStringValue(GMTokenizer& tokenizer,
                                                  const QString& stringValue) override;
    std::int64_t tokenKindForToken(const GMToken& token) const {
        if (const std::int64_t kind = token.tokenKind())
            return kind;
        if (const std::int64_t kind = tokenKindForString(token.stringValue()))
            return kind;
        return token.tokenType();
    }
    // Enters a grammar literal under its kind and names the kind after it; kinds go in order.
    void addTokenKind(const QString& literal, std::int64_t kind);

    // --- Lookahead.
    GMTokenPtr nextToken();
    // Inline: they run several times for every token of a parse.
    void sync(std::int64_t i) {
        const std::int64_t needed = m_p + i - 1;
        const std::int64_t last = std::int64_t(m_lookahead.size()) - 1;
        if (needed > last)
            fill(needed - last);
    }
    void fill(std::int64_t n);
    GMTokenPtr LT(std::int64_t i);
    std::int64_t LA(std::int64_t i) { return lookaheadToken(i).tokenKind(); }
    QString LS(std::int64_t i) { return lookaheadToken(i).stringValue(); }
    double LD(std::int64_t i) { return lookaheadToken(i).doubleValue(); }
    void consume(const GMTokenPtr& token) {
        const bool speculating = isSpeculating();
        const bool emptiesBuffer = !speculating && m_p + 1 >= std::int64_t(m_lookahead.size());
        if (!speculating && m_assembly) {
            // The buffer's last token, which the buffer lets go of at once, is handed over
            // rather than shared.
            if (emptiesBuffer && &token == &m_lookahead[std::size_t(m_p)])
                m_assembly->consume(std::move(m_lookahead[std::size_t(m_p)]));
            else
                m_assembly->consume(token);
        }
        ++m_p;
        if (emptiesBuffer) {
            m_lookahead.clear();
            m_p = 0;
            clearMemo();
        }
        sync(1);
    }
    void discard();

    // --- Matching and prediction.
    // Inline, with the failure out of line: every token is matched.
    void matchDiscard(std::int64_t kind, bool discard) {
        if (kind == GMTokenKindEmpty)
            return;
        GMToken& token = lookaheadToken(1);
        if (token.tokenKind() == kind) {
            if (kind == GMTokenKindEOF)
                return;
        } else if (!(kind == GMTokenKindAny && token.tokenType() != GMTokenTypeEOF)) {
            raiseExpected(kind);
        }
        // The handle in the buffer, which consume() is done with before it empties the buffer.
        consume(m_lookahead[std::size_t(m_p)]);
        if (discard)
            this->discard();
    }
    // "Expected : <kind>".
    [[noreturn]] void raiseExpected(std::int64_t kind);
    void matchEOF(bool discard) { matchDiscard(GMTokenKindEOF, discard); }
    void matchAny(bool discard) { matchDiscard(GMTokenKindAny, discard); }
    void matchWord(bool discard) { matchDiscard(GMTokenKindWord, discard); }
    void matchNumber(bool discard) { matchDiscard(GMTokenKindNumber, discard); }
    void matchSymbol(bool discard) { matchDiscard(GMTokenKindSymbol, discard); }
    void matchComment(bool discard) { matchDiscard(GMTokenKindComment, discard); }
    void matchWhitespace(bool discard) { matchDiscard(GMTokenKindWhitespace, discard); }
    void matchQuotedString(bool discard) { matchDiscard(GMTokenKindQuotedString, discard); }
    void matchDelimitedString(bool discard) { matchDiscard(GMTokenKindDelimitedString, discard); }
    void matchURL(bool discard) { matchDiscard(GMTokenKindURL, discard); }
    void matchEmail(bool discard) { matchDiscard(GMTokenKindEmail, discard); }
    void matchEmpty(bool) {}
    static bool lookaheadPredicts(std::int64_t lookahead, std::int64_t kind) {
        return lookahead == kind || (kind == GMTokenKindAny && lookahead != GMTokenKindEOF);
    }
    // True when the next token's kind is predicted by one of `kinds` (the list ends at a 0).
    // Inline, so that a short fixed list becomes a comparison or two.
    bool predicts(std::initializer_list<std::int64_t> kinds) {
        const std::int64_t la = LA(1);
        for (std::int64_t kind : kinds) {
            if (kind == 0)
                break;
            if (lookaheadPredicts(la, kind))
                return true;
        }
        return false;
    }
    bool predicts(const GMKindSet& kinds) {
        const std::int64_t la = LA(1);
        return kinds.contains(la) || (la != GMTokenKindEOF && kinds.contains(GMTokenKindAny));
    }

    // --- Trials, predicates and actions.
    std::int64_t mark();
    void unmark();
    void seek(std::int64_t position) { m_p = position; }
    bool isSpeculating() const { return !m_markers.empty(); }
    // Runs `block` as a trial: nothing reaches the assembly or the delegate, and the position
    // returns to where it was. True when the block parsed.
    template <typename Block> bool speculate(Block&& block) {
        mark();
        bool parsed = true;
        try {
            block();
        } catch (GMRecognitionException*) {
            parsed = false;
        }
        unmark();
        return parsed;
    }
    template <typename Block> void execute(Block&& block) {
        if (!isSpeculating() && m_enableActions)
            block();
    }
    template <typename Block> bool test(Block&& block) { return block(); }
    // Raises "Predicate failed" when the predicate is false.
    template <typename Block> void testAndThrow(Block&& block) {
        if (!test(block))
            raiseWithNameMessage(predicateFailedName(), QStringLiteral(""));
    }

    // --- Checked forms: the steps above answering whether they matched instead of throwing,
    // for grammars that try many alternatives, where a failed trial should cost a test, not an
    // unwinding. Outside a trial a failure fills the recognition exception as a raise would
    // (a real pass fails once, where the parse ends), and the grammar's start hands it to the
    // parse entry with throwRecognitionFailure(); inside a trial nobody reads the texts, so
    // none are made.
    bool checkedMatchDiscard(std::int64_t kind, bool discard) {
        if (kind == GMTokenKindEmpty)
            return true;
        GMToken& token = lookaheadToken(1);
        if (token.tokenKind() == kind) {
            if (kind == GMTokenKindEOF)
                return true;
        } else if (!(kind == GMTokenKindAny && token.tokenType() != GMTokenTypeEOF)) {
            return failExpected(kind);
        }
        consume(m_lookahead[std::size_t(m_p)]);
        if (discard)
            this->discard();
        return true;
    }
    // A trial of a block that answers whether it parsed.
    template <typename Block> bool checkedSpeculate(Block&& block) {
        mark();
        const bool parsed = block();
        unmark();
        return parsed;
    }
    template <typename Body> bool checkedParseRuleWithMemo(Body&& body, GMMemoTable& memo) {
        const std::int64_t start = m_p;
        if (isSpeculating()) {
            const auto it = memo.constFind(m_p);
            if (it != memo.constEnd()) {
                if (it.value() == -1)
                    return false; // already failed here: only trials read the memo
                seek(it.value());
                return true;
            }
        }
        const bool parsed = body();
        if (isSpeculating())
            memoizeAtIndexFailed(memo, start, !parsed);
        return parsed;
    }
    // Each answers false.
    bool failExpected(std::int64_t kind);
    bool failNoViableAlternative(const QString& ruleName);
    bool failPredicate() { return failWithNameMessage(predicateFailedName(), QStringLiteral("")); }
    bool failWithNameMessage(const QString& name, const QString& message);
    // The failure a checked real pass noted, to the parse entry.
    [[noreturn]] void throwRecognitionFailure() { throw &m_exception; }

    // --- Memo.
    // Runs a rule body; inside a trial, a rule already tried at this position jumps to where it
    // ended (or fails at once), and the outcome is remembered.
    template <typename Body> void parseRuleWithMemo(Body&& body, GMMemoTable& memo) {
        const std::int64_t start = m_p;
        if (isSpeculating() && alreadyParsedRule(memo))
            return;
        try {
            body();
        } catch (GMRecognitionException*) {
            if (isSpeculating())
                memoizeAtIndexFailed(memo, start, true);
            throw;
        }
        if (isSpeculating())
            memoizeAtIndexFailed(memo, start, false);
    }
    bool alreadyParsedRule(GMMemoTable& memo);
    void memoizeAtIndexFailed(GMMemoTable& memo, std::int64_t startIndex, bool failed);
    // Empties every memo table written since the last clearing; costs nothing when none was.
    void clearMemo() {
        if (!m_usedMemos.empty())
            clearUsedMemos();
    }

    // --- Callbacks (sent only outside trials, and only when the delegate answers them).
    // Inline, so that a call with a fixed callback is a test and one call of the delegate.
    void fireSyntaxSelectorWithRuleName(GMParserCallback callback, const QString& ruleName) {
        if (isSpeculating() || !m_delegate || !(m_respondedCallbacks & unsigned(callback)))
            return;
        switch (callback) {
        case GMParserCallback::WillMatchLeaf:
            m_delegate->parserWillMatchLeaf(*this, ruleName);
            break;
        case GMParserCallback::DidMatchLeaf:
            m_delegate->parserDidMatchLeaf(*this, ruleName);
            break;
        case GMParserCallback::WillMatchInterior:
            m_delegate->parserWillMatchInterior(*this, ruleName);
            break;
        case GMParserCallback::DidMatchInterior:
            m_delegate->parserDidMatchInterior(*this, ruleName);
            break;
        case GMParserCallback::DidFailToMatch:
            if (m_assembly)
                m_delegate->parserDidFailToMatch(*this, *m_assembly);
            break;
        }
    }
    void fireDelegateSelector(GMRuleId rule);
    bool delegateResponds(GMParserCallback callback) const {
        return m_respondedCallbacks & unsigned(callback);
    }

    // --- Raising; each throws the parser's exception.
    [[noreturn]] void raiseFormat(const QString& reason);
    [[noreturn]] void raiseInRangeLineNumberNameFormat(const platform::Range& range, std::uint64_t lineNumber,
                                                       const QString& name, const QString& reason);
    [[noreturn]] void raise(const QString& message);
    [[noreturn]] void raiseWithNameMessage(const QString& name, const QString& message);
    // "No viable alternative found in rule 'name'."
    [[noreturn]] void raiseNoViableAlternative(const QString& ruleName);

    // --- Recovery (only while automatic error recovery is on).
    void pushFollow(std::int64_t kind) { ++m_resyncSet[kind]; }
    void popFollow(std::int64_t kind);
    bool resync();
    // Runs `block`; when it fails and the parser can resynchronise at a kind of the follow set,
    // runs `completion`; otherwise the failure goes on.
    template <typename Block, typename Completion>
    void tryAndRecoverBlockCompletion(std::int64_t kind, Block&& block, Completion&& completion) {
        pushFollow(kind);
        struct PopFollow {
            GMParser* parser;
            std::int64_t kind;
            ~PopFollow() { parser->popFollow(kind); }
        } guard{this, kind};
        try {
            block();
        } catch (GMRecognitionException*) {
            if (!resync())
                throw;
            completion();
        }
    }

    // --- Stack conveniences, on the current assembly.
    bool popBool();
    std::int64_t popInteger();
    std::uint64_t popUnsignedInteger();
    float popFloat();
    double popDouble();
    QVariant popToken();
    QString popString();
    QString popQuotedString();
    void pushBool(bool value);
    void pushInteger(std::int64_t value);
    void pushUnsignedInteger(std::uint64_t value);
    void pushFloat(float value);
    void pushDouble(double value);
    void pushAll(const QVariantList& objects);
    static QVariantList reversedArray(const QVariantList& list);

    // --- Properties.
    GMParserDelegate* delegate() const { return m_delegate; }
    void setDelegate(GMParserDelegate* delegate);
    const std::shared_ptr<GMTokenizer>& tokenizer() const { return m_tokenizer; }
    void setTokenizer(const std::shared_ptr<GMTokenizer>& tokenizer) { m_tokenizer = tokenizer; }
    GMAssembly* assembly() const { return m_assembly.get(); }
    bool silentlyConsumesWhitespace() const { return m_silentlyConsumesWhitespace; }
    void setSilentlyConsumesWhitespace(bool f) { m_silentlyConsumesWhitespace = f; }
    bool enableActions() const { return m_enableActions; }
    void setEnableActions(bool f) { m_enableActions = f; }
    bool enableAutomaticErrorRecovery() const { return m_enableAutomaticErrorRecovery; }
    void setEnableAutomaticErrorRecovery(bool f) { m_enableAutomaticErrorRecovery = f; }
    const QHash<QString, std::int64_t>& tokenKindTab() const { return m_tokenKindTab; }
    // Whoever writes the table directly has the literal filter rebuilt on the next look-up.
    QHash<QString, std::int64_t>& tokenKindTab() {
        m_literalIndex.stale = true;
        return m_tokenKindTab;
    }
    const QStringList& tokenKindNameTab() const { return m_tokenKindNameTab; }
    QStringList& tokenKindNameTab() { return m_tokenKindNameTab; }
    const QString& startRuleName() const { return m_startRuleName; }
    void setStartRuleName(const QString& s) { m_startRuleName = s; }
    const QString& statementTerminator() const { return m_statementTerminator; }
    void setStatementTerminator(const QString& s) { m_statementTerminator = s; }
    const QString& singleLineCommentMarker() const { return m_singleLineCommentMarker; }
    void setSingleLineCommentMarker(const QString& s) { m_singleLineCommentMarker = s; }
    const QString& multiLineCommentStartMarker() const { return m_multiLineCommentStartMarker; }
    void setMultiLineCommentStartMarker(const QString& s) { m_multiLineCommentStartMarker = s; }
    const QString& multiLineCommentEndMarker() const { return m_multiLineCommentEndMarker; }
    void setMultiLineCommentEndMarker(const QString& s) { m_multiLineCommentEndMarker = s; }
    const QString& blockStartMarker() const { return m_blockStartMarker; }
    void setBlockStartMarker(const QString& s) { m_blockStartMarker = s; }
    const QString& blockEndMarker() const { return m_blockEndMarker; }
    void setBlockEndMarker(const QString& s) { m_blockEndMarker = s; }
    const QString& braces() const { return m_braces; }
    void setBraces(const QString& s) { m_braces = s; }
    const GMRecognitionException& exception() const { return m_exception; }
    const std::vector<GMTokenPtr>& lookahead() const { return m_lookahead; }
    const std::vector<std::int64_t>& markers() const { return m_markers; }
    std::int64_t p() const { return m_p; }
    void setP(std::int64_t p) { m_p = p; }
    // How many times each kind is on the follow set.
    const QHash<std::int64_t, int>& resyncSet() const { return m_resyncSet; }

protected:
    // The grammar's start: set-up through execute(), the start rule, the end of input.
    virtual void start() {}

private:
    // The kind table as the look-ups read it: a cheap first test (the first characters and
    // the lengths that literals have), which most tokens fail (whitespace, comments, numbers,
    // long strings, most words), then an open-addressed table on a light hash of the text.
    // Made from the kind table and made again after the table was written directly.
    struct LiteralIndex {
        struct Slot {
            QString literal; // null for an empty slot
            std::int64_t kind = 0;
        };
        std::uint64_t asciiFirst[2] = {0, 0};
        // The kind of each one-character ASCII literal (0: none), the commonest look-up.
        std::int64_t asciiSingle[128] = {};
        bool otherFirst = false;
        bool hasEmpty = false;
        std::int64_t emptyKind = 0;
        // Bit n for a literal of length n; bit 63 for length 63 and up.
        std::uint64_t lengths = 0;
        std::vector<Slot> buckets; // a power of two in size, at most half full
        std::size_t count = 0;
        bool stale = false;
        void insert(const QString& literal, std::int64_t kind);
        // Inline for the tests that settle most look-ups.
        std::int64_t find(QStringView text) const {
            if (!(lengths & (std::uint64_t(1) << std::min<qsizetype>(text.size(), 63))))
                return 0;
            if (text.isEmpty())
                return hasEmpty ? emptyKind : 0;
            const char16_t first = text.front().unicode();
            if (text.size() == 1 && first < 128)
                return asciiSingle[first];
            if (first < 128 ? !(asciiFirst[first >> 6] & (std::uint64_t(1) << (first & 63))) : !otherFirst)
                return 0;
            return findInBuckets(text);
        }
        std::int64_t findInBuckets(QStringView text) const;
        static std::size_t hash(QStringView text);
    };
    void rebuildLiteralIndex() const;

    // The lookahead token i ahead, valid until the next consume.
    GMToken& lookaheadToken(std::int64_t i) {
        for (;;) {
            sync(i);
            const GMTokenPtr& token = m_lookahead[std::size_t(m_p + i - 1)];
            if (!m_silentlyConsumesWhitespace || !token->isWhitespace())
                return *token;
            // consume() is done with the handle before it empties the buffer it lies in.
            consume(token);
        }
    }
    void clearUsedMemos();
    QString nearText();
    void refreshDelegateAnswers();
    static QString failedMatchName();
    static QString predicateFailedName() { return QStringLiteral("Predicate failed"); }
    QString expectedMessage(std::int64_t kind) const;
    static QString noViableAlternativeMessage(const QString& ruleName);
    // Fills the exception with a failure's name and texts, as raiseWithNameMessage raises it.
    void fillRecognitionFailure(const QString& name, const QString& message);

    // A failure of a trial, kept while it is the one that reached furthest into the input: there
    // the grammar could take no further token. A failed parse reports it when it lies beyond
    // the real pass's failure, which comes only where the whole alternative that a trial gave
    // up on began. Its message is made only when it is reported.
    struct TrialFailure {
        GMTokenPtr token;      // none while no trial has failed
        std::size_t index = 0; // the token's place in the lookahead buffer
        QString name;
        QString message;
        std::int64_t expectedKind = 0; // the message is "Expected : <kind>"
        QString ruleName;              // the message is "No viable alternative found in rule '<ruleName>'."
    };
    void noteTrialFailure(const QString& name, const QString& message, std::int64_t expectedKind,
                          const QString& ruleName);
    // Before a failed parse is reported: the furthest trial failure, when it lies beyond the
    // real one, becomes the parse's failure. So the report is always the last failure at the
    // furthest token any pass reached.
    void reportFurthestTrialFailure();
    // Where the end of input stands, for a failure there: the end of the text, on its last line.
    void placeAtEndOfInput(platform::Range& range, std::uint64_t& line) const;
    // The error record's column of `location`, when the parse read a text.
    std::optional<std::uint64_t> columnOf(std::uint64_t location) const;

    GMParserDelegate* m_delegate = nullptr;
    unsigned m_respondedCallbacks = 0;
    std::shared_ptr<GMTokenizer> m_tokenizer;
    std::shared_ptr<GMAssembly> m_assembly;
    bool m_silentlyConsumesWhitespace = false;
    bool m_enableActions = true;
    bool m_enableAutomaticErrorRecovery = false;
    QHash<QString, std::int64_t> m_tokenKindTab;
    mutable LiteralIndex m_literalIndex;
    QStringList m_tokenKindNameTab;
    QString m_startRuleName;
    QString m_statementTerminator;
    QString m_singleLineCommentMarker;
    QString m_multiLineCommentStartMarker;
    QString m_multiLineCommentEndMarker;
    QString m_blockStartMarker;
    QString m_blockEndMarker;
    QString m_braces;
    GMRecognitionException m_exception;
    std::vector<GMTokenPtr> m_lookahead;
    std::vector<std::int64_t> m_markers;
    std::int64_t m_p = 0;
    QHash<std::int64_t, int> m_resyncSet;
    bool m_hasTokenSource = false;
    QList<GMTokenPtr> m_tokenSource;
    std::uint64_t m_tokenSourceIndex = 0;
    std::uint64_t m_tokenSourceCount = 0;
    std::vector<GMMemoTable*> m_usedMemos;
    TrialFailure m_furthestTrialFailure;
    // The input offset of the token where the real pass failed.
    std::uint64_t m_realFailureOffset = 0;
};
