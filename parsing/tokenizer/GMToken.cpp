// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMToken.h"

#include "parsing/tokenizer/GMTokenPool.h"
#include "parsing/tokenizer/GramletAdditions.h"

#include <cmath>
#include <typeinfo>
#include <utility>

// Makes, compares and hashes tokens. Ordinary tokens come from a pooled factory and stay writable,
// while the one end-of-input token is marked immutable when built, and the setters then leave it
// unchanged. The type flags are derived from the type at construction and are separate state from
// then on: setting the type leaves the flags alone, and setting a flag leaves the type alone.
// Whether a token counts as a number, for its value, comparison and hash, is decided by the flag.
GMToken::GMToken(std::int64_t tokenType, QString stringValue, double doubleValue)
    : m_flags(flagsFor(tokenType)), m_tokenType(tokenType), m_doubleValue(doubleValue),
      m_stringValue(std::move(stringValue)) {}

GMToken::GMToken(std::int64_t tokenType, QString stringValue, double doubleValue, ImmutableTag)
    : GMToken(tokenType, std::move(stringValue), doubleValue) {
    // Set in the body because a delegating constructor can have no other initialisers.
    m_immutable = true;
}

GMTokenPtr GMToken::tokenWithTokenTypeStringValueDoubleValue(std::int64_t tokenType, QString stringValue,
                                                             double doubleValue) {
    return std::allocate_shared<GMToken>(GMTokenPoolAllocator<GMToken>(), tokenType, std::move(stringValue),
                                         doubleValue);
}

const GMTokenPtr& GMToken::EOFToken() {
    return GMTokenEOF::instance();
}

bool GMToken::isEqualIgnoringCase(const GMToken& other, bool ignoringCase) const {
    // The exact class is compared, so the end-of-input token passed as other is unequal even to
    // itself.
    if (typeid(other) != typeid(GMToken))
        return false;
    if (m_tokenType != other.m_tokenType)
        return false;
    // Numbers ignore their text and the case option: "1" and "1.0" are equal when both hold the
    // value 1. A NaN equals nothing, itself included.
    if (isNumber())
        return m_doubleValue == other.m_doubleValue;
    return m_stringValue.compare(other.m_stringValue,
                                 ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

QVariant GMToken::value() const {
    // An invalid QVariant given to setValue counts as none, so the value is then made from the
    // number or text again.
    if (m_value && m_value->isValid())
        return *m_value;
    QVariant made = isNumber() ? QVariant(m_doubleValue) : QVariant(m_stringValue);
    // The immutable token is shared between threads, so even this const method must not store into
    // it; its value is made anew at each call.
    if (!m_immutable)
        m_value = std::make_unique<QVariant>(made);
    return made;
}

void GMToken::setValue(const QVariant& value) {
    if (!m_immutable)
        m_value = std::make_unique<QVariant>(value);
}

QString GMToken::quotedStringValue() const {
    return stringByTrimmingQuotes(m_stringValue);
}

QString GMToken::debugDescription() const {
    QString name;
    // Several flags can be on at once; the first match in this order gives the name.
    if (isNumber())
        name = QStringLiteral("Number");
    else if (isQuotedString())
        name = QStringLiteral("Quoted String");
    else if (isSymbol())
        name = QStringLiteral("Symbol");
    else if (isWord())
        name = QStringLiteral("Word");
    else if (isWhitespace())
        name = QStringLiteral("Whitespace");
    else if (isComment())
        name = QStringLiteral("Comment");
    else if (isDelimitedString())
        name = QStringLiteral("Delimited String");
    else if (isURL())
        name = QStringLiteral("URL");
    else if (isEmail())
        name = QStringLiteral("Email");
    else
        name = QStringLiteral("(null)");
    return name + QLatin1Char(' ') + QChar(0x00AB) + value().toString() + QChar(0x00BB);
}

std::uint64_t GMToken::unsignedIntegerValue() const {
    return saturatingUnsigned(m_doubleValue);
}

void GMToken::setTokenType(std::int64_t type) {
    if (!m_immutable)
        m_tokenType = type;
}

void GMToken::setStringValue(const QString& text) {
    if (!m_immutable)
        m_stringValue = text;
}

void GMToken::setDoubleValue(double value) {
    if (!m_immutable)
        m_doubleValue = value;
}

void GMToken::setFlag(std::int64_t type, bool f) {
    if (m_immutable)
        return;
    // Bit n stands for type n. With number (1) and word (4) on, m_flags is 2 + 16 = 18, and
    // clearing word leaves 2.
    if (f)
        m_flags |= flag(type);
    else
        m_flags &= std::uint16_t(~flag(type));
}

#define GM_FLAG_SETTER(Setter, type)                                                                         \
    void GMToken::Setter(bool f) {                                                                           \
        setFlag(type, f);                                                                                    \
    }
GM_FLAG_SETTER(setIsNumber, GMTokenTypeNumber)
GM_FLAG_SETTER(setIsQuotedString, GMTokenTypeQuotedString)
GM_FLAG_SETTER(setIsSymbol, GMTokenTypeSymbol)
GM_FLAG_SETTER(setIsWord, GMTokenTypeWord)
GM_FLAG_SETTER(setIsWhitespace, GMTokenTypeWhitespace)
GM_FLAG_SETTER(setIsComment, GMTokenTypeComment)
GM_FLAG_SETTER(setIsDelimitedString, GMTokenTypeDelimitedString)
GM_FLAG_SETTER(setIsURL, GMTokenTypeURL)
GM_FLAG_SETTER(setIsEmail, GMTokenTypeEmail)
#undef GM_FLAG_SETTER

GMTokenEOF::GMTokenEOF()
    : GMToken(GMTokenTypeEOF, QString(QChar(0x00AB)) + QStringLiteral("EOF") + QChar(0x00BB), 0,
              ImmutableTag{}) {}

const GMTokenPtr& GMTokenEOF::instance() {
    // A function-local static is made once even when first asked for on two threads at once.
    static const GMTokenPtr eof = std::make_shared<GMTokenEOF>();
    return eof;
}

// Splits numbers from text as the comparison does. The type is not mixed in, so a word and a
// symbol with the same text share a hash and equality has to tell them apart. Text hashes with its
// case, so tokens that are equal only when case is ignored can hash differently.
size_t qHash(const GMToken& token, size_t seed) noexcept {
    if (token.isNumber()) {
        const double d = token.doubleValue();
        return qHash(d == 0 ? 0.0 : d, seed); // 0 and -0 are equal, so they hash alike
    }
    return qHash(token.stringValue(), seed);
}
