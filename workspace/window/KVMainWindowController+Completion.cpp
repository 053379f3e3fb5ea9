// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The text views' list requests, answered by the window's completion provider.
#include "workspace/window/KVMainWindowController.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Presenter.h"
#include "workspace/completion/KVCompletionProvider.h"

bool KVMainWindowController::textViewCompletedString(LXTextView* view, const QString& prefix) {
    return m_completionProvider->textViewAnswerForPrefix(view, prefix) == LXCompletionAnswer::Candidates;
}

LXCompletionAnswer KVMainWindowController::textViewAnswerForPrefix(LXTextView* view, const QString& prefix) {
    return m_completionProvider->textViewAnswerForPrefix(view, prefix);
}

std::uint64_t KVMainWindowController::numberOfItemsInTextView(LXTextView*) {
    return m_completionProvider->numberOfItems();
}

std::optional<LXTrigger> KVMainWindowController::textViewObjectAtIndex(LXTextView*, std::uint64_t index) {
    return m_completionProvider->objectAtIndex(index);
}

void KVMainWindowController::textViewWantsDocumentationForStringInRange(LXTextView* view, const QString& word,
                                                                        platform::Range range) {
    m_completionProvider->textViewWantsDocumentationForStringInRange(view, word, range);
}

void KVMainWindowController::textViewWantsHeaderSourceForStringInRange(LXTextView* view, const QString& word,
                                                                       platform::Range range) {
    m_completionProvider->textViewWantsHeaderSourceForStringInRange(view, word, range);
}

void KVMainWindowController::lookUpInDocumentation(QObject*) {
    LXViewController* editor = selectedSourceViewController();
    LXTextView* view = editor ? editor->textView() : nullptr;
    platform::Range word{platform::NotFound, 0};
    QString text;
    if (view) {
        // The word the selection lies in, or the one the caret is in or at either end of.
        const platform::Range selection = view->selectedRange();
        const QList<platform::Range> probes =
            selection.length > 0
                ? QList<platform::Range>{{selection.location + 1, selection.length - 1}}
                : QList<platform::Range>{{selection.location, 0}, {selection.location + 1, 0}};
        for (const platform::Range& probe : probes) {
            text = view->getTokenRangeInRange(&word, probe);
            if (!word.isNotFound())
                break;
        }
    }
    if (word.isNotFound() || text.isEmpty()) {
        platform::Presenter::instance().beep();
        return;
    }
    textViewWantsDocumentationForStringInRange(view, text, word);
}

QString KVMainWindowController::documentationHomeURLString() const {
    return KVUserDefaults::instance().documentationHomeURLString();
}
