// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The documentation look-up command.
#include "workspace/window/KVMainWindowController.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Presenter.h"
#include "workspace/completion/KVCompletionProvider.h"

// Finds the word at the selection or caret and passes it with its range to the completion
// provider. Without a source editor the range keeps its NotFound start, so that case ends in the
// same beep as a caret on no word.
void KVMainWindowController::lookUpInDocumentation(QObject*) {
    LXViewController* editor = selectedSourceViewController();
    LXTextView* view = editor ? editor->textView() : nullptr;
    platform::Range word{platform::NotFound, 0};
    QString text;
    if (view) {
        // The word the selection lies in, or the one the caret is in or at either end of.
        const platform::Range selection = view->selectedRange();
        // A selection {10, 5} is probed as {11, 4}. A caret at 10 is probed as {10, 0} and then
        // {11, 0}, and the first probe that gives a token ends the loop.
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
    m_completionProvider->textViewWantsDocumentationForStringInRange(view, text, word);
}

QString KVMainWindowController::documentationHomeURLString() const {
    return KVUserDefaults::instance().documentationHomeURLString();
}
