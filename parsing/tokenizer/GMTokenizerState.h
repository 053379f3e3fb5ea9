// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterClass.h"
#include "parsing/tokenizer/GMToken.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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
    virtual void append(GMChar c) { m_buffer.push_back(char16_t(c & 0xFFFF)); }
    void appendString(const QString& s) {
        m_buffer.append(reinterpret_cast<const char16_t*>(s.constData()), std::size_t(s.size()));
    }
    QString bufferedString() const { return QString::fromUtf16(m_buffer.data(), qsizetype(m_buffer.size())); }

    // Per-character fallbacks for first..last (both in 0..255; nothing when first > last).
    void setFallbackStateFromTo(const GMTokenizerStatePtr& state, GMChar first, GMChar last);
    // The state that gets `c` when this one does not take it: the per-character fallback, else
    // the fallback state, else the tokenizer's default state for `c`.
    GMTokenizerState* nextTokenizerStateForTokenizer(GMChar c, GMTokenizer& t) const;

    // Whether the state reads text enclosed in markers (strings, comments), which the editor
    // selects whole from its opening marker and splits into words when it moves by them.
    virtual bool enclosesText() const { return false; }

    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    const GMTokenizerStatePtr& fallbackState() const { return m_fallbackState; }
    void setFallbackState(const GMTokenizerStatePtr& state) { m_fallbackState = state; }
    // The text buffered so far.
    const QString& stringbuf() const {
        m_stringbuf = bufferedString();
        return m_stringbuf;
    }
    void setStringbuf(const QString& s) {
        m_buffer.clear();
        appendString(s);
    }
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

    // A token's text. The commonest short texts (one ASCII character; a line break followed by
    // up to 64 spaces; up to 64 spaces) are shared texts made once, so that the many tokens
    // that hold them cost no text of their own; any other text is copied.
    static QString tokenText(QStringView text) {
        // Inline for one ASCII character, the commonest token.
        if (text.size() == 1 && text.front().unicode() < 128) {
            static const QString* const ascii = sharedAsciiTexts();
            return ascii[text.front().unicode()];
        }
        return otherTokenText(text);
    }

private:
    static const QString* sharedAsciiTexts();
    static QString otherTokenText(QStringView text);

protected:
    // A token of `type` with the buffered text, at this state's offset.
    GMTokenPtr makeToken(std::int64_t type, double value = 0);
    // Hands back the room of an unusually long token's text (a string that runs to the end of
    // a large file), so that it is not held while the next states read on.
    void releaseLargeBuffer() {
        if (m_buffer.capacity() > largeBuffer)
            std::u16string().swap(m_buffer);
    }
    static constexpr std::size_t largeBuffer = std::size_t(1) << 16;

    // The token's text as it is read, a plain buffer so that adding a character costs little.
    std::u16string m_buffer;
    std::uint64_t m_offset = 0;

private:
    mutable QString m_stringbuf; // what stringbuf() answers
    bool m_disabled = false;
    GMTokenizerStatePtr m_fallbackState;
    std::unique_ptr<FallbackTable> m_fallbackStates;
};
