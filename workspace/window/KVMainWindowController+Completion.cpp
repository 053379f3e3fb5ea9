// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's completion candidates and its documentation and definition look-ups.
#include "workspace/window/KVMainWindowController.h"

#include "model/settings/KVUserDefaults.h"

bool KVMainWindowController::textViewCompletedString(LXTextView*, const QString&)
{
    return false;
}

std::uint64_t KVMainWindowController::numberOfItemsInTextView(LXTextView*)
{
    return std::uint64_t(m_filteredData.size());
}

std::optional<LXTrigger> KVMainWindowController::textViewObjectAtIndex(LXTextView*, std::uint64_t index)
{
    if (index >= std::uint64_t(m_filteredData.size()))
        return std::nullopt;
    return m_filteredData.at(qsizetype(index));
}

void KVMainWindowController::textViewWantsHeaderSourceForStringInRange(LXTextView*, const QString&, platform::Range)
{
}

void KVMainWindowController::textViewWantsDocumentationForStringInRange(LXTextView*, const QString&, platform::Range)
{
}

QString KVMainWindowController::documentationHomeURLString() const
{
    return KVUserDefaults::instance().documentationHomeURLString();
}
