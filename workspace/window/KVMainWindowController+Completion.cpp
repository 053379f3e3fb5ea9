// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The text views' list requests, answered by the window's completion provider.
#include "workspace/window/KVMainWindowController.h"

#include "model/settings/KVUserDefaults.h"
#include "workspace/completion/KVCompletionProvider.h"

bool KVMainWindowController::textViewCompletedString(LXTextView* view, const QString& prefix)
{
    return m_completionProvider->textViewAnswerForPrefix(view, prefix) == LXCompletionAnswer::Candidates;
}

LXCompletionAnswer KVMainWindowController::textViewAnswerForPrefix(LXTextView* view, const QString& prefix)
{
    return m_completionProvider->textViewAnswerForPrefix(view, prefix);
}

std::uint64_t KVMainWindowController::numberOfItemsInTextView(LXTextView*)
{
    return m_completionProvider->numberOfItems();
}

std::optional<LXTrigger> KVMainWindowController::textViewObjectAtIndex(LXTextView*, std::uint64_t index)
{
    return m_completionProvider->objectAtIndex(index);
}

void KVMainWindowController::textViewWantsDocumentationForStringInRange(LXTextView* view, const QString& word,
                                                                        platform::Range range)
{
    m_completionProvider->textViewWantsDocumentationForStringInRange(view, word, range);
}

void KVMainWindowController::textViewWantsHeaderSourceForStringInRange(LXTextView* view, const QString& word,
                                                                       platform::Range range)
{
    m_completionProvider->textViewWantsHeaderSourceForStringInRange(view, word, range);
}

QString KVMainWindowController::documentationHomeURLString() const
{
    return KVUserDefaults::instance().documentationHomeURLString();
}
