// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/viewcontroller/LXSavedTextMark.h"

#include <QHash>
#include <QTextDocument>

void LXSavedTextMark::mark(QTextDocument& document, const QString& text) {
    m_steps = document.availableUndoSteps();
    m_hash = qHash(text);
    m_length = text.size();
    // The document merges new typing into its last step while it counts as modified: the next
    // edit must begin a step of its own, so that undoing it comes back here.
    document.setModified(false);
}

bool LXSavedTextMark::isAtMark(const QTextDocument& document, const std::function<QString()>& text) {
    if (!m_steps)
        return false;
    const int steps = document.availableUndoSteps();
    if (steps != *m_steps) {
        // Fewer steps and nothing to redo: the steps were dropped, or a new edit was made after
        // undoing past the mark; either way the marked text is gone for good.
        if (steps < *m_steps && document.availableRedoSteps() == 0)
            m_steps.reset();
        return false;
    }
    const QString now = text();
    if (now.size() == m_length && qHash(now) == m_hash)
        return true;
    // The step at the mark holds another text now; undo and redo never bring the marked one back.
    m_steps.reset();
    return false;
}
