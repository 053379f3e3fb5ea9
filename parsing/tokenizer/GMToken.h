// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

// What kind of text a token holds.
enum GMTokenType : std::int64_t {
    GMTokenTypeEOF = -1,
    GMTokenTypeInvalid = 0,
    GMTokenTypeNumber = 1,
    GMTokenTypeQuotedString = 2,
    GMTokenTypeSymbol = 3,
    GMTokenTypeWord = 4,
    GMTokenTypeWhitespace = 5,
    GMTokenTypeComment = 6,
    GMTokenTypeDelimitedString = 7,
    GMTokenTypeURL = 8,
    GMTokenTypeEmail = 9,
};

class GMToken;
using GMTokenPtr = std::shared_ptr<GMToken>;

// One unit of tokenized text: its type, its text exactly as written, its number value, where
// it stood and, once a parser has seen it, its grammar kind. Tokens are shared, not copied:
// the tokenizer stamps offset and line after making one, a parser its kind.
class GMToken : public std::enable_shared_from_this<GMToken> {
public:
    GMToken(std::int64_t tokenType, QString stringValue, double doubleValue);
    virtual ~GMToken() = default;

    // A new token; its memory comes from the token pool (GMTokenPool.h).
    static GMTokenPtr tokenWithTokenTypeStringValueDoubleValue(std::int64_t tokenType, QString stringValue,
                                                               double doubleValue);
    // The one end-of-input token of the process.
    static const GMTokenPtr& EOFToken();

    virtual bool isEOF() const { return false; }

    // Equal when the other is a plain token (never the end-of-input token) of the same type and,
    // for numbers, the same value, else the same text.
    bool isEqual(const GMToken& other) const { return isEqualIgnoringCase(other, false); }
    bool isEqualIgnoringCase(const GMToken& other) const { return isEqualIgnoringCase(other, true); }
    bool isEqualIgnoringCase(const GMToken& other, bool ignoringCase) const;
    bool operator==(const GMToken& other) const { return isEqual(other); }

    // A token is shared, so its copy is itself.
    GMTokenPtr copy() { return shared_from_this(); }

    // The number for numbers, else the text; made once and kept.
    QVariant value() const;
    void setValue(const QVariant& value);

    QString quotedStringValue() const;
    virtual QString description() const { return m_stringValue; }
    virtual QString debugDescription() const;

    // The number value as an unsigned integer: negative and NaN give 0, values too large for
    // 64 bits give the largest one.
    std::uint64_t unsignedIntegerValue() const;

    std::int64_t tokenType() const { return m_tokenType; }
    void setTokenType(std::int64_t type);
    const QString& stringValue() const { return m_stringValue; }
    void setStringValue(const QString& text);
    double doubleValue() const { return m_doubleValue; }
    void setDoubleValue(double value);
    std::uint64_t offset() const { return m_offset; }
    void setOffset(std::uint64_t offset) {
        if (!m_immutable)
            m_offset = offset;
    }
    std::uint64_t lineNumber() const { return m_lineNumber; }
    void setLineNumber(std::uint64_t line) {
        if (!m_immutable)
            m_lineNumber = line;
    }
    // The end-of-input token answers -1 and is never written to, so it can be shared by
    // tokenizers on several threads.
    std::int64_t tokenKind() const { return m_immutable ? GMTokenTypeEOF : m_tokenKind; }
    void setTokenKind(std::int64_t kind) {
        if (!m_immutable)
            m_tokenKind = kind;
    }

    bool isNumber() const { return m_flags & flag(GMTokenTypeNumber); }
    bool isQuotedString() const { return m_flags & flag(GMTokenTypeQuotedString); }
    bool isSymbol() const { return m_flags & flag(GMTokenTypeSymbol); }
    bool isWord() const { return m_flags & flag(GMTokenTypeWord); }
    bool isWhitespace() const { return m_flags & flag(GMTokenTypeWhitespace); }
    bool isComment() const { return m_flags & flag(GMTokenTypeComment); }
    bool isDelimitedString() const { return m_flags & flag(GMTokenTypeDelimitedString); }
    bool isURL() const { return m_flags & flag(GMTokenTypeURL); }
    bool isEmail() const { return m_flags & flag(GMTokenTypeEmail); }
    void setIsNumber(bool f);
    void setIsQuotedString(bool f);
    void setIsSymbol(bool f);
    void setIsWord(bool f);
    void setIsWhitespace(bool f);
    void setIsComment(bool f);
    void setIsDelimitedString(bool f);
    void setIsURL(bool f);
    void setIsEmail(bool f);

protected:
    struct ImmutableTag {};
    GMToken(std::int64_t tokenType, QString stringValue, double doubleValue, ImmutableTag);

private:
    // The nine type flags, bit n standing for type n: a token is made for nearly every
    // character of a text, and its flags are then one store.
    static constexpr std::uint16_t flag(std::int64_t type) { return std::uint16_t(1u << type); }
    static constexpr std::uint16_t flagsFor(std::int64_t type) {
        return type >= GMTokenTypeNumber && type <= GMTokenTypeEmail ? flag(type) : 0;
    }
    void setFlag(std::int64_t type, bool f);
    std::uint16_t m_flags = 0;
    bool m_immutable = false;
    std::int64_t m_tokenType = GMTokenTypeInvalid;
    double m_doubleValue = 0;
    QString m_stringValue;
    // Made only once asked for or given, so that the many tokens that never are carry none.
    mutable std::unique_ptr<QVariant> m_value;
    std::uint64_t m_offset = static_cast<std::uint64_t>(platform::NotFound);
    std::uint64_t m_lineNumber = static_cast<std::uint64_t>(platform::NotFound);
    std::int64_t m_tokenKind = 0;
};

// The end-of-input token. It has one instance, made on first use and never changed after.
class GMTokenEOF final : public GMToken {
public:
    static const GMTokenPtr& instance();

    bool isEOF() const override { return true; }
    QString description() const override { return stringValue(); }
    QString debugDescription() const override { return description(); }

    GMTokenEOF();
};

// Numbers hash by value, so that equal number tokens (1 and 1.0) hash alike; others by text.
size_t qHash(const GMToken& token, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(GMTokenPtr)
