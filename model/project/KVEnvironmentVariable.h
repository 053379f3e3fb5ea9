// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/support/KVModel.h"

#include <QList>
#include <QMap>
#include <QString>

// One variable of a run action's environment, which is the whole environment of the child.
class KVEnvironmentVariable : public KVModel {
public:
    // The row the project settings page adds: "UNTITLED" = "A value".
    KVEnvironmentVariable();
    explicit KVEnvironmentVariable(KVPlainInit) {}
    KVEnvironmentVariable(const QString& name, const QString& value) : m_name(name), m_value(value) {}

    // Reads "name" and "value"; absent ones stay null.
    static KVEnvironmentVariable fromPlist(const QVariantMap& plist);
    QVariantMap asPlist() const override;

    // The environment a list of variables gives a child, name to value, filled in list order so
    // a later variable of the same name wins: what a run and an interpreter tab both start with.
    static QMap<QString, QString> envVarsDictFromArray(const QList<KVEnvironmentVariable>& variables);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

    friend bool operator==(const KVEnvironmentVariable& a, const KVEnvironmentVariable& b) {
        return a.m_name == b.m_name && a.m_value == b.m_value;
    }

private:
    QString m_name;
    QString m_value;
};
