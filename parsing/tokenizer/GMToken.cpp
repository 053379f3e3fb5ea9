// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMToken.h"

#include "parsing/tokenizer/GMTokenPool.h"
#include "parsing/tokenizer/GramletAdditions.h"

#include <cmath>
#include <typeinfo>
#include <utility>

GMToken::GMToken(std::int64_t tokenType, QString stringValue, double doubleValue)
    : m_isNumber(tokenType == GMTokenTypeNumber), m_isQuotedString(tokenType == GMTokenTypeQuotedString),
      m_isSymbol(tokenType == GMTokenTypeSymbol), m_isWord(tokenType == GMTokenTypeWord),
      m_isWhitespace(tokenType == GMTokenTypeWhitespace), m_isComment(tokenType == GMTokenTypeComment),
      m_isDelimitedString(tokenType == GMTokenTypeDelimitedString), m_isURL(tokenType == GMTokenTypeURL),
      m_isEmail(tokenType == GMTokenTypeEmail), m_tokenType(tokenType), m_doubleValue(doubleValue),
      m_stringValue(std::move(stringValue)) {}

GMToken::GMToken(std::int64_t tokenType, QString stringValue, double doubleValue, ImmutableTag)
    : GMToken(tokenType, std::move(stringValue), doubleValue) {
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
    if (typeid(other) != typeid(GMToken))
        return false;
    if (m_tokenType != other.m_tokenType)
        return false;
    if (m_isNumber)
        return m_doubleValue == other.m_doubleValue;
    return m_stringValue.compare(other.m_stringValue,
                                 ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

QVariant GMToken::value() const {
    if (m_value && m_value->isValid())
        return *m_value;
    QVariant made = m_isNumber ? QVariant(m_doubleValue) : QVariant(m_stringValue);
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
    if (m_isNumber)
        name = QStringLiteral("Number");
    else if (m_isQuotedString)
        name = QStringLiteral("Quoted String");
    else if (m_isSymbol)
        name = QStringLiteral("Symbol");
    else if (m_isWord)
        name = QStringLiteral("Word");
    else if (m_isWhitespace)
        name = QStringLiteral("Whitespace");
    else if (m_isComment)
        name = QStringLiteral("Comment");
    else if (m_isDelimitedString)
        name = QStringLiteral("Delimited String");
    else if (m_isURL)
        name = QStringLiteral("URL");
    else if (m_isEmail)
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

#define GM_FLAG_SETTER(Setter, member)                                                                       \
    void GMToken::Setter(bool f) {                                                                           \
        if (!m_immutable)                                                                                    \
            member = f;                                                                                      \
    }
GM_FLAG_SETTER(setIsNumber, m_isNumber)
GM_FLAG_SETTER(setIsQuotedString, m_isQuotedString)
GM_FLAG_SETTER(setIsSymbol, m_isSymbol)
GM_FLAG_SETTER(setIsWord, m_isWord)
GM_FLAG_SETTER(setIsWhitespace, m_isWhitespace)
GM_FLAG_SETTER(setIsComment, m_isComment)
GM_FLAG_SETTER(setIsDelimitedString, m_isDelimitedString)
GM_FLAG_SETTER(setIsURL, m_isURL)
GM_FLAG_SETTER(setIsEmail, m_isEmail)
#undef GM_FLAG_SETTER

GMTokenEOF::GMTokenEOF()
    : GMToken(GMTokenTypeEOF, QString(QChar(0x00AB)) + QStringLiteral("EOF") + QChar(0x00BB), 0,
              ImmutableTag{}) {}

const GMTokenPtr& GMTokenEOF::instance() {
    // A function-local static is made once even when first asked for on two threads at once.
    static const GMTokenPtr eof = std::make_shared<GMTokenEOF>();
    return eof;
}

size_t qHash(const GMToken& token, size_t seed) noexcept {
    if (token.isNumber()) {
        const double d = token.doubleValue();
        return qHash(d == 0 ? 0.0 : d, seed); // 0 and -0 are equal, so they hash alike
    }
    return qHash(token.stringValue(), seed);
}
