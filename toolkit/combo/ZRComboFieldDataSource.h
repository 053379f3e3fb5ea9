// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QFlags>
#include <QString>

#include <cstdint>
#include <optional>

class ZRComboField;

// The suggestions of a ZRComboField. The optional operations are asked only when the data
// source names them in answeredOperations().
class ZRComboFieldDataSource {
public:
    enum Operation : unsigned {
        CompletedString = 1u << 0,
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~ZRComboFieldDataSource() = default;
    virtual Operations answeredOperations() const { return {}; }
    bool answers(Operation operation) const { return answeredOperations().testFlag(operation); }

    virtual std::uint64_t numberOfItemsInComboField(ZRComboField& field) = 0;
    virtual QString comboFieldObjectAtIndex(ZRComboField& field, std::uint64_t index) = 0;
    // The completion of the whole text typed so far, or none.
    virtual std::optional<QString> comboFieldCompletedString(ZRComboField&, const QString&) {
        return std::nullopt;
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZRComboFieldDataSource::Operations)
