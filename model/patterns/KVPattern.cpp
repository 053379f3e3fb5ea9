// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/patterns/KVPattern.h"

#include "model/patterns/KVRegexPattern.h"
#include "model/patterns/KVWildcardPattern.h"

// Chooses the kind of pattern for a text and hands text changes to the subclass through
// stringDidChange(); the base class itself matches nothing.
KVPattern::~KVPattern() = default;

std::unique_ptr<KVPattern> KVPattern::patternWithString(const QString& string) {
    if (string.isEmpty())
        return nullptr;
    if (string.size() >= 3 && string.startsWith(QLatin1Char('/')) &&
        string.lastIndexOf(QLatin1Char('/')) >= 2)
        return std::make_unique<KVRegexPattern>(string);
    return std::make_unique<KVWildcardPattern>(string);
}

QString KVPattern::description() const {
    return QStringLiteral("<%1 '%2'>").arg(QString::fromLatin1(className()), m_string);
}

bool KVPattern::isMatch(const QString&) const {
    return false;
}

void KVPattern::setString(const QString& string) {
    // Null and empty strings compare equal in Qt, hence the second test: a wildcard compiles an
    // empty text but not a null one.
    if (string == m_string && string.isNull() == m_string.isNull())
        return;
    // Stored first because the overrides of the hook read string().
    m_string = string;
    stringDidChange();
}
