// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/project/KVRunAction.h"

#include <QCoreApplication>

// Supplies the run action's fixed description and its default script, which is set after the base
// constructor has copied the interpreter and environment from the settings.
KVRunAction::KVRunAction() : KVAction(actionKind()) {
    setCommandString(QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py"));
}

const KVActionKind& KVRunAction::actionKind() {
    // Built on the first call, so the display name keeps the translation in force at that moment.
    static const KVActionKind kind{QStringLiteral("run"),
                                   QCoreApplication::translate("KVRunAction", "Run"),
                                   QStringLiteral("NSImageNameRightFacingTriangleTemplate"),
                                   {QStringLiteral("KVActionArgumentsFacet")}};
    return kind;
}

std::shared_ptr<KVRunAction> KVRunAction::fromPlist(const QVariantMap& plist) {
    return std::make_shared<KVRunAction>(KVPlainInit(), plist);
}
