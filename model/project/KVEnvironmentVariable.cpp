// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/project/KVEnvironmentVariable.h"

#include "model/support/KVPlistReader.h"

#include <QCoreApplication>

// Keeps a name and its value, converts the pair to and from a plist dictionary, and merges a list
// of pairs into one map for a child process.
KVEnvironmentVariable::KVEnvironmentVariable()
    : m_name(QCoreApplication::translate("KVEnvironmentVariable", "UNTITLED")),
      m_value(QCoreApplication::translate("KVEnvironmentVariable", "A value")) {}

KVEnvironmentVariable KVEnvironmentVariable::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("environment variable"));
    const KVPlistReader reader(plist, "KVEnvironmentVariable");
    // The plain form leaves both strings null; the default constructor would fill in the
    // translated placeholder texts.
    KVEnvironmentVariable variable{KVPlainInit()};
    variable.m_name = reader.stringOrNull(QStringLiteral("name"));
    variable.m_value = reader.stringOrNull(QStringLiteral("value"));
    return variable;
}

QVariantMap KVEnvironmentVariable::asPlist() const {
    return {
        {QStringLiteral("name"), m_name.isNull() ? QStringLiteral("") : m_name},
        {QStringLiteral("value"), m_value.isNull() ? QStringLiteral("") : m_value},
    };
}

QMap<QString, QString>
KVEnvironmentVariable::envVarsDictFromArray(const QList<KVEnvironmentVariable>& variables) {
    QMap<QString, QString> dictionary;
    // insert() replaces an existing entry: A=1 followed by A=2 leaves the single entry A=2.
    for (const KVEnvironmentVariable& variable : variables)
        dictionary.insert(variable.name(), variable.value());
    return dictionary;
}
