// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMDelimitDescriptor.h"

#include <QHash>
#include <QList>
#include <QString>

// The delimited-string descriptors by start marker. A descriptor equal to one already held is
// not stored twice, so a grammar that applies its set-up at every parse keeps it small.
class GMDelimitDescriptorCollection {
public:
    // True when it was not there yet.
    bool add(const GMDelimitDescriptor& descriptor);
    void remove(const GMDelimitDescriptor& descriptor);
    // In the order they were added.
    QList<GMDelimitDescriptor> descriptorsForStartMarker(const QString& startMarker) const {
        return m_descTab.value(startMarker);
    }
    const QHash<QString, QList<GMDelimitDescriptor>>& descTab() const { return m_descTab; }
    void setDescTab(const QHash<QString, QList<GMDelimitDescriptor>>& tab) { m_descTab = tab; }

private:
    QHash<QString, QList<GMDelimitDescriptor>> m_descTab;
};
