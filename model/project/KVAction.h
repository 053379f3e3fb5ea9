// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/project/KVEnvironmentVariable.h"
#include "model/support/KVModel.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What a kind of action is, the same for every action of its class: its name ("run"), the name
// shown in the project settings page, the name of its icon, and the classes of its settings pages.
struct KVActionKind {
    QString name;
    QString displayName;
    QString iconName;
    QStringList facetClassNames;
};

// A step a scheme can perform: the interpreter, the command string naming the script (with the
// placeholders "$(PROJECT_SOURCE_DIR)" and "$(PROJECT_ROOT_DIR)") and the whole environment of the
// child. Actions have identity: the scheme and the settings page share one object.
class KVAction : public KVModel {
public:
    ~KVAction() override;
    KVAction(const KVAction&) = delete;
    KVAction& operator=(const KVAction&) = delete;

    // The class-level description of this action's kind.
    virtual const KVActionKind& kind() const = 0;

    // "pythonExePath", "commandString" and "environmentVariables" (null strings written empty).
    QVariantMap asPlist() const override;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& displayName() const { return m_displayName; }
    void setDisplayName(const QString& displayName) { m_displayName = displayName; }
    const QIcon& icon() const { return m_icon; }
    void setIcon(const QIcon& icon) { m_icon = icon; }
    // Empty or null: the setting "KVPythonExePath" applies.
    const QString& pythonExePath() const { return m_pythonExePath; }
    void setPythonExePath(const QString& path) { m_pythonExePath = path; }
    const QString& commandString() const { return m_commandString; }
    void setCommandString(const QString& commandString) { m_commandString = commandString; }
    // The settings page edits the variables in place through the non-const form.
    const QList<KVEnvironmentVariable>& environmentVariables() const { return m_environmentVariables; }
    QList<KVEnvironmentVariable>& environmentVariables() { return m_environmentVariables; }
    void setEnvironmentVariables(const QList<KVEnvironmentVariable>& variables) {
        m_environmentVariables = variables;
    }

    // The icon of a kind's icon name.
    static QIcon iconNamed(const QString& iconName);

protected:
    // A new action: the kind's names and icon, and the interpreter and environment of the
    // settings "KVPythonExePath" and "KVEnvironmentVariables" as they are now (a copy).
    explicit KVAction(const KVActionKind& kind);
    // An action read from its form: the kind's names and icon and what the form gives, no defaults.
    KVAction(const KVActionKind& kind, const QVariantMap& plist);

private:
    QString m_name;
    QString m_displayName;
    QIcon m_icon;
    QString m_pythonExePath;
    QString m_commandString;
    QList<KVEnvironmentVariable> m_environmentVariables;
};
