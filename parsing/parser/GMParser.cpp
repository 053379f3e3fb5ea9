// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/parser/GMParser.h"

#include "parsing/tokenizer/GMParsingLog.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMTokenizerException.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "parsing/tokenizer/GramletAdditions.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>

namespace {

// The position of each name is its kind's number: "Invalid" is 0, "Any" is 13, and the grammar's
// literals follow from 14. The end of input is kind -1 and has no entry. Reordering this list
// without the GMTokenKind enum would make stringForTokenKind() name the wrong kinds in error
// messages.
const char* const builtInKindNames[] = {
    "Invalid",          "Number", "Quoted String", "Symbol",  "Word",    "Whitespace", "Comment",
    "Delimited String", "URL",    "Email",         "Twitter", "Hashtag", "Empty",      "Any"};

} // namespace

// The built-in names go in first, so that the name table already holds indices 0 to 13 when a
// grammar adds its literals.
GMParser::GMParser(GMParserDelegate* delegate) {
    for (const char* name : builtInKindNames)
        m_tokenKindNameTab.append(QString::fromLatin1(name));
    setDelegate(delegate);
}

GMParser::~GMParser() {
    // The tokenizer may outlive the parser (the editor keeps it): it must not call back here.
    if (m_tokenizer && m_tokenizer->delegate() == this)
        m_tokenizer->setDelegate(nullptr);
}

void GMParser::setDelegate(GMParserDelegate* delegate) {
    m_delegate = delegate;
    refreshDelegateAnswers();
}

// Asks the delegate once per callback and keeps the answers as bits, so that
// fireSyntaxSelectorWithRuleName() tests a mask rather than making a virtual call for every rule.
// A delegate that changes its answers in the middle of a parse is not asked again until the next
// one.
void GMParser::refreshDelegateAnswers() {
    m_respondedCallbacks = 0;
    if (!m_delegate)
        return;
    for (GMParserCallback c : {GMParserCallback::WillMatchLeaf, GMParserCallback::DidMatchLeaf,
                               GMParserCallback::WillMatchInterior, GMParserCallback::DidMatchInterior,
                               GMParserCallback::DidFailToMatch}) {
        if (m_delegate->respondsToCallback(c))
            m_respondedCallbacks |= unsigned(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Parse entry

QVariant GMParser::parseStringError(const QString& text, platform::Error* error) {
    // The tokenizer object is kept from one parse to the next and only given new text; one is made
    // here only when there is none yet.
    if (m_tokenizer)
        m_tokenizer->setString(text);
    else
        m_tokenizer = GMTokenizer::tokenizerWithString(text);
    return parseWithTokenizerError(m_tokenizer, error);
}

QVariant GMParser::parseStreamError(QIODevice* stream, platform::Error* error) {
    // True only when the stream came in closed and was opened here, so a stream that the caller
    // had already opened stays open afterwards.
    const bool opened = stream && !stream->isOpen() && stream->open(QIODevice::ReadOnly);
    if (m_tokenizer)
        m_tokenizer->setStream(stream);
    else
        m_tokenizer = GMTokenizer::tokenizerWithStream(stream);
    QVariant result = parseWithTokenizerError(m_tokenizer, error);
    // The tokenizer outlives this call, so it lets go of the caller's stream before that is
    // closed.
    if (m_tokenizer)
        m_tokenizer->setStream(nullptr);
    if (opened)
        stream->close();
    return result;
}

// The given tokens take the place of the tokenizer for one parse: nextToken() looks at
// m_hasTokenSource first, and parse() clears it at its end. A token that already carries a kind
// other than 0 keeps it.
QVariant GMParser::parseTokensError(const QList<GMTokenPtr>& tokens, platform::Error* error) {
    m_hasTokenSource = true;
    m_tokenSource = tokens;
    m_tokenSourceIndex = 0;
    m_tokenSourceCount = std::uint64_t(tokens.size());
    return parse(error);
}

QVariant GMParser::parseWithTokenizerError(const std::shared_ptr<GMTokenizer>& tokenizer,
                                           platform::Error* error) {
    m_tokenizer = tokenizer;
    // Makes the tokenizer ask this parser for literal kinds, through
    // tokenizerTokenKindForStringValue(). The destructor undoes it.
    if (m_tokenizer)
        m_tokenizer->setDelegate(this);
    return parse(error);
}

// Runs one whole parse: resets the state, calls the grammar's start(), turns anything thrown into
// an error record, then drops the per-parse state on success and failure alike. The tokenizer or
// the token list must have been set before.
QVariant GMParser::parse(platform::Error* error) {
    m_assembly = GMAssembly::assembly();
    // Whitespace must arrive as tokens here, since lookaheadToken() consumes it into the assembly
    // on the way to the next real token. If the tokenizer dropped it, the assembly would have
    // nothing to preserve.
    if (m_silentlyConsumesWhitespace) {
        if (m_tokenizer && m_tokenizer->whitespaceState())
            m_tokenizer->whitespaceState()->setReportsWhitespaceTokens(true);
        m_assembly->setPreservesWhitespaceTokens(true);
    }
    m_p = 0;
    m_lookahead.clear();
    m_markers.clear();
    m_resyncSet.clear();
    m_furthestTrialFailure = TrialFailure();
    m_realFailureOffset = 0;
    // The delegate may answer differently now than when it was set.
    refreshDelegateAnswers();
    // Memo entries are positions in the lookahead buffer, which starts again at 0, so entries left
    // by an earlier parse would match the wrong tokens.
    clearMemo();

    QVariant result;
    try {
        start();
        // The result holds its own reference to the assembly, so it survives the reset of
        // m_assembly below.
        result = m_assembly->target().isValid() ? m_assembly->target() : QVariant::fromValue(m_assembly);
    } catch (GMRecognitionException* e) {
        // Must come before the exception is read: it may refill m_exception, the object that the
        // raising methods throw by address, and so change what e answers. The log and the error
        // record then tell of the same failure.
        reportFurthestTrialFailure();
        qCWarning(korvaneParsingLog, "%s: %s", qUtf8Printable(e->name()), qUtf8Printable(e->reason()));
        platform::Error record = errorWithDomainNameReasonRangeLineNumber(
            QStringLiteral("GramletErrorDomain"), e->name(), e->reason(), e->range(), e->lineNumber());
        // Needs the tokenizer's text and m_hasTokenSource as they were during the parse, so it has
        // to run before the clean-up below.
        if (const std::optional<std::uint64_t> column = columnOf(e->range().location))
            record.userInfo.insert(errorColumnNumberKey(), QVariant::fromValue<qulonglong>(*column));
        platform::setError(error, std::move(record));
    } catch (const GMTokenizerException& e) {
        qCWarning(korvaneParsingLog, "%s", qUtf8Printable(e.reason()));
        platform::setError(
            error, errorWithDomainNameReasonRangeLineNumber(QStringLiteral("GramletErrorDomain"), e.name(),
                                                            e.reason(), platform::Range{}, 0));
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qCWarning(korvaneParsingLog, "%s", qUtf8Printable(reason));
        platform::setError(error, errorWithDomainNameReasonRangeLineNumber(
                                      QStringLiteral("GramletErrorDomain"), QStringLiteral("std::exception"),
                                      reason, platform::Range{}, 0));
    } catch (...) {
        qCWarning(korvaneParsingLog, "%s", "unknown exception");
        platform::setError(
            error, errorWithDomainNameReasonRangeLineNumber(QStringLiteral("GramletErrorDomain"), QString(),
                                                            QString(), platform::Range{}, 0));
    }

    // Without this, the next parse would go on reading the old token list instead of its
    // tokenizer.
    m_hasTokenSource = false;
    m_tokenSource.clear();
    m_tokenSourceIndex = 0;
    m_tokenSourceCount = 0;
    if (m_tokenizer)
        m_tokenizer->setString(QString());
    m_assembly.reset();
    m_lookahead.clear();
    m_markers.clear();
    m_resyncSet.clear();
    m_furthestTrialFailure = TrialFailure();
    return result;
}

platform::Error GMParser::errorWithDomainNameReasonRangeLineNumber(const QString& domain, const QString& name,
                                                                   const QString& reason,
                                                                   const platform::Range& range,
                                                                   std::uint64_t lineNumber) {
    platform::Error e;
    e.domain = domain;
    e.code = 1;
    // A failure without a name, as from the catch-all above, still gets a readable description.
    const QString description =
        name.isEmpty() ? QCoreApplication::translate("GMParser", "A parsing recognition exception occured.")
                       : name;
    e.failureReason = reason.isNull() ? QStringLiteral("") : reason;
    e.userInfo.insert(errorDescriptionKey(), description);
    e.userInfo.insert(errorFailureReasonKey(), e.failureReason);
    e.userInfo.insert(errorRangeKey(), QVariant::fromValue(range));
    e.userInfo.insert(errorLineNumberKey(), QVariant::fromValue<qulonglong>(lineNumber));
    return e;
}

// ---------------------------------------------------------------------------------------------
// Kinds

QString GMParser::stringForTokenKind(std::int64_t kind) const {
    if (kind == GMTokenKindEOF)
        return GMToken::EOFToken()->stringValue();
    // Kinds outside the table answer a null string. A kind that addTokenKind() skipped over has an
    // empty entry and answers the same.
    if (kind < 0 || kind >= m_tokenKindNameTab.size())
        return QString();
    return m_tokenKindNameTab.at(qsizetype(kind));
}

// Called back by the tokenizer; 0 means that the text is no literal of the grammar.
std::int64_t GMParser::tokenizerTokenKindForStringValue(GMTokenizer&, const QString& stringValue) {
    return tokenKindForString(stringValue);
}

// Insertion and look-up must both use this hash, or stored literals would not be found again.
std::size_t GMParser::LiteralIndex::hash(QStringView text) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ std::uint64_t(text.size());
    for (QChar c : text)
        h = (h ^ c.unicode()) * 0x100000001b3ull;
    // Folds high bits into the low ones, because the bucket mask keeps only the low bits.
    return std::size_t(h ^ (h >> 29));
}

// Enters a literal into the quick filters and into the buckets. Entering the same literal again
// replaces its kind in its slot and does not raise the count.
void GMParser::LiteralIndex::insert(const QString& literal, std::int64_t kind) {
    lengths |= std::uint64_t(1) << std::min<qsizetype>(literal.size(), 63);
    // An empty literal cannot go into a bucket, where a null literal marks a free slot, so it has
    // fields of its own.
    if (literal.isEmpty()) {
        hasEmpty = true;
        emptyKind = kind;
        return;
    }
    const char16_t first = literal.front().unicode();
    // One bit for each ASCII first character, in two words: '{' is 123, so it sets bit 59 of word
    // 1. Every other first character shares a single flag.
    if (first < 128)
        asciiFirst[first >> 6] |= std::uint64_t(1) << (first & 63);
    else
        otherFirst = true;
    if (literal.size() == 1 && first < 128)
        asciiSingle[first] = kind;
    // Keeps the table at most half full, so that the probe loops always reach a free slot and end.
    // The first literal makes 64 buckets; with 32 taken, (32 + 1) * 2 = 66 is over 64 and the
    // table grows to 128.
    if ((count + 1) * 2 > buckets.size()) {
        std::vector<Slot> old = std::move(buckets);
        buckets.assign(std::max<std::size_t>(64, old.size() * 2), Slot());
        // The nested inserts count the old literals again. They cannot trigger another growth, as
        // the doubled table starts at most a quarter full.
        count = 0;
        for (Slot& slot : old) {
            if (!slot.literal.isNull())
                insert(slot.literal, slot.kind);
        }
    }
    const std::size_t mask = buckets.size() - 1;
    // Linear probing: a taken slot sends the search to the next one, wrapping round at the end
    // through the mask, which works because the size is a power of two.
    for (std::size_t i = hash(literal) & mask;; i = (i + 1) & mask) {
        Slot& slot = buckets[i];
        if (slot.literal.isNull()) {
            slot.literal = literal;
            slot.kind = kind;
            ++count;
            return;
        }
        if (slot.literal == literal) {
            slot.kind = kind;
            return;
        }
    }
}

// Call it only through find(): its length and first-character tests let a text pass only when some
// non-empty literal was entered, which means that buckets exist. With none, the mask would wrap
// round.
std::int64_t GMParser::LiteralIndex::findInBuckets(QStringView text) const {
    const std::size_t mask = buckets.size() - 1;
    for (std::size_t i = hash(text) & mask;; i = (i + 1) & mask) {
        const Slot& slot = buckets[i];
        // Slots are never freed one by one, so a free slot on the probe path proves that the
        // literal is absent.
        if (slot.literal.isNull())
            return 0;
        if (slot.literal.size() == text.size() &&
            std::equal(text.begin(), text.end(), slot.literal.constBegin()))
            return slot.kind;
    }
}

// Const because look-ups trigger it; the index is mutable. Assigning a fresh index also clears the
// stale flag.
void GMParser::rebuildLiteralIndex() const {
    m_literalIndex = LiteralIndex();
    for (auto it = m_tokenKindTab.cbegin(); it != m_tokenKindTab.cend(); ++it)
        m_literalIndex.insert(it.key(), it.value());
}

// The kind must not be negative, as it indexes the name table.
void GMParser::addTokenKind(const QString& literal, std::int64_t kind) {
    m_tokenKindTab.insert(literal, kind);
    // The literal is already in the kind table, so a rebuild picks it up along with whatever was
    // written there directly.
    if (m_literalIndex.stale)
        rebuildLiteralIndex();
    else
        m_literalIndex.insert(literal, kind);
    // Pads skipped kinds with null names: with 14 names, adding kind 16 appends three entries, and
    // the last one receives the literal.
    while (m_tokenKindNameTab.size() <= kind)
        m_tokenKindNameTab.append(QString());
    m_tokenKindNameTab[qsizetype(kind)] = literal;
}

// ---------------------------------------------------------------------------------------------
// Lookahead

GMTokenPtr GMParser::nextToken() {
    GMTokenPtr token;
    if (m_hasTokenSource) {
        if (m_tokenSourceIndex < m_tokenSourceCount)
            token = m_tokenSource.at(qsizetype(m_tokenSourceIndex++));
    } else if (m_tokenizer) {
        token = m_tokenizer->nextToken();
    }
    // Past the last token this answers the end of input however often it is called, so lookahead
    // can read beyond the end.
    if (!token)
        token = GMToken::EOFToken();
    // The end-of-input token answers -1 and is never written.
    if (token->tokenKind() == 0)
        token->setTokenKind(tokenKindForToken(*token));
    return token;
}

// The bound is inclusive: fill(1) reads two tokens, the one asked for and one more.
void GMParser::fill(std::int64_t n) {
    for (std::int64_t i = 0; i <= n; ++i)
        m_lookahead.push_back(nextToken());
}

// Answers a handle of its own, which stays valid after consume() empties the buffer.
GMTokenPtr GMParser::LT(std::int64_t i) {
    // May consume whitespace and so move m_p, which is why the index is worked out only
    // afterwards.
    lookaheadToken(i);
    return m_lookahead[std::size_t(m_p + i - 1)];
}

// Drops what the match just put on the assembly. In a trial nothing was put there, so there is
// nothing to drop.
void GMParser::discard() {
    if (!isSpeculating() && m_assembly)
        m_assembly->discardTop();
}

// ---------------------------------------------------------------------------------------------
// Matching and prediction

QString GMParser::failedMatchName() {
    return QStringLiteral("Failed to match next input token");
}

QString GMParser::expectedMessage(std::int64_t kind) const {
    return QStringLiteral("Expected : %1\n").arg(stringForTokenKind(kind));
}

QString GMParser::noViableAlternativeMessage(const QString& ruleName) {
    return QStringLiteral("No viable alternative found in rule '") + ruleName + QStringLiteral("'.");
}

void GMParser::raiseExpected(std::int64_t kind) {
    raise(expectedMessage(kind));
}

// ---------------------------------------------------------------------------------------------
// Trials and memo

std::int64_t GMParser::mark() {
    m_markers.push_back(m_p);
    return m_p;
}

void GMParser::unmark() {
    if (m_markers.empty())
        return;
    const std::int64_t position = m_markers.back();
    m_markers.pop_back();
    // Goes back to where the trial began. The tokens it read are still in the buffer, since
    // consume() never empties it during a trial.
    seek(position);
}

// For trials only. With an entry 3 -> 7, a rule tried again at position 3 jumps to 7 without
// running; with 3 -> -1 it raises at once; without an entry it answers false and the rule has to
// run.
bool GMParser::alreadyParsedRule(GMMemoTable& memo) {
    const auto it = memo.constFind(m_p);
    if (it == memo.constEnd())
        return false;
    if (it.value() == -1)
        raiseFormat(QStringLiteral("already failed prior attempt at start token index %1").arg(m_p));
    seek(it.value());
    return true;
}

// Call it after the rule ran: startIndex is where it began, and m_p is by now where it ended.
void GMParser::memoizeAtIndexFailed(GMMemoTable& memo, std::int64_t startIndex, bool failed) {
    // An empty table is one not yet listed, so each table is listed once. The list holds plain
    // pointers, so a memo table must not move or go away before clearUsedMemos() has run.
    if (memo.isEmpty())
        m_usedMemos.push_back(&memo);
    memo.insert(startIndex, failed ? -1 : m_p);
}

void GMParser::clearUsedMemos() {
    for (GMMemoTable* memo : m_usedMemos)
        memo->clear();
    m_usedMemos.clear();
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void GMParser::fireDelegateSelector(GMRuleId rule) {
    if (isSpeculating() || !m_delegate || !m_assembly || !m_delegate->respondsToRule(rule))
        return;
    m_delegate->parserDidMatchRule(*this, rule, *m_assembly);
}

// ---------------------------------------------------------------------------------------------
// Raising

void GMParser::raiseFormat(const QString& reason) {
    m_exception.setCurrentReason(reason);
    throw &m_exception;
}

// Takes the place from the caller, unlike raise(), which works it out from the next token.
void GMParser::raiseInRangeLineNumberNameFormat(const platform::Range& range, std::uint64_t lineNumber,
                                                const QString& name, const QString& reason) {
    m_exception.setCurrentName(name);
    m_exception.setCurrentReason(reason);
    m_exception.setLineNumber(lineNumber);
    m_exception.setRange(range);
    throw &m_exception;
}

void GMParser::raise(const QString& message) {
    raiseWithNameMessage(failedMatchName(), message);
}

void GMParser::raiseNoViableAlternative(const QString& ruleName) {
    raise(noViableAlternativeMessage(ruleName));
}

// Collects the text around the failing token, as far as its line is still in the buffer. Tokens
// already dropped from it are missing, while tokens read ahead are included.
QString GMParser::nearText() {
    const std::uint64_t line = lookaheadToken(1).lineNumber();
    // When whitespace is kept, its own tokens carry the spacing. Otherwise a space follows each
    // token, so "a", "=" and "1" give "a = 1 ".
    const QString separator = m_silentlyConsumesWhitespace ? QString() : QStringLiteral(" ");
    QString text;
    for (qsizetype i = qsizetype(m_lookahead.size()) - 1; i >= 0; --i) {
        const GMToken& token = *m_lookahead[std::size_t(i)];
        if (token.lineNumber() < line - 1)
            break;
        if (token.lineNumber() == line)
            text.prepend(token.stringValue() + separator);
    }
    return text;
}

void GMParser::raiseWithNameMessage(const QString& name, const QString& message) {
    fillRecognitionFailure(name, message);
    throw &m_exception;
}

// Describes a failure at the next token in m_exception, without throwing. In a trial it also
// offers the failure to noteTrialFailure(); in the real pass it records the offset that trial
// failures are later measured against.
void GMParser::fillRecognitionFailure(const QString& name, const QString& message) {
    GMTokenPtr token;
    QString near;
    if (m_assembly) {
        near = nearText();
        token = LT(1);
        if (isSpeculating())
            noteTrialFailure(name, message, 0, QString());
        else
            m_realFailureOffset = token->offset();
    }
    std::uint64_t line = token ? token->lineNumber() : 0;
    platform::Range range = token
                                ? platform::Range{token->offset(), std::uint64_t(token->stringValue().size())}
                                : platform::Range{};
    if (token && token->isEOF())
        placeAtEndOfInput(range, line);
    const QString found = token ? token->stringValue() : QStringLiteral("-nothing-");
    // One pass over the format: parsed text never acts as a placeholder.
    const QString reason = QStringLiteral("Line : %1\nNear : %2\n%3\nFound : %4")
                               .arg(QString::number(line), near, message, found);
    m_exception.setCurrentName(name);
    m_exception.setCurrentReason(reason);
    m_exception.setLineNumber(line);
    m_exception.setRange(range);
}

bool GMParser::failWithNameMessage(const QString& name, const QString& message) {
    if (isSpeculating())
        noteTrialFailure(name, message, 0, QString());
    else
        fillRecognitionFailure(name, message);
    return false;
}

// The messages are made only for a failure outside a trial, or one that is reported.
bool GMParser::failExpected(std::int64_t kind) {
    // In a trial only the kind is noted. The null message tells reportFurthestTrialFailure() to
    // build the text if it is ever needed.
    if (isSpeculating()) {
        noteTrialFailure(failedMatchName(), QString(), kind, QString());
        return false;
    }
    return failWithNameMessage(failedMatchName(), expectedMessage(kind));
}

bool GMParser::failNoViableAlternative(const QString& ruleName) {
    if (isSpeculating()) {
        noteTrialFailure(failedMatchName(), QString(), 0, ruleName);
        return false;
    }
    return failWithNameMessage(failedMatchName(), noViableAlternativeMessage(ruleName));
}

// ---------------------------------------------------------------------------------------------
// Where a failed parse went wrong

void GMParser::noteTrialFailure(const QString& name, const QString& message, std::int64_t expectedKind,
                                const QString& ruleName) {
    if (!m_assembly)
        return;
    // May step over whitespace, so it must run before m_p is used as the index.
    lookaheadToken(1);
    const GMTokenPtr& token = m_lookahead[std::size_t(m_p)];
    // A later failure at the same token replaces an earlier one: it comes from a rule that
    // tried more there. The end of input lies beyond every token (its offset is not-found).
    const GMTokenPtr& furthest = m_furthestTrialFailure.token;
    // With a failure kept at offset 12, one at 8 is ignored, while one at 12 or 20 takes its
    // place.
    if (furthest && token->offset() < furthest->offset())
        return;
    m_furthestTrialFailure = {token, std::size_t(m_p), name, message, expectedKind, ruleName};
}

void GMParser::reportFurthestTrialFailure() {
    TrialFailure failure = std::move(m_furthestTrialFailure);
    m_furthestTrialFailure = TrialFailure();
    // The trial failure must lie strictly beyond the real one: with the real pass stopped at
    // offset 4, a trial failure at 10 is reported and one at 4 is not.
    if (!failure.token || failure.token->offset() <= m_realFailureOffset || !m_assembly || !m_markers.empty())
        return;
    // Tokens a trial read stay buffered until the real pass has consumed them, and that pass
    // fails before the place of any failure still kept; a token no longer there is not reported.
    if (failure.index >= m_lookahead.size() || m_lookahead[failure.index] != failure.token)
        return;
    QString message = failure.message;
    // Null means that no text was made yet. A failed predicate passes an empty text, which is not
    // null and stays as it is.
    if (message.isNull()) {
        message = failure.expectedKind        ? expectedMessage(failure.expectedKind)
                  : failure.ruleName.isNull() ? QStringLiteral("")
                                              : noViableAlternativeMessage(failure.ruleName);
    }
    // Moves to the failing token, because fillRecognitionFailure() takes line, range and found
    // text from the position it stands at.
    seek(std::int64_t(failure.index));
    fillRecognitionFailure(failure.name, message);
}

void GMParser::placeAtEndOfInput(platform::Range& range, std::uint64_t& line) const {
    // Only a parse of a text knows where its end is; for a stream or a token list, range and line
    // stay as given.
    if (!m_tokenizer || m_hasTokenSource || m_tokenizer->stream())
        return;
    range = platform::Range{std::uint64_t(m_tokenizer->string().size()), 0};
    line = m_tokenizer->lineNumber();
}

std::optional<std::uint64_t> GMParser::columnOf(std::uint64_t location) const {
    if (!m_tokenizer || m_hasTokenSource || m_tokenizer->stream())
        return std::nullopt;
    const QString& text = m_tokenizer->string();
    // A location equal to the text's size is allowed: it is where a failure at the end of input
    // stands.
    if (location > std::uint64_t(text.size()))
        return std::nullopt;
    // Location 0 is a case of its own because lastIndexOf() takes a start of -1 as the last
    // character. In "ab\ncd", location 4 finds the break at 2, so the line starts at 3 and the
    // column is 2. Without a break before it, -1 + 1 gives line start 0.
    const qsizetype lineStart =
        location == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), qsizetype(location) - 1) + 1;
    return location - std::uint64_t(lineStart) + 1;
}

// ---------------------------------------------------------------------------------------------
// Recovery

void GMParser::popFollow(std::int64_t kind) {
    auto it = m_resyncSet.find(kind);
    if (it == m_resyncSet.end())
        return;
    // Nested recoveries may wait for the same kind: pushed twice, it stays in the set until the
    // second pop.
    if (--it.value() <= 0)
        m_resyncSet.erase(it);
}

// Skips tokens until one is of a kind in the follow set, and leaves that token unconsumed for the
// caller's completion to match. Outside a trial the skipped tokens still go to the assembly.
bool GMParser::resync() {
    if (!m_enableAutomaticErrorRecovery)
        return false;
    for (;;) {
        const GMTokenPtr token = LT(1);
        // Tested before the end of input, so that the end itself can be the kind waited for.
        if (m_resyncSet.contains(token->tokenKind())) {
            fireSyntaxSelectorWithRuleName(GMParserCallback::DidFailToMatch, QString());
            return true;
        }
        if (token->isEOF())
            return false;
        consume(token);
    }
}

// ---------------------------------------------------------------------------------------------
// Stack conveniences

bool GMParser::popBool() {
    return m_assembly ? m_assembly->pop().toBool() : false;
}

std::int64_t GMParser::popInteger() {
    if (!m_assembly)
        return 0;
    const QVariant v = m_assembly->pop();
    // A token on the stack answers its number, with the fraction cut off: 3.9 gives 3. Other
    // values are converted by QVariant.
    if (const GMTokenPtr t = GMAssembly::tokenFromObject(v))
        return std::int64_t(t->doubleValue());
    return v.toLongLong();
}

std::uint64_t GMParser::popUnsignedInteger() {
    if (!m_assembly)
        return 0;
    const QVariant v = m_assembly->pop();
    if (const GMTokenPtr t = GMAssembly::tokenFromObject(v))
        return t->unsignedIntegerValue();
    return saturatingUnsigned(v.toDouble());
}

float GMParser::popFloat() {
    return float(popDouble());
}

double GMParser::popDouble() {
    if (!m_assembly)
        return 0;
    const QVariant v = m_assembly->pop();
    if (const GMTokenPtr t = GMAssembly::tokenFromObject(v))
        return t->doubleValue();
    return v.toDouble();
}

QVariant GMParser::popToken() {
    return m_assembly ? m_assembly->pop() : QVariant();
}

QString GMParser::popString() {
    return m_assembly ? GMAssembly::descriptionOfObject(m_assembly->pop()) : QString();
}

QString GMParser::popQuotedString() {
    return stringByTrimmingQuotes(popString());
}

void GMParser::pushBool(bool value) {
    if (m_assembly)
        m_assembly->push(QVariant(value));
}

// Stored as qlonglong because std::int64_t is a different type, long, on some platforms, and
// QVariant tells the two apart.
void GMParser::pushInteger(std::int64_t value) {
    if (m_assembly)
        m_assembly->push(QVariant::fromValue<qlonglong>(value));
}

void GMParser::pushUnsignedInteger(std::uint64_t value) {
    if (m_assembly)
        m_assembly->push(QVariant::fromValue<qulonglong>(value));
}

void GMParser::pushFloat(float value) {
    if (m_assembly)
        m_assembly->push(QVariant(value));
}

void GMParser::pushDouble(double value) {
    if (m_assembly)
        m_assembly->push(QVariant(value));
}

// Pushes in list order, so the last object ends on top and is popped first.
void GMParser::pushAll(const QVariantList& objects) {
    if (!m_assembly)
        return;
    for (const QVariant& o : objects)
        m_assembly->push(o);
}

QVariantList GMParser::reversedArray(const QVariantList& list) {
    return reversedMutableArray(list);
}
