// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/project/KVRunAction.h"
#include "model/project/KVTestAction.h"
#include "model/support/KVModel.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A target's one scheme: its run action (what the Run command executes) and the list of actions
// the project settings page shows.
class KVScheme : public KVModel {
public:
    // Named "default", with a new run action, which it selects.
    KVScheme();
    explicit KVScheme(KVPlainInit) {}
    KVScheme(const KVScheme&) = delete;
    KVScheme& operator=(const KVScheme&) = delete;

    // Reads "name" and "runAction" (an absent one gives an empty run action); the selected action
    // is always the run action's name, whatever the form says.
    static std::shared_ptr<KVScheme> fromPlist(const QVariantMap& plist);
    // "name", "selectedActionName", "runAction"; the test action and the list are not stored.
    QVariantMap asPlist() const override;

    // Made on first request holding the run action of that moment, then kept as it is.
    const QList<std::shared_ptr<KVAction>>& actions();
    void setActions(const QList<std::shared_ptr<KVAction>>& actions) { m_actions = actions; }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& selectedActionName() const { return m_selectedActionName; }
    void setSelectedActionName(const QString& name) { m_selectedActionName = name; }
    const std::shared_ptr<KVRunAction>& runAction() const { return m_runAction; }
    void setRunAction(std::shared_ptr<KVRunAction> action) { m_runAction = std::move(action); }
    const std::shared_ptr<KVTestAction>& testAction() const { return m_testAction; }
    void setTestAction(std::shared_ptr<KVTestAction> action) { m_testAction = std::move(action); }

private:
    QString m_name;
    QString m_selectedActionName;
    std::shared_ptr<KVRunAction> m_runAction;
    std::shared_ptr<KVTestAction> m_testAction;
    std::optional<QList<std::shared_ptr<KVAction>>> m_actions;
};
