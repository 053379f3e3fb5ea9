// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/project/KVTarget.h"

#include "model/support/KVPlistReader.h"

#include <QCoreApplication>

// Builds a target with its scheme and converts the pair to and from a property-list dictionary,
// where KVScheme reads and writes the nested part.
KVTarget::KVTarget()
    : m_name(QCoreApplication::translate("KVTarget", "Default")), m_scheme(std::make_shared<KVScheme>()) {}

std::shared_ptr<KVTarget> KVTarget::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("target"));
    const KVPlistReader reader(plist, "KVTarget");
    auto target = std::make_shared<KVTarget>(KVPlainInit());
    target->m_name = reader.stringOrNull(QStringLiteral("name"));
    target->m_scheme =
        KVScheme::fromPlist(reader.dictionary(QStringLiteral("scheme")).value_or(QVariantMap()));
    return target;
}

// The form holds both keys in every case: a null name is written as empty text, and a target
// without a scheme gets the form of one read from an empty dictionary.
QVariantMap KVTarget::asPlist() const {
    return {
        {QStringLiteral("name"), m_name.isNull() ? QStringLiteral("") : m_name},
        {QStringLiteral("scheme"), m_scheme ? m_scheme->asPlist() : KVScheme::fromPlist({})->asPlist()},
    };
}
