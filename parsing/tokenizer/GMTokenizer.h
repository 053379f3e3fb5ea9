// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterClass.h"
#include "parsing/tokenizer/GMToken.h"
#include "parsing/tokenizer/GMTokenizerState.h"

#include <QString>

#include <array>
#include <functional>
#include <iterator>
#include <memory>

class GMCommentState;
class GMDelimitState;
class GMNumberState;
class GMQuoteState;
class GMReader;
class GMSymbolState;
class GMTokenizerDelegate;
class GMURLState;
class GMWhitespaceState;
class GMWordState;
class QIODevice;

// Turns text into tokens. The first character of each token selects a state through a
// 256-entry table (characters above 255 through fixed ranges); that state reads the rest.
// A new tokenizer is in the standard configuration: words, numbers, quoted strings, symbols
// (with <= >= != ==), "//" and "/* */" comments skipped, whitespace skipped, URLs.
class GMTokenizer {
public:
    GMTokenizer() : GMTokenizer(QString(), nullptr) {}
    explicit GMTokenizer(const QString& string) : GMTokenizer(string, nullptr) {}
    explicit GMTokenizer(QIODevice* stream) : GMTokenizer(QString(), stream) {}
    GMTokenizer(const QString& string, QIODevice* stream);
    ~GMTokenizer();
    GMTokenizer(const GMTokenizer&) = delete;
    GMTokenizer& operator=(const GMTokenizer&) = delete;

    static std::unique_ptr<GMTokenizer> tokenizer() { return std::make_unique<GMTokenizer>(); }
    static std::unique_ptr<GMTokenizer> tokenizerWithString(const QString& s) {
        return std::make_unique<GMTokenizer>(s);
    }
    static std::unique_ptr<GMTokenizer> tokenizerWithStream(QIODevice* stream) {
        return std::make_unique<GMTokenizer>(stream);
    }

    // Starts over on new text (a null string means none); line 1, configuration kept.
    void setString(const QString& string);
    void setStream(QIODevice* stream);
    const QString& string() const { return m_string; }
    QIODevice* stream() const { return m_stream; }
    const std::shared_ptr<GMReader>& reader() const { return m_reader; }
    void setReader(const std::shared_ptr<GMReader>& reader);

    // The next token; the end-of-input token once the text is used up, and ever after.
    GMTokenPtr nextToken();
    // Calls `block` with every remaining token until the end or until it sets `*stop`.
    void enumerateTokensUsingBlock(const std::function<void(const GMTokenPtr&, bool* stop)>& block);

    // Puts `state` in the table for first..last (both in 0..255; nothing when first > last).
    void setTokenizerStateFromTo(const GMTokenizerStatePtr& state, GMChar first, GMChar last);
    // The state that reads a token beginning with `c`, disabled states passed over.
    GMTokenizerState* tokenizerStateFor(GMChar c) {
        // Inline for the table's enabled states, which nearly every token begins in.
        if (c >= 0 && c < 256) {
            GMTokenizerState* state = m_tokenizerStates[size_t(c)].get();
            if (state && !state->disabled())
                return state;
        }
        return tokenizerStateOutsideTable(c);
    }
    // The standard map, answered with the current state objects.
    GMTokenizerState* defaultTokenizerStateFor(GMChar c) const;
    std::int64_t tokenKindForStringValue(const QString& stringValue);

    using StateTable = std::array<GMTokenizerStatePtr, 256>;
    const StateTable& tokenizerStates() const { return m_tokenizerStates; }
    void setTokenizerStates(const StateTable& table) { m_tokenizerStates = table; }
    std::uint64_t lineNumber() const { return m_lineNumber; }
    void setLineNumber(std::uint64_t line) { m_lineNumber = line; }
    GMTokenizerDelegate* delegate() const { return m_delegate; }
    void setDelegate(GMTokenizerDelegate* delegate) { m_delegate = delegate; }

    GMNumberState* numberState() const { return m_numberState.get(); }
    GMQuoteState* quoteState() const { return m_quoteState.get(); }
    GMCommentState* commentState() const { return m_commentState.get(); }
    GMSymbolState* symbolState() const { return m_symbolState.get(); }
    GMWhitespaceState* whitespaceState() const { return m_whitespaceState.get(); }
    GMWordState* wordState() const { return m_wordState.get(); }
    GMDelimitState* delimitState() const { return m_delimitState.get(); }
    GMURLState* URLState() const { return m_URLState.get(); }
    // The shared handles, for installing a state in a table or as a fallback.
    const std::shared_ptr<GMNumberState>& numberStatePtr() const { return m_numberState; }
    const std::shared_ptr<GMQuoteState>& quoteStatePtr() const { return m_quoteState; }
    const std::shared_ptr<GMCommentState>& commentStatePtr() const { return m_commentState; }
    const std::shared_ptr<GMSymbolState>& symbolStatePtr() const { return m_symbolState; }
    const std::shared_ptr<GMWhitespaceState>& whitespaceStatePtr() const { return m_whitespaceState; }
    const std::shared_ptr<GMWordState>& wordStatePtr() const { return m_wordState; }
    const std::shared_ptr<GMDelimitState>& delimitStatePtr() const { return m_delimitState; }
    const std::shared_ptr<GMURLState>& URLStatePtr() const { return m_URLState; }
    void setNumberState(std::shared_ptr<GMNumberState> s);
    void setQuoteState(std::shared_ptr<GMQuoteState> s);
    void setCommentState(std::shared_ptr<GMCommentState> s);
    void setSymbolState(std::shared_ptr<GMSymbolState> s);
    void setWhitespaceState(std::shared_ptr<GMWhitespaceState> s);
    void setWordState(std::shared_ptr<GMWordState> s);
    void setDelimitState(std::shared_ptr<GMDelimitState> s);
    void setURLState(std::shared_ptr<GMURLState> s);

    // What a state answers for text it read and skipped; never handed out by nextToken.
    static const GMTokenPtr& skippedToken();
    // Used by the whitespace state, the only place where lines are counted.
    void incrementLineNumber() { ++m_lineNumber; }

    // How many disabled states in a row the table lookup follows before it gives up on the
    // chain and uses the symbol state.
    static constexpr int maxDisabledStateHops = 32;

    // Remaining tokens, for range-for; the end-of-input token is not handed out.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = GMTokenPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const GMTokenPtr*;
        using reference = const GMTokenPtr&;
        iterator() = default;
        explicit iterator(GMTokenizer* t) : m_tokenizer(t) { ++*this; }
        reference operator*() const { return m_token; }
        iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return m_tokenizer == o.m_tokenizer; }

    private:
        GMTokenizer* m_tokenizer = nullptr;
        GMTokenPtr m_token;
    };
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    void applyDefaultConfiguration();
    GMTokenizerState* tokenizerStateOutsideTable(GMChar c);

    QString m_string;
    QIODevice* m_stream = nullptr;
    std::shared_ptr<GMNumberState> m_numberState;
    std::shared_ptr<GMQuoteState> m_quoteState;
    std::shared_ptr<GMCommentState> m_commentState;
    std::shared_ptr<GMSymbolState> m_symbolState;
    std::shared_ptr<GMWhitespaceState> m_whitespaceState;
    std::shared_ptr<GMWordState> m_wordState;
    std::shared_ptr<GMDelimitState> m_delimitState;
    std::shared_ptr<GMURLState> m_URLState;
    std::uint64_t m_lineNumber = 1;
    GMTokenizerDelegate* m_delegate = nullptr;
    std::shared_ptr<GMReader> m_reader;
    StateTable m_tokenizerStates;
    const GMToken* m_skipped = skippedToken().get(); // looked up once, not for every token
};
