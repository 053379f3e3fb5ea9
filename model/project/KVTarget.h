// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/project/KVScheme.h"
#include "model/support/KVModel.h"

#include <QString>

#include <memory>

// A target of the project: a name (the document selects a target by it) and one scheme.
class KVTarget : public KVModel {
public:
    // Named "Default" (localised) with a new scheme.
    KVTarget();
    explicit KVTarget(KVPlainInit) {}
    KVTarget(const KVTarget&) = delete;
    KVTarget& operator=(const KVTarget&) = delete;

    // Reads "name" and "scheme" (an absent one gives a scheme read from nothing).
    static std::shared_ptr<KVTarget> fromPlist(const QVariantMap& plist);
    QVariantMap asPlist() const override;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const std::shared_ptr<KVScheme>& scheme() const { return m_scheme; }
    void setScheme(std::shared_ptr<KVScheme> scheme) { m_scheme = std::move(scheme); }

private:
    QString m_name;
    std::shared_ptr<KVScheme> m_scheme;
};
