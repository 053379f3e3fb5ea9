// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Snippet placeholders (the trigger stack, its part in undo, stepping through placeholders and
// drawing them as capsules) and definition links under the mouse.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "platform/SettingsStore.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace LXTextViewCharacters;

// Keeps the stack of active snippets in step with the text and shows their placeholders. A change
// of the stack is tied to the undo step made in the same event-loop turn, whichever of the two
// comes first, and textStorageDidEdit() puts stacks back by comparing undo and redo counts. Firing
// a trigger selects its next range, found from the text's background flag colour or a stored
// distance, and the paint code reads the same flags and selection to draw capsules. Mouse moves
// with a modifier mark a word as a link through m_defTokenRange.
std::optional<LXTrigger> LXTextView::popTrigger() {
    if (m_triggerStack.isEmpty())
        return std::nullopt;
    return m_triggerStack.takeLast();
}

// Snippet stacks and undo ----------------------------------------------------------------------

void LXTextView::setTriggerStack(const QList<LXTrigger>& stack) {
    // A positive value is the number of the undo step added in this turn. Otherwise no edit has
    // come yet, and the old stack waits in m_pendingStackBefore for undoCommandAdded().
    if (m_stepAddedThisTurn > 0) {
        // The text edit of this turn has been made already: it carries the change.
        auto [step, fresh] = m_triggerStackSteps.try_emplace(m_stepAddedThisTurn);
        // Several changes can fall into one step. The first one sets the stack to go back to, and
        // later ones replace only the stack to go forward to.
        if (fresh)
            step->second.before = m_triggerStack;
        step->second.after = stack;
    } else {
        if (!m_pendingStackBefore)
            m_pendingStackBefore = m_triggerStack;
        // If no undo step follows before the turn ends, the waiting stack is dropped and the
        // change gets no undo entry.
        endTurnLater();
    }
    m_triggerStack = stack;
}

// For a caller that knows the step's number; neither the waiting stack nor the end of the turn is
// involved.
void LXTextView::setTriggerStackInUndoStep(const QList<LXTrigger>& stack, int undoStep) {
    auto [step, fresh] = m_triggerStackSteps.try_emplace(undoStep);
    if (fresh)
        step->second.before = m_triggerStack;
    step->second.after = stack;
    m_triggerStack = stack;
}

void LXTextView::clearTriggerStack() {
    if (m_triggerStack.isEmpty())
        return;
    // The stack is emptied before the rendering is cleared, because
    // updatePlaceholderSelectionLook() reads it to decide whether the selection's normal colour
    // comes back.
    setTriggerStack({});
    clearTriggerRendering();
}

void LXTextView::endTurnLater() {
    if (m_turnEndPending)
        return;
    m_turnEndPending = true;
    // A zero timer fires once control is back in the event loop, so changes made in one handler
    // count as one turn. The flag keeps it to one timer at a time, and with the view as context it
    // does not fire after the view is gone.
    QTimer::singleShot(0, this, [this] {
        m_turnEndPending = false;
        m_pendingStackBefore.reset();
        m_stepAddedThisTurn = -1;
    });
}

void LXTextView::undoCommandAdded() {
    const int steps = document()->availableUndoSteps();
    // A new step ends the steps that could have been redone.
    m_triggerStackSteps.erase(m_triggerStackSteps.lower_bound(steps), m_triggerStackSteps.end());
    if (m_pendingStackBefore) {
        m_triggerStackSteps[steps] = {*m_pendingStackBefore, m_triggerStack};
        m_pendingStackBefore.reset();
    }
    m_stepAddedThisTurn = steps;
    // With both counts noted here, an edit report that comes later sees no rise in undo steps and
    // does not take this step for a redo.
    m_knownUndoSteps = steps;
    m_knownRedoSteps = document()->availableRedoSteps();
    endTurnLater();
}

void LXTextView::textStorageDidEdit(int position, int removed, int added) {
    if (m_undoing && (removed != 0 || added != 0))
        m_undoneEditEnd = std::uint64_t(position + added);
    if (m_viewController && (removed != 0 || added != 0))
        m_viewController->textStorageDidEdit(std::uint64_t(position), std::uint64_t(removed),
                                             std::uint64_t(added));
    const int undoSteps = document()->availableUndoSteps();
    const int redoSteps = document()->availableRedoSteps();
    // An undo lowers one count and raises the other, and a redo does the reverse: from 5 and 0 to
    // 3 and 2 is an undo of two steps. Requiring both keeps a cleared history, where the redo
    // count does not rise, from passing as an undo.
    const bool undone = undoSteps < m_knownUndoSteps && redoSteps > m_knownRedoSteps;
    const bool redone = undoSteps > m_knownUndoSteps && redoSteps < m_knownRedoSteps;
    m_changeIsUndoOrRedo = undone || redone;
    const QList<LXTrigger> stackBefore = m_triggerStack;
    if (undone) {
        // Walks back from the newest step: going from 5 to 3 handles 5, then 4, and stops at 3, so
        // the stack ends as it was before step 4.
        for (auto it = m_triggerStackSteps.upper_bound(m_knownUndoSteps);
             it != m_triggerStackSteps.begin();) {
            --it;
            if (it->first <= undoSteps)
                break;
            // The current stack is saved before it is replaced, so a redo brings back what stood
            // at the moment of the undo, even if it changed after the step was recorded.
            it->second.after = m_triggerStack;
            m_triggerStack = it->second.before;
        }
    } else if (redone) {
        // Starts after the last known step and includes the one now reached; where several steps
        // are redone at once, the stack of the last one stays.
        for (auto it = m_triggerStackSteps.upper_bound(m_knownUndoSteps);
             it != m_triggerStackSteps.end() && it->first <= undoSteps; ++it)
            m_triggerStack = it->second.after;
    } else if (undoSteps < m_knownUndoSteps) {
        // The document's undo history was dropped.
        m_triggerStackSteps.erase(m_triggerStackSteps.upper_bound(undoSteps), m_triggerStackSteps.end());
    }
    m_knownUndoSteps = undoSteps;
    m_knownRedoSteps = redoSteps;
    if (m_changeIsUndoOrRedo && m_viewController && !(m_triggerStack == stackBefore))
        m_viewController->setSuppressHighlighting(false); // the snippets' look is worked out anew
}

// Returns true when a link is shown under the mouse. The I-beam is set back on the other path, so
// the hand does not stay once the word or the modifier key is left.
bool LXTextView::checkFlagsAndHandleDefHover(Qt::KeyboardModifiers modifiers, const QPoint& position) {
    m_defHoverModifierActive = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    if (handleDefHover(position))
        return true;
    viewport()->setCursor(Qt::IBeamCursor);
    return false;
}

bool LXTextView::handleDefHover(const QPoint& position) {
    // The old link goes first, so at most one word is marked and a failed lookup leaves none.
    clearDefTokenRange();
    if (!m_defHoverModifierActive)
        return false;
    const QTextCursor at = cursorForPosition(position);
    platform::Range word;
    if (getTokenRangeInRange(&word, {std::uint64_t(at.position()), 0}).isEmpty() || word.isNotFound())
        return false;
    m_defTokenRange = word;
    viewport()->setCursor(Qt::PointingHandCursor);
    // The underline is drawn over the text, so it never becomes an edit of it.
    QTextEdit::ExtraSelection link;
    link.cursor = QTextCursor(document());
    link.cursor.setPosition(int(word.location));
    link.cursor.setPosition(int(word.location + word.length), QTextCursor::KeepAnchor);
    link.format.setFontUnderline(true);
    m_linkSelections = {link};
    updateExtraSelections();
    return true;
}

void LXTextView::clearDefTokenRange() {
    // Caret moves and mouse moves call this often; the extra selections are rebuilt only when
    // there was a link to take away.
    if (!m_defTokenRange.isNotFound()) {
        m_linkSelections.clear();
        updateExtraSelections();
    }
    m_defTokenRange = {kNotFound, 0};
}

void LXTextView::defActivate(bool definition) {
    // A copy is needed because clearDefTokenRange() resets the member below. The length check
    // covers text that became shorter after the link was marked.
    const platform::Range range = m_defTokenRange;
    if (range.isNotFound() || range.location + range.length > textLength())
        return;
    setSelectedRange(range);
    const QString word = textInRange({std::uint64_t(range.location), std::uint64_t(range.length)});
    clearDefTokenRange();
    m_defHoverModifierActive = false;
    viewport()->setCursor(Qt::IBeamCursor);
    // The view may be destroyed during the delay, and QPointer then turns null. The word and the
    // range are captured by value, so they stay as they were at the click.
    QPointer<LXTextView> self(this);
    LXPerformOnMainQueueAfterDelay(
        [self, word, range, definition] {
            if (!self || !self->m_listDelegate)
                return;
            if (definition)
                self->m_listDelegate->textViewWantsHeaderSourceForStringInRange(self, word, range);
            else
                self->m_listDelegate->textViewWantsDocumentationForStringInRange(self, word, range);
        },
        0.2);
}

void LXTextView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        m_hasDragged = true;
    if (m_enableDefinitionLinking && !(event->buttons() & Qt::LeftButton) &&
        checkFlagsAndHandleDefHover(event->modifiers(), event->position().toPoint()))
        return;
    const LongLineScrollGuard settle(*this);
    // A selection dragged in a long line: the plain text edit ends it at the line's start.
    const QTextCursor hit = cursorForPosition(event->position().toPoint());
    QPlainTextEdit::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton) {
        // The base class has already set its selection; its moving end is now put where the mouse
        // is, while KeepAnchor leaves the start of the drag in place.
        if (isInLongLine(hit)) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(hit.position(), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
    }
}

// Goes to the next range of the innermost snippet and returns whether it set the selection. When
// the place cannot be found or lies past the text, the whole stack is dropped and the result is
// false.
bool LXTextView::fireCurrentTrigger() {
    if (m_triggerStack.isEmpty())
        return false;
    // A used-up trigger is popped without setTriggerStack(), so this leaves no entry among the
    // undo steps.
    if (!m_triggerStack.last().hasMoreRanges()) {
        popTrigger();
        clearTriggerRendering();
        return false;
    }
    LXTrigger& trigger = m_triggerStack.last();
    const bool first = trigger.isFirst();
    platform::Range r = trigger.nextRange();
    const platform::Range sel = selectedRange();
    const std::uint64_t selectionEnd = sel.location + sel.length;
    std::uint64_t target = kNotFound;
    bool fired = true;
    if (first) {
        // The trigger's text begins where it was inserted.
        if (trigger.offset() == kNotFound) {
            clearTriggerStack();
            return false;
        }
        // The first range counts from where the snippet was inserted: offset 100 and location 4
        // give 104. Later ranges count from the selection's end, so with 104 to 107 selected a
        // distance of 5 gives 112.
        target = trigger.offset() + r.location;
    } else {
        // The last range is not looked up by colour. Its stored distance is used as it is, which
        // is why keepFinalCaretAcrossMove() corrects it when the caret moves.
        if (trigger.hasMoreRanges()) {
            // Edits may have moved the next placeholder: it is wherever flagged text follows.
            const platform::Range next = recalculateNextTriggerLocation(r);
            if (next.isNotFound()) {
                clearTriggerStack();
                return false;
            }
            r = next;
        }
        // The last range lies right at the caret, nothing is selected and no outer snippet waits,
        // so there is nowhere to go. The trigger is still popped below, and false tells the caller
        // that nothing moved.
        fired = !(r.location == 0 && r.length == 0 && sel.length == 0 && m_triggerStack.size() == 1);
        target = selectionEnd + r.location;
    }
    if (fired) {
        if (target + r.length > textLength()) {
            clearTriggerStack();
            return false;
        }
        m_isSelectionFromTrigger = r.length != 0;
        if (m_viewController) {
            // The finished placeholder and the one now selected lose their placeholder look.
            m_viewController->setDefaultAttributesInRange(sel);
            m_viewController->setDefaultAttributesInRange({target, r.length});
        }
        setSelectedRange({target, r.length});
    }
    if (!m_triggerStack.isEmpty() && !m_triggerStack.last().hasMoreRanges()) {
        popTrigger();
        clearTriggerRendering();
    }
    updatePlaceholderSelectionLook();
    return fired;
}

// Finds the first flagged run after the selection and returns its distance from the selection's
// end, as fireCurrentTrigger() expects: with the end at 107 and a run at 115 the location is 8.
// The length is taken over from the given range, not from the run.
platform::Range LXTextView::recalculateNextTriggerLocation(platform::Range range) const {
    const platform::Range none{kNotFound, 0};
    if (!m_viewController)
        return none;
    const platform::Range sel = selectedRange();
    const std::uint64_t from = sel.location + sel.length;
    const auto L = textLength();
    if (from >= L)
        return none;
    const QColor flag = m_viewController->triggerBackgroundFlagColor();
    for (const LXBackgroundRun& run : m_viewController->backgroundRunsInRange({from, L - from})) {
        if (run.color != flag || run.range.length == 0)
            continue;
        const std::uint64_t start = std::max(run.range.location, from);
        if (start >= L)
            break;
        return {start - from, range.length};
    }
    return none;
}

platform::Range LXTextView::triggerCheckRange() const {
    const std::uint64_t start = selectedRange().location;
    const auto L = textLength();
    if (start >= L)
        return {std::min(start, L), 0};
    // Looks at most 200 characters ahead, which limits the work of a repaint: in a text of 1000 a
    // start of 950 gives 50, and a caret at the end gives an empty range.
    return {start, std::min<std::uint64_t>(200, L - start)};
}

void LXTextView::updatePlaceholderSelectionLook() {
    // A selected placeholder shows as its capsule: the selection itself is drawn clear.
    const bool wanted = m_isSelectionFromTrigger && !m_triggerStack.isEmpty() && selectedRange().length > 0;
    // Needed for more than speed: a second pass with the look already on would save the
    // transparent colour as the one to restore.
    if (wanted == m_placeholderSelectionLook)
        return;
    m_placeholderSelectionLook = wanted;
    QPalette p = palette();
    if (wanted) {
        m_selectionHighlight = p.color(QPalette::Highlight);
        p.setColor(QPalette::Highlight, Qt::transparent);
        p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    } else {
        if (p.color(QPalette::Highlight).alpha() != 0)
            return; // a new palette (a theme change) came meanwhile
        p.setColor(QPalette::Highlight, m_selectionHighlight);
        p.setColor(QPalette::Inactive, QPalette::Highlight, m_selectionHighlight);
    }
    setPalette(p);
}

bool LXTextView::clearExtraCapsuleRendering() {
    const bool had = !m_extraCapsuleRanges.isEmpty() || !m_focusCapsuleRanges.isEmpty();
    LXRefreshScope scope = LXRefreshScope::Whole;
    if (had) {
        std::uint64_t first = kNotFound, last = 0;
        for (const platform::Range& r : m_extraCapsuleRanges) {
            first = std::min(first, r.location);
            last = std::max(last, r.location + r.length);
        }
        const platform::Range visible = visibleRange();
        // A smaller refresh is enough when the cleared capsules all lie in view. With focus ranges
        // alone, first stays kNotFound and the visible scope is used.
        const bool inside =
            first == kNotFound || (first >= visible.location && last <= visible.location + visible.length);
        scope = inside ? LXRefreshScope::PaddedVisible : LXRefreshScope::Whole;
        m_extraCapsuleRanges.clear();
        m_focusCapsuleRanges.clear();
        viewport()->update();
    }
    // With nothing cleared, a refresh already asked for (the whole text after new text) stays.
    if (had && m_viewController)
        m_viewController->setRefreshScope(scope);
    return had;
}

void LXTextView::clearTriggerRendering() {
    clearExtraCapsuleRendering();
    updatePlaceholderSelectionLook();
    if (m_viewController) {
        m_viewController->setSuppressHighlighting(false);
        // The refresh comes last, so that it runs with the scope and the highlighting switch set
        // just before.
        m_viewController->refresh();
    }
}

qreal LXTextView::currentTriggerCapsuleRadius() const {
    // Grows with the font in whole steps: 12 points give 6 - 2 = 4, and 13 points give 4 as well.
    return std::floor(font().pointSizeF() * 0.5) - 2;
}

// Gives one rectangle in viewport coordinates for each laid-out line the range touches, so a
// wrapped range yields several. An empty range, or one past the end of the text, yields none.
QList<QRectF> LXTextView::rectsForRange(platform::Range range) const {
    QList<QRectF> rects;
    const auto L = textLength();
    if (range.length == 0 || range.location + range.length > L)
        return rects;
    const QPointF offset = contentOffset();
    for (QTextBlock block = document()->findBlock(int(range.location));
         block.isValid() && std::uint64_t(block.position()) < range.location + range.length;
         block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QRectF blockRect = blockBoundingGeometry(block).translated(offset);
        const int from = std::max(0, int(range.location) - block.position());
        // block.length() counts the block separator, which has no width to draw. For the range {8,
        // 10} in a block at 5 with length 8, from is 3 and to is 7.
        const int to = std::min(block.length() - 1, int(range.location + range.length) - block.position());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int a = std::max(from, line.textStart());
            const int b = std::min(to, line.textStart() + line.textLength());
            if (a >= b)
                continue;
            // In right-to-left text the later position can have the smaller x, hence the minimum
            // and the absolute width.
            const qreal x1 = line.cursorToX(a), x2 = line.cursorToX(b);
            rects.append(QRectF(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(),
                                std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

// Uses the brush or pen the caller has set on the painter. Filled capsules are drawn line by line
// and widened a little, by 1 for a radius of 4; an outline is a single frame around the united
// lines.
void LXTextView::drawCapsule(QPainter& painter, platform::Range range, qreal radius, bool fill) const {
    const QList<QRectF> rects = rectsForRange(range);
    if (rects.isEmpty())
        return;
    QPainterPath path;
    if (fill) {
        for (const QRectF& r : rects)
            LXContextAddRoundRect(path, radius, LXGrowRect(r, std::floor(radius / 3), 0));
        painter.fillPath(path, painter.brush());
    } else {
        QRectF all;
        for (const QRectF& r : rects)
            all = all.united(r);
        LXContextAddRoundRect(path, radius, all);
        painter.strokePath(path, painter.pen());
    }
}

void LXTextView::paintEvent(QPaintEvent* event) {
    // Each painter lives in its own block and ends before the base class paints, since a widget
    // may have only one active painter at a time. Drawing before the base call is what puts the
    // capsules under the text.
    if (!m_triggerStack.isEmpty()) {
        // Pending placeholders and the selected one, as capsules behind their text.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal r = currentTriggerCapsuleRadius();
        const platform::Range sel = selectedRange();
        if (m_isSelectionFromTrigger && sel.length > 0) {
            // While the placeholder look is on, the palette's highlight is transparent, so the
            // saved colour is used.
            painter.setBrush(m_placeholderSelectionLook ? m_selectionHighlight
                                                        : palette().color(QPalette::Highlight));
            drawCapsule(painter, sel, r, true);
        }
        if (m_viewController) {
            painter.setBrush(m_triggerBackgroundRenderColor);
            const QColor flag = m_viewController->triggerBackgroundFlagColor();
            for (const LXBackgroundRun& run : m_viewController->backgroundRunsInRange(triggerCheckRange()))
                if (run.color == flag)
                    drawCapsule(painter, run.range, r, true);
        }
    }
    if (!m_extraCapsuleRanges.isEmpty() || !m_focusCapsuleRanges.isEmpty()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal r = currentTriggerCapsuleRadius();
        QColor fill = m_triggerBackgroundRenderColor;
        fill.setAlphaF(1);
        painter.setBrush(fill);
        for (const platform::Range& range : m_extraCapsuleRanges)
            drawCapsule(painter, range, r, true);
        QColor stroke = m_focusColor;
        stroke.setAlphaF(1);
        painter.setPen(QPen(stroke, 4));
        for (const platform::Range& range : m_focusCapsuleRanges)
            drawCapsule(painter, range, r * 1.6, false);
    }
    // Both 0 and kNotFound mean that no line is highlighted.
    if (m_highlightedLineNumber != 0 && m_highlightedLineNumber != kNotFound) {
        const QRectF line = rectForLine(m_highlightedLineNumber);
        if (!line.size().isEmpty()) {
            const QRectF r = line.translated(contentOffset());
            // The half pixel puts the one-pixel border lines on pixel centres. A line at y 30.2
            // with height 17 gives a band from 30.5 to 46.5.
            const QRectF band(0, std::floor(r.y()) + 0.5, std::ceil(r.width()), std::floor(r.height() - 1));
            QPainter painter(viewport());
            painter.fillRect(band, m_highlightFillColor);
            painter.setPen(m_highlightStrokeColor);
            painter.drawLine(QPointF(std::floor(band.left()), band.top()),
                             QPointF(std::ceil(band.right()), band.top()));
            painter.drawLine(QPointF(std::floor(band.left()), band.bottom()),
                             QPointF(std::ceil(band.right()), band.bottom()));
        }
    }
    QPlainTextEdit::paintEvent(event);
    // Long lines are painted after the base class, so they come out on top of what it drew.
    paintLongLines(event->rect());
}
