// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/project/KVTestAction.h"

#include <QCoreApplication>

// Gives a new test action its default command, while one read from a property list goes through
// the other constructor and gets no such default here.
KVTestAction::KVTestAction() : KVAction(actionKind()) {
    setCommandString(QStringLiteral("$(PROJECT_SOURCE_DIR)/test.py"));
}

const KVActionKind& KVTestAction::actionKind() {
    // Built on the first call, so the translated title keeps the language in force at that moment.
    static const KVActionKind kind{QStringLiteral("test"),
                                   QCoreApplication::translate("KVTestAction", "Test"),
                                   QStringLiteral("NSImageNameListViewTemplate"),
                                   {QStringLiteral("KVActionArgumentsFacet")}};
    return kind;
}

std::shared_ptr<KVTestAction> KVTestAction::fromPlist(const QVariantMap& plist) {
    return std::make_shared<KVTestAction>(KVPlainInit(), plist);
}
