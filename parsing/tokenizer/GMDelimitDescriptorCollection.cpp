// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMDelimitDescriptorCollection.h"

// Keeps descriptors in one list per start marker, with no equal entries in a list. Adding appends,
// so a list keeps its order of addition; removing a list's last descriptor drops its key too.
bool GMDelimitDescriptorCollection::add(const GMDelimitDescriptor& descriptor) {
    QList<GMDelimitDescriptor>& list = m_descTab[descriptor.startMarker()];
    if (list.contains(descriptor))
        return false;
    list.append(descriptor);
    return true;
}

void GMDelimitDescriptorCollection::remove(const GMDelimitDescriptor& descriptor) {
    auto it = m_descTab.find(descriptor.startMarker());
    if (it == m_descTab.end())
        return;
    it->removeAll(descriptor);
    if (it->isEmpty())
        m_descTab.erase(it);
}
