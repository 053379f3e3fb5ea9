// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/project/KVScheme.h"

#include "model/support/KVPlistReader.h"

// Builds a scheme and converts it to and from its property-list form, leaving the run action's
// part to KVRunAction. A default scheme makes its run action first, since the selected action name
// is copied from it. That name is a copy, so replacing the run action later leaves it as it was.
KVScheme::KVScheme() : m_name(QStringLiteral("default")), m_runAction(std::make_shared<KVRunAction>()) {
    m_selectedActionName = m_runAction->name();
}

std::shared_ptr<KVScheme> KVScheme::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("scheme"));
    const KVPlistReader reader(plist, "KVScheme");
    auto scheme = std::make_shared<KVScheme>(KVPlainInit());
    scheme->m_name = reader.stringOrNull(QStringLiteral("name"));
    scheme->m_selectedActionName = reader.stringOrNull(QStringLiteral("selectedActionName"));
    scheme->m_runAction =
        KVRunAction::fromPlist(reader.dictionary(QStringLiteral("runAction")).value_or(QVariantMap()));
    scheme->m_selectedActionName = scheme->m_runAction->name();
    return scheme;
}

QVariantMap KVScheme::asPlist() const {
    return {
        {QStringLiteral("name"), m_name.isNull() ? QStringLiteral("") : m_name},
        {QStringLiteral("selectedActionName"),
         m_selectedActionName.isNull() ? QStringLiteral("") : m_selectedActionName},
        {QStringLiteral("runAction"),
         m_runAction ? m_runAction->asPlist() : KVRunAction::fromPlist({})->asPlist()},
    };
}

const QList<std::shared_ptr<KVAction>>& KVScheme::actions() {
    if (!m_actions) {
        // Engages the optional even without a run action, so an empty list counts as made. It is
        // then kept, and a later setRunAction does not add to it.
        m_actions.emplace();
        if (m_runAction)
            m_actions->append(m_runAction);
    }
    return *m_actions;
}
