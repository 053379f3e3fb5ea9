// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Where a restyle after an edit begins and ends: line starts outside strings and brackets, and,
// after the edit, the first one from which the lines were already styled from the state they
// begin in now.
#include "editor/support/LXEditorFunctions.h"
#include "editor/viewcontroller/LXViewController.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The state a line was last styled from: whether a highlight of the whole text is outside
// strings and brackets where the line begins.
class LineStartState : public QTextBlockUserData {
public:
    bool clean = false;
};

} // namespace

LXCleanLineStarts::Reader LXViewController::textReader() const {
    return [this](std::uint64_t from, std::uint64_t length) {
        return m_textView->textInRange({from, length});
    };
}

std::uint64_t LXViewController::restyleEnd(std::uint64_t end, std::uint64_t n, bool throughWholeText) {
    const LXCleanLineStarts::Reader readText = textReader();
    const platform::Range visible = m_textView->visibleRange();
    std::uint64_t at = m_cleanLineStarts.atOrAfter(end, readText, n);
    // The lines after the stretch keep their styles where they were styled from the state they
    // begin in now; a line styled from another one (inside a string the edit closed, outside
    // one it opened) is restyled too. A large text's lines out of view are checked as they
    // come into view instead.
    while (at < n) {
        const QTextBlock block = m_textView->document()->findBlock(int(at));
        const auto* state = static_cast<const LineStartState*>(block.userData());
        if (state ? state->clean : !block.layout() || block.layout()->formats().isEmpty())
            break;
        if (!throughWholeText && at >= visible.location + visible.length)
            break;
        at = m_cleanLineStarts.atOrAfter(at + 1, readText, n);
    }
    return at;
}

void LXViewController::markLineStates(std::uint64_t from, std::uint64_t to) {
    const LXCleanLineStarts::Reader readText = textReader();
    const std::uint64_t n = m_textView->textLength();
    for (QTextBlock block = m_textView->document()->findBlock(int(from));
         block.isValid() && std::uint64_t(block.position()) < to; block = block.next()) {
        if (std::uint64_t(block.position()) < from)
            continue; // begun before the restyle: styled from what it was
        auto* state = static_cast<LineStartState*>(block.userData());
        if (!state) {
            state = new LineStartState;
            block.setUserData(state);
        }
        state->clean = m_cleanLineStarts.isCleanStart(std::uint64_t(block.position()), readText, n);
    }
}

bool LXViewController::isStyledFromAnotherState(const QTextBlock& block) {
    const auto* state = static_cast<const LineStartState*>(block.userData());
    if (!state)
        return false;
    const LXCleanLineStarts::Reader readText = textReader();
    return state->clean != m_cleanLineStarts.isCleanStart(std::uint64_t(block.position()), readText,
                                                          m_textView->textLength());
}

void LXViewController::styleUnstyledVisibleLinesLater() {
    if (m_needsStyleCheck)
        return;
    m_needsStyleCheck = true;
    QPointer<LXViewController> self(this);
    LXPerformOnMainQueueAfterDelay(
        [self] {
            if (self)
                self->styleUnstyledVisibleLines();
        },
        0);
}

void LXViewController::styleUnstyledVisibleLines() {
    m_needsStyleCheck = false;
    if (!m_textView || m_suppressHighlighting || m_grammarName.isEmpty() || m_useDefaultAttributes ||
        m_refreshScope != LXRefreshScope::Visible)
        return;
    // Lines that a block edit or its undo put back without styles (only the text around the
    // caret is restyled then), and the lines of a large text, are styled once they come into
    // view.
    const platform::Range visible = m_textView->visibleRange();
    const auto end = visible.location + visible.length;
    for (QTextBlock block = m_textView->document()->findBlock(int(visible.location));
         block.isValid() && std::uint64_t(block.position()) <= end; block = block.next()) {
        // Unstyled, or styled before the styles last changed.
        const bool stale = (block.userState() >= 0 && block.userState() != m_styleGeneration) ||
                           isStyledFromAnotherState(block);
        if (block.layout() && (stale || block.layout()->formats().isEmpty()) &&
            !block.text().trimmed().isEmpty()) {
            m_refreshScope = LXRefreshScope::PaddedVisible;
            refresh();
            return;
        }
    }
}
