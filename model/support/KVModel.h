// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QVariantMap>

// The property-list protocol of the model classes: each turns itself into a dictionary keyed
// by its field names (`asPlist`) and is made back from one by its class's static
// `fromPlist(const QVariantMap&)`. Readers apply no defaults: a key that is absent or holds a
// value of the wrong kind reads as no value.
// Selects a model class's plain initialiser: no field gets a value (what the property-list readers
// start from), unlike the default constructor, which gives a new object its defaults.
struct KVPlainInit {
    explicit KVPlainInit() = default;
};

class KVModel {
public:
    virtual ~KVModel() = default;

    virtual QVariantMap asPlist() const = 0;

protected:
    KVModel() = default;
    KVModel(const KVModel&) = default;
    KVModel& operator=(const KVModel&) = default;
};
