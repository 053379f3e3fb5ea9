// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/project/KVAction.h"

// A test action; a new one runs "$(PROJECT_SOURCE_DIR)/test.py". Nothing sets it on a scheme yet.
class KVTestAction : public KVAction {
public:
    KVTestAction();
    KVTestAction(KVPlainInit, const QVariantMap& plist) : KVAction(actionKind(), plist) {}

    // "test", "Test", the list icon, the arguments page.
    static const KVActionKind& actionKind();
    const KVActionKind& kind() const override { return actionKind(); }

    static std::shared_ptr<KVTestAction> fromPlist(const QVariantMap& plist);
};
