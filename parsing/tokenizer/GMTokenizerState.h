// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterClass.h"
#include "parsing/tokenizer/GMToken.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class GMReader;
class GMTokenizer;
class GMTokenizerState;
using GMTokenizerStatePtr = std::shared_ptr<GMTokenizerState>;

// A state reads one kind of token once the tokenizer's table has chosen it for the token's
// first character. What it cannot read goes, unconsumed, to its fallback.
class GMTokenizerState {
public:
    GMTokenizerState() = default;
    virtual ~GMTokenizerState();
    GMTokenizerState(const GMTokenizerState&) = delete;
    GMTokenizerState& operator=(const GMTokenizerState&) = delete;

    // Reads the rest of a token that begins with `cin`, already read. A state that skips what
    // it read (whitespace, comments) answers GMTokenizer::skippedToken(), and the tokenizer
    // goes on with the next token.
    virtual GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t);

    // Starts a token: an empty buffer, the offset at the character already read.
    virtual void resetWithReader(GMReader& r);
    virtual void append(GMChar c) { m_stringbuf.append(QChar(char16_t(c & 0xFFFF))); }
    void appendString(const QString& s) { m_stringbuf.append(s); }
    QString bufferedString() const { return QString(m_stringbuf.constData(), m_stringbuf.size()); }

    // Per-character fallbacks for first..last (both in 0..255; nothing when first > last).
    void setFallbackStateFromTo(const GMTokenizerStatePtr& state, GMChar first, GMChar last);
    // The state that gets `c` when this one does not take it: the per-character fallback, else
    // the fallback state, else the tokenizer's default state for `c`.
    GMTokenizerState* nextTokenizerStateForTokenizer(GMChar c, GMTokenizer& t) const;

    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    const GMTokenizerStatePtr& fallbackState() const { return m_fallbackState; }
    void setFallbackState(const GMTokenizerStatePtr& state) { m_fallbackState = state; }
    const QString& stringbuf() const { return m_stringbuf; }
    void setStringbuf(const QString& s) { m_stringbuf = s; }
    std::uint64_t offset() const { return m_offset; }
    void setOffset(std::uint64_t offset) { m_offset = offset; }
    using FallbackTable = std::array<GMTokenizerStatePtr, 256>;
    // None until the first per-character fallback is set.
    const FallbackTable* fallbackStates() const { return m_fallbackStates.get(); }

    // Drops every link to other states; the tokenizer calls it on the states it owns when it
    // goes, since states may refer to each other in cycles.
    virtual void dropStateLinks();
    // Every state this one links to (fallbacks, sub-states), for the tokenizer's tear-down.
    virtual void collectLinkedStates(std::vector<GMTokenizerState*>& out) const;

protected:
    // A token of `type` with the buffered text, at this state's offset.
    GMTokenPtr makeToken(std::int64_t type, double value = 0) const;

    QString m_stringbuf;
    std::uint64_t m_offset = 0;

private:
    bool m_disabled = false;
    GMTokenizerStatePtr m_fallbackState;
    std::unique_ptr<FallbackTable> m_fallbackStates;
};
