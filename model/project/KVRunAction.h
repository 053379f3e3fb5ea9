// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/project/KVAction.h"

// The action the Run command executes; a new one runs "$(PROJECT_SOURCE_DIR)/main.py".
class KVRunAction : public KVAction {
public:
    KVRunAction();
    KVRunAction(KVPlainInit, const QVariantMap& plist) : KVAction(actionKind(), plist) {}

    // "run", "Run", the right-facing triangle, the arguments page.
    static const KVActionKind& actionKind();
    const KVActionKind& kind() const override { return actionKind(); }

    // Reads the form without applying the defaults of a new action.
    static std::shared_ptr<KVRunAction> fromPlist(const QVariantMap& plist);
};
