// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMToken.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "platform/KeyMapping.h"
#include "platform/SettingsStore.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwctype>
#include <exception>
#include <functional>

namespace {

constexpr std::uint64_t kNotFound = std::uint64_t(platform::NotFound);

bool isNewline(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isWhitespaceOrNewline(QChar c) {
    return isBlank(c) || isNewline(c) || c.isSpace();
}
// The C library's classes: ASCII by its table, above 127 by the locale's wide classes.
bool cIsSpace(QChar c) {
    return c.unicode() < 128 ? std::isspace(c.unicode()) != 0 : std::iswspace(c.unicode()) != 0;
}
bool cIsAlnum(QChar c) {
    return c.unicode() < 128 ? std::isalnum(c.unicode()) != 0 : std::iswalnum(c.unicode()) != 0;
}
bool cIsUpper(QChar c) {
    return c.unicode() < 128 ? std::isupper(c.unicode()) != 0 : std::iswupper(c.unicode()) != 0;
}
bool cIsLower(QChar c) {
    return c.unicode() < 128 ? std::islower(c.unicode()) != 0 : std::iswlower(c.unicode()) != 0;
}

// Without newlines at either end; empty when the text holds nothing else.
QString trimNewlines(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && isNewline(s.at(a)))
        ++a;
    while (b > a && isNewline(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

std::uint64_t countNewlines(const QString& s) {
    return std::uint64_t(std::count_if(s.begin(), s.end(), isNewline));
}

QChar partnerOpenerOf(QChar c) {
    switch (c.unicode()) {
    case u')':
        return u'(';
    case u']':
        return u'[';
    case u'}':
        return u'{';
    case u'>':
        return u'<';
    default:
        return {};
    }
}

QChar closerOf(QChar c) {
    switch (c.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    default:
        return {};
    }
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

} // namespace

LXTextView::LXTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // Connected before anyone else hears of an edit, so the styles beside the text and the
    // trigger stack are in step by the time the others react.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { textStorageDidEdit(position, removed, added); });
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { undoCommandAdded(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { updatePlaceholderSelectionLook(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { updatePlaceholderSelectionLook(); });
}

LXTextView::~LXTextView() = default;

platform::Range LXTextView::selectedRange() const {
    const QTextCursor c = textCursor();
    return {std::uint64_t(c.selectionStart()), std::uint64_t(c.selectionEnd() - c.selectionStart())};
}

void LXTextView::setSelectedRange(platform::Range range) {
    const auto length = std::uint64_t(document()->characterCount() - 1);
    const std::uint64_t start = std::min(range.location, length);
    const std::uint64_t end = std::min(start + range.length, length);
    QTextCursor c = textCursor();
    c.setPosition(int(start));
    c.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
    if (!m_triggerStack.isEmpty())
        viewport()->update(); // the placeholder capsules near the selection
}

std::uint64_t LXTextView::tabWidth() const {
    const qint64 width = platform::SettingsStore::instance().integerValue(QStringLiteral("LXTabWidth"));
    return width <= 0 ? 4 : std::uint64_t(width);
}

QString LXTextView::marker(QString (LXTextViewDelegate::*getter)() const) const {
    return m_viewController ? (m_viewController->*getter)() : QString();
}

QChar LXTextView::charAt(std::int64_t index) const {
    const QString text = string();
    return index >= 0 && index < text.size() ? text.at(index) : QChar();
}

void LXTextView::insertTyped(const QString& text) {
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

void LXTextView::moveBreakpoints(std::uint64_t line, std::int64_t delta) {
    if (m_viewController && delta != 0)
        m_viewController->moveBreakpointsAfterLineBy(line, delta);
}

void LXTextView::scrollRangeToVisible(platform::Range range) {
    QTextCursor c(document());
    c.setPosition(
        int(std::min<std::uint64_t>(range.location + range.length, document()->characterCount() - 1)));
    const QRect r = cursorRect(c);
    if (!viewport()->rect().contains(r))
        ensureCursorVisible();
}

// The full lines `range` touches, the last one's terminator included.
platform::Range LXTextView::fullLinesRange(platform::Range range) const {
    const QString text = string();
    const auto L = std::uint64_t(text.size());
    const std::uint64_t loc = std::min(range.location, L);
    const std::uint64_t e = std::min(loc + range.length, L);
    std::uint64_t start = loc;
    while (start > 0 && !isNewline(text.at(qsizetype(start - 1))))
        --start;
    std::uint64_t last = range.length > 0 ? e - 1 : e;
    std::uint64_t end = std::max(last, loc);
    while (end < L && !isNewline(text.at(qsizetype(end))))
        ++end;
    if (end < L)
        ++end;
    return {start, end - start};
}

void LXTextView::lxReplaceCharactersInRangeWithStringAndSelectRange(platform::Range range,
                                                                    const QString& text,
                                                                    platform::Range selection) {
    // The document's own undo keeps the inverse; the view controller's undo manager joins it.
    QTextCursor c(document());
    c.beginEditBlock();
    c.setPosition(int(range.location));
    c.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
    c.insertText(text);
    c.endEditBlock();
    setSelectedRange(selection);
    scrollRangeToVisible(selection);
}

// Key bindings ---------------------------------------------------------------------------------

void LXTextView::keyPressEvent(QKeyEvent* event) {
    m_currentModifiers = event->modifiers();
    if (m_enableDefinitionLinking &&
        (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta)) {
        checkFlagsAndHandleDefHover(event->modifiers(), viewport()->mapFromGlobal(QCursor::pos()));
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool command = mods & Qt::ControlModifier;
    const bool option = mods & Qt::AltModifier;
    const bool control = mods & Qt::MetaModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();

    if (command) {
        switch (platform::keyCode(event)) {
        case platform::KeyCodeReturn:
            insertTerminatorAndNewline();
            return;
        case platform::KeyCodeSlash:
            toggleCommentsOnSelectedLines();
            return;
        case platform::KeyCodeRightBracket:
            increseIndentOnSelectedLines();
            return;
        case platform::KeyCodeLeftBracket:
            decreaseIndentOnSelectedLines();
            return;
        default:
            break;
        }
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }

    switch (key) {
    case Qt::Key_Tab:
        if (!mods) {
            insertTab();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (option)
            insertNewlineIgnoringFieldEditor();
        else
            insertNewline();
        return;
    case Qt::Key_Backspace:
        if (!command && !option) {
            deleteBackward();
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const bool right = key == Qt::Key_Right;
        if (command || control) {
            if (shift)
                right ? moveToRightEndOfLineAndModifySelection() : moveToLeftEndOfLineAndModifySelection();
            else
                right ? moveToRightEndOfLine() : moveToLeftEndOfLine();
        } else if (option) {
            if (shift)
                right ? moveWordRightAndModifySelection() : moveWordLeftAndModifySelection();
            else
                right ? moveWordRight() : moveWordLeft();
        } else if (shift) {
            right ? moveRightAndModifySelection() : moveLeftAndModifySelection();
        } else {
            right ? moveRight() : moveLeft();
        }
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!mods) {
            key == Qt::Key_Up ? moveUp() : moveDown();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Document, paragraph and page moves end every snippet.
        clearTriggerStack();
        m_isSelectionFromTrigger = false;
        closeList();
        clearAnchorLocation();
        break;
    default:
        break;
    }
    const QString text = event->text();
    // The first character, not code unit: an emoji or other character beyond the first plane
    // arrives as a surrogate pair and is typed like any other.
    if (!text.isEmpty() && !command && !control && QChar::isPrint(text.toUcs4().value(0))) {
        insertText(text);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LXTextView::mousePressEvent(QMouseEvent* event) {
    m_hasDragged = false;
    closeList();
    clearAnchorLocation();
    clearTriggerStack();
    if (m_defHoverModifierActive && !m_defTokenRange.isNotFound() && event->button() == Qt::LeftButton) {
        defActivate(event->modifiers() & Qt::ControlModifier);
        m_swallowRelease = true;
        return;
    }
    m_defHoverModifierActive = false;
    clearDefTokenRange();
    QPlainTextEdit::mousePressEvent(event);
}

void LXTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void LXTextView::keyReleaseEvent(QKeyEvent* event) {
    if (m_enableDefinitionLinking)
        checkFlagsAndHandleDefHover(event->modifiers(), viewport()->mapFromGlobal(QCursor::pos()));
    QPlainTextEdit::keyReleaseEvent(event);
}

std::optional<LXTrigger> LXTextView::popTrigger() {
    if (m_triggerStack.isEmpty())
        return std::nullopt;
    return m_triggerStack.takeLast();
}

// Snippet stacks and undo ----------------------------------------------------------------------

void LXTextView::setTriggerStack(const QList<LXTrigger>& stack) {
    if (m_stepAddedThisTurn > 0) {
        // The text edit of this turn has been made already: it carries the change.
        auto [step, fresh] = m_triggerStackSteps.try_emplace(m_stepAddedThisTurn);
        if (fresh)
            step->second.before = m_triggerStack;
        step->second.after = stack;
    } else {
        if (!m_pendingStackBefore)
            m_pendingStackBefore = m_triggerStack;
        endTurnLater();
    }
    m_triggerStack = stack;
}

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
    setTriggerStack({});
    clearTriggerRendering();
}

void LXTextView::endTurnLater() {
    if (m_turnEndPending)
        return;
    m_turnEndPending = true;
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
    m_knownUndoSteps = steps;
    m_knownRedoSteps = document()->availableRedoSteps();
    endTurnLater();
}

void LXTextView::textStorageDidEdit(int position, int removed, int added) {
    if (m_viewController && (removed != 0 || added != 0))
        m_viewController->textStorageDidEdit(std::uint64_t(position), std::uint64_t(removed), std::uint64_t(added));
    const int undoSteps = document()->availableUndoSteps();
    const int redoSteps = document()->availableRedoSteps();
    const bool undone = undoSteps < m_knownUndoSteps && redoSteps > m_knownRedoSteps;
    const bool redone = undoSteps > m_knownUndoSteps && redoSteps < m_knownRedoSteps;
    m_changeIsUndoOrRedo = undone || redone;
    const QList<LXTrigger> stackBefore = m_triggerStack;
    if (undone) {
        for (auto it = m_triggerStackSteps.upper_bound(m_knownUndoSteps);
             it != m_triggerStackSteps.begin();) {
            --it;
            if (it->first <= undoSteps)
                break;
            it->second.after = m_triggerStack;
            m_triggerStack = it->second.before;
        }
    } else if (redone) {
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

bool LXTextView::checkFlagsAndHandleDefHover(Qt::KeyboardModifiers modifiers, const QPoint& position) {
    m_defHoverModifierActive = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    if (handleDefHover(position))
        return true;
    viewport()->setCursor(Qt::IBeamCursor);
    return false;
}

bool LXTextView::handleDefHover(const QPoint& position) {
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
    if (!m_defTokenRange.isNotFound()) {
        m_linkSelections.clear();
        updateExtraSelections();
    }
    m_defTokenRange = {kNotFound, 0};
}

void LXTextView::defActivate(bool definition) {
    const platform::Range range = m_defTokenRange;
    if (range.isNotFound() || range.location + range.length > std::uint64_t(string().size()))
        return;
    setSelectedRange(range);
    const QString word = string().mid(qsizetype(range.location), qsizetype(range.length));
    clearDefTokenRange();
    m_defHoverModifierActive = false;
    viewport()->setCursor(Qt::IBeamCursor);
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

void LXTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The character whose extent holds the click, not the nearest caret position.
    const QPoint point = event->position().toPoint();
    const QTextCursor nearest = cursorForPosition(point);
    int clicked = nearest.position();
    if (clicked > 0 && cursorRect(nearest).x() > point.x() && !nearest.atBlockStart())
        --clicked;
    setSelectedRange(selectionRangeForWordAt(selectedRange(), std::uint64_t(clicked)));
}

void LXTextView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        m_hasDragged = true;
    if (m_enableDefinitionLinking && !(event->buttons() & Qt::LeftButton) &&
        checkFlagsAndHandleDefHover(event->modifiers(), event->position().toPoint()))
        return;
    QPlainTextEdit::mouseMoveEvent(event);
}

platform::Range LXTextView::selectionRangeForWordAt(platform::Range proposed, std::uint64_t clicked) const {
    if (m_hasDragged)
        return proposed;
    const QString text = string();
    if (text.isEmpty())
        return proposed;
    // A bracket selects through its partner; the click may land on either side of it.
    for (std::uint64_t p : {proposed.location, clicked, clicked > 0 ? clicked - 1 : clicked}) {
        if (p < std::uint64_t(text.size()) && (proposed.length <= 1 || p == proposed.location)) {
            const platform::Range r = sentinelRangeForRange({p, 1});
            if (!r.isNotFound())
                return r;
        }
    }
    // The character under the click decides; the platform's word range may begin past an
    // opening quote.
    const std::uint64_t p = clicked < std::uint64_t(text.size()) ? clicked : proposed.location;
    if (!m_tokenizer || p >= std::uint64_t(text.size()))
        return proposed;
    const platform::Range visible = visibleRange();
    if (p < visible.location || p >= visible.location + visible.length)
        return proposed;
    const std::vector<Token> tokens =
        rawTokensOfString(text.mid(qsizetype(visible.location), qsizetype(visible.length)), visible.location);
    for (const Token& token : tokens) {
        if (p < token.offset || p >= token.end())
            continue;
        switch (token.type) {
        case GMTokenTypeWhitespace:
            return proposed;
        case GMTokenTypeQuotedString:
        case GMTokenTypeComment:
        case GMTokenTypeDelimitedString: {
            // Whole only when the click fell on the opening quote or comment marker.
            GMTokenizer& t = *m_tokenizer;
            const GMChar c = text.at(qsizetype(p)).unicode();
            GMTokenizerState* state = t.tokenizerStateFor(c);
            auto enclosing = [&](GMTokenizerState* s) {
                return s && (s == t.quoteState() || s == t.commentState() || s == t.delimitState());
            };
            if (enclosing(state) || (state && enclosing(state->nextTokenizerStateForTokenizer(c, t))))
                return {token.offset, std::uint64_t(token.text.size())};
            return proposed;
        }
        default:
            return {token.offset, std::uint64_t(token.text.size())};
        }
    }
    return proposed;
}

// Tab and line breaks ---------------------------------------------------------------------------

void LXTextView::insertTab() {
    if (acceptCompletion() || fireCurrentTrigger())
        return;
    if (platform::SettingsStore::instance().integerValue(QStringLiteral("LXConvertTabsToSpaces")) != 0)
        insertTyped(QString(qsizetype(tabWidth()), u' '));
    else
        insertTyped(QStringLiteral("\t"));
}

bool LXTextView::fireCurrentTrigger() {
    if (m_triggerStack.isEmpty())
        return false;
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
        target = trigger.offset() + r.location;
    } else {
        if (trigger.hasMoreRanges()) {
            // Edits may have moved the next placeholder: it is wherever flagged text follows.
            const platform::Range next = recalculateNextTriggerLocation(r);
            if (next.isNotFound()) {
                clearTriggerStack();
                return false;
            }
            r = next;
        }
        fired = !(r.location == 0 && r.length == 0 && sel.length == 0 && m_triggerStack.size() == 1);
        target = selectionEnd + r.location;
    }
    if (fired) {
        if (target + r.length > std::uint64_t(string().size())) {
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

platform::Range LXTextView::recalculateNextTriggerLocation(platform::Range range) const {
    const platform::Range none{kNotFound, 0};
    if (!m_viewController)
        return none;
    const platform::Range sel = selectedRange();
    const std::uint64_t from = sel.location + sel.length;
    const auto L = std::uint64_t(string().size());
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
    const auto L = std::uint64_t(string().size());
    if (start >= L)
        return {std::min(start, L), 0};
    return {start, std::min<std::uint64_t>(200, L - start)};
}

void LXTextView::updatePlaceholderSelectionLook() {
    // A selected placeholder shows as its capsule: the selection itself is drawn clear.
    const bool wanted = m_isSelectionFromTrigger && !m_triggerStack.isEmpty() && selectedRange().length > 0;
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

QString LXTextView::whitespacePrefixOnLineAtRange(platform::Range range) const {
    if (range.length == 0)
        return {};
    const QString lineText = trimNewlines(string().mid(qsizetype(range.location), qsizetype(range.length)));
    qsizetype n = 0;
    while (n < lineText.size() && cIsSpace(lineText.at(n)))
        ++n;
    return n == 0 ? QString() : string().mid(qsizetype(range.location), n);
}

platform::Range LXTextView::rangeOfUnterminatedOpenBraceInString(const QString& text) const {
    const platform::Range none{kNotFound, 0};
    if (text.isEmpty())
        return none;
    const QStringList parts = marker(&LXTextViewDelegate::braces)
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() % 2 != 0)
        return none;
    QStringList openers, closers;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        openers << parts.at(i);
        closers << parts.at(i + 1);
    }
    const std::vector<Token> tokens = tokensOfString(text);
    std::vector<std::uint64_t> stack;
    for (const Token& token : tokens) {
        if (openers.contains(token.text))
            stack.push_back(token.offset);
        else if (closers.contains(token.text) && !stack.empty())
            stack.pop_back();
    }
    if (!stack.empty())
        return {stack.back(), 1};
    if (!tokens.empty()) {
        const Token& last = tokens.back();
        if (last.type == GMTokenTypeQuotedString && last.text.size() > 1 &&
            last.text.front() != last.text.back())
            return {last.offset, 1};
    }
    return none;
}

void LXTextView::insertNewline() {
    if (acceptCompletion())
        return;
    if (!m_triggerStack.isEmpty()) {
        // Return runs the innermost snippet through its remaining placeholders to its end.
        const qsizetype depth = m_triggerStack.size();
        bool fired = false;
        bool failed = false;
        while (m_triggerStack.size() == depth && m_triggerStack.last().hasMoreRanges()) {
            if (!fireCurrentTrigger()) {
                failed = true;
                break;
            }
            fired = true;
        }
        if (fired && !failed) {
            m_isSelectionFromTrigger = false;
            return;
        }
    }
    const QString text = string();
    const auto L = std::uint64_t(text.size());
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location;
    const bool skipIndent = L == 0 || sel.length != 0 || (loc > 0 && isNewline(text.at(qsizetype(loc - 1))));

    QString indentation;
    bool dedent = false;
    bool blockStart = false;
    bool blockEnd = false;
    if (!skipIndent) {
        std::uint64_t lineStart = loc;
        while (lineStart > 0 && !isNewline(text.at(qsizetype(lineStart - 1))))
            --lineStart;
        const QString P = text.mid(qsizetype(lineStart), qsizetype(loc - lineStart));
        dedent = marker(&LXTextViewDelegate::grammarName) == u"py" &&
                 (P.endsWith(u"pass") || P.endsWith(u"continue") || P.trimmed().startsWith(u"return "));
        const platform::Range open = rangeOfUnterminatedOpenBraceInString(P);
        if (!open.isNotFound()) {
            indentation = QString(qsizetype(open.location + 1), u' ');
        } else {
            const platform::Range line = fullLinesRange({loc, 0});
            indentation = whitespacePrefixOnLineAtRange(line);
            const QString bs = marker(&LXTextViewDelegate::blockStartMarker);
            const QString comment = marker(&LXTextViewDelegate::singleLineCommentMarker);
            if (!bs.isEmpty() && std::uint64_t(bs.size()) < L && loc >= std::uint64_t(bs.size()))
                blockStart = text.mid(qsizetype(loc) - bs.size(), bs.size()) == bs &&
                             (comment.isEmpty() || !P.contains(comment));
            const QString be = marker(&LXTextViewDelegate::blockEndMarker);
            blockEnd = !be.isEmpty() && loc > 0 && text.mid(qsizetype(loc), be.size()) == be;
        }
    }

    QTextCursor block(document());
    block.beginEditBlock();
    moveBreakpoints(LXLineNumberAtIndex(text, loc),
                    2 - std::int64_t(countNewlines(textCursor().selectedText()) + 1));
    insertTyped(QStringLiteral("\n"));
    if (blockStart)
        insertTab();
    if (!indentation.isEmpty()) {
        if (dedent && std::uint64_t(indentation.size()) >= tabWidth())
            indentation.remove(0, qsizetype(tabWidth()));
        if (!indentation.isEmpty())
            insertTyped(indentation);
    }
    if (blockEnd) {
        // The closing marker goes on a line of its own, the caret on the empty line between.
        moveBreakpoints(LXLineNumberAtIndex(text, loc) + 1, 1);
        insertTyped(QStringLiteral("\n"));
        const std::uint64_t back = selectedRange().location - 1;
        if (!indentation.isEmpty())
            insertTyped(indentation);
        setSelectedRange({back, 0});
    }
    if (skipIndent) {
        QTextCursor c = textCursor();
        if (c.block().text().trimmed().isEmpty()) {
            c.movePosition(QTextCursor::EndOfBlock);
            setTextCursor(c);
        }
    }
    block.endEditBlock();
}

void LXTextView::insertTerminatorAndNewline() {
    closeList();
    clearTriggerStack();
    const platform::Range lines = fullLinesRange(selectedRange());
    const QString lineText = LXStringByTrimmingTrailingCharactersInSet(
        trimNewlines(string().mid(qsizetype(lines.location), qsizetype(lines.length))),
        isWhitespaceOrNewline);
    const auto n = std::uint64_t(lineText.size());
    QTextCursor c = textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::EndOfBlock);
    setTextCursor(c);
    const QString terminator = marker(&LXTextViewDelegate::statementTerminator);
    if ((m_currentModifiers & Qt::ShiftModifier) && !terminator.isEmpty() && !lineText.endsWith(terminator)) {
        const std::uint64_t at = lines.location + n;
        lxReplaceCharactersInRangeWithStringAndSelectRange({at, 0}, terminator,
                                                           {at + std::uint64_t(terminator.size()), 0});
    }
    insertNewline();
}

void LXTextView::insertNewlineIgnoringFieldEditor() {
    closeList();
    if (m_triggerStack.isEmpty()) {
        insertTyped(QStringLiteral("\n"));
        return;
    }
    m_triggerStack.removeLast();
    const QString text = string();
    std::uint64_t a = selectedRange().location;
    if (a >= 2 && text.mid(qsizetype(a - 2), 2) == u", ")
        a -= 2;
    std::uint64_t end = a;
    while (end < std::uint64_t(text.size()) && text.at(qsizetype(end)) != u')' &&
           !isNewline(text.at(qsizetype(end))))
        ++end;
    QTextCursor c = textCursor();
    c.setPosition(int(a));
    c.setPosition(int(end), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
    setSelectedRange({a + 1, 0});
    m_isSelectionFromTrigger = false;
    clearTriggerRendering();
}

// Typing, deletion and line blocks ----------------------------------------------------------------

void LXTextView::deleteBackward() {
    const QString text = string();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location;
    if (loc == 0 && sel.length == 0) {
        textCursor().deletePreviousChar();
        return;
    }
    int extra = 0;
    if (sel.length > 0 && m_isSelectionFromTrigger && loc >= 2 && text.mid(qsizetype(loc - 2), 2) == u", ")
        extra = 2;
    const QChar c = loc > 0 ? text.at(qsizetype(loc - 1)) : QChar();
    if (sel.length == 0 && !isNewline(c)) {
        std::uint64_t lineStart = loc;
        while (lineStart > 0 && !isNewline(text.at(qsizetype(lineStart - 1))))
            --lineStart;
        const std::uint64_t col = loc - lineStart;
        std::uint64_t span = col % tabWidth();
        if (span == 0)
            span = tabWidth();
        if (span <= col) {
            const QString before = text.mid(qsizetype(loc - span), qsizetype(span));
            if (std::all_of(before.begin(), before.end(), isBlank)) {
                lxReplaceCharactersInRangeWithStringAndSelectRange({loc - span, span}, QString(),
                                                                   {loc - span, 0});
                return;
            }
        }
    }
    if (sel.length == 0 && loc < std::uint64_t(text.size())) {
        const QChar q = text.at(qsizetype(loc));
        const bool pair = (closerOf(c) != QChar() && closerOf(c) == q) || (c == u'<' && q == u'>') ||
                          (isQuote(c) && q == c);
        if (pair) {
            lxReplaceCharactersInRangeWithStringAndSelectRange({loc, 1}, QString(), {loc, 0});
            if (!m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
                m_triggerStack.last().incrementNextRangeLocationBy(-1);
        }
    }
    m_suppressCompletion = true;
    const std::uint64_t k = countNewlines(textCursor().selectedText()) + 1;
    if (k == 1 && sel.length == 0 && isNewline(c))
        moveBreakpoints(LXLineNumberAtIndex(text, loc), -1);
    else if (k >= 2)
        moveBreakpoints(LXLineNumberAtIndex(text, loc), 1 - std::int64_t(k));
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.deletePreviousChar();
    for (int i = 0; i < extra; ++i)
        cursor.deletePreviousChar();
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void LXTextView::increseIndentOnSelectedLines() {
    closeList();
    if (string().isEmpty())
        return;
    const platform::Range block = fullLinesRange(selectedRange());
    QString lines = string().mid(qsizetype(block.location), qsizetype(block.length));
    if (!lines.isEmpty() && isNewline(lines.back()))
        lines.chop(1);
    const bool spaces =
        platform::SettingsStore::instance().boolValue(QStringLiteral("LXConvertTabsToSpaces"));
    const QString step = spaces ? QString(qsizetype(tabWidth()), u' ') : QStringLiteral("\t");
    QString result;
    for (const QString& line : lines.split(u'\n'))
        result += step + line + u'\n';
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result,
                                                       {block.location, std::uint64_t(result.size())});
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::decreaseIndentOnSelectedLines() {
    closeList();
    if (string().isEmpty())
        return;
    const platform::Range block = fullLinesRange(selectedRange());
    QString lines = string().mid(qsizetype(block.location), qsizetype(block.length));
    if (!lines.isEmpty() && isNewline(lines.back()))
        lines.chop(1);
    const auto width = qsizetype(tabWidth());
    QString result;
    for (const QString& line : lines.split(u'\n')) {
        if (!line.isEmpty() && isBlank(line.front())) {
            qsizetype n = 0;
            while (n < line.size() && n < width) {
                if (line.at(n) == u'\t') {
                    n = 1;
                    break;
                }
                if (!cIsSpace(line.at(n)))
                    break;
                ++n;
            }
            result += line.mid(n) + u'\n';
        } else {
            result += line + u'\n';
        }
    }
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result,
                                                       {block.location, std::uint64_t(result.size())});
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::toggleCommentsOnSelectedLines() {
    closeList();
    clearTriggerRendering();
    const platform::Range sel = selectedRange();
    const platform::Range block = fullLinesRange(sel);
    const QString blockText = string().mid(qsizetype(block.location), qsizetype(block.length));
    if (blockText.isEmpty())
        return;
    const QString singleMarker = marker(&LXTextViewDelegate::singleLineCommentMarker);
    QStringList lines = blockText.split(u'\n');
    if (lines.size() > 1 && isNewline(blockText.back()))
        lines.removeLast();
    if (singleMarker.isEmpty()) {
        toggleBlockComment(block, lines);
        return;
    }

    qsizetype d = -1;
    for (const QString& line : lines) {
        qsizetype i = 0;
        while (i < line.size() && isWhitespaceOrNewline(line.at(i)))
            ++i;
        d = d < 0 ? i : std::min(d, i);
    }
    d = std::max<qsizetype>(d, 0);

    const QString mark = singleMarker + u' ';
    auto stripped = [](const QString& line) {
        return LXStringByTrimmingLeadingCharactersInSet(line, isWhitespaceOrNewline);
    };
    const QString first = stripped(lines.front());
    const bool commenting = first.trimmed().isEmpty() || !first.startsWith(mark);
    QString result;
    for (const QString& line : lines) {
        if (commenting) {
            result += line.left(d) + mark + line.mid(d) + u'\n';
        } else {
            const QString rest = stripped(line);
            if (rest.startsWith(mark) && !line.trimmed().isEmpty())
                result += line.left(d) + line.mid(line.indexOf(mark) + mark.size()) + u'\n';
            else
                result += line + u'\n';
        }
    }

    platform::Range newSelection{block.location, std::uint64_t(result.size())};
    if (sel.length == 0) {
        const platform::Range caretLine = fullLinesRange({sel.location, 0});
        const QString caretLineText =
            trimNewlines(string().mid(qsizetype(caretLine.location), qsizetype(caretLine.length)));
        const std::uint64_t col = sel.location - caretLine.location;
        std::uint64_t caret = sel.location;
        if (caretLineText.isEmpty() || col >= std::uint64_t(d)) {
            if (commenting)
                caret += std::uint64_t(mark.size());
            else
                caret = caret >= caretLine.location + std::uint64_t(mark.size())
                            ? caret - std::uint64_t(mark.size())
                            : caretLine.location;
        }
        newSelection = {caret, 0};
    }
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result, newSelection);
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::toggleBlockComment(platform::Range block, QStringList lines) {
    const QString start = marker(&LXTextViewDelegate::multiLineCommentStartMarker);
    const QString end = marker(&LXTextViewDelegate::multiLineCommentEndMarker);
    if (start.isEmpty() || end.isEmpty())
        return;
    auto stripped = [](const QString& line) {
        return LXStringByTrimmingLeadingCharactersInSet(line, isWhitespaceOrNewline);
    };
    QString result;
    platform::Range selection;
    if (stripped(lines.front()).startsWith(start)) {
        lines.front().remove(start + u' ');
        lines.front().remove(start);
        lines.back().remove(u' ' + end);
        lines.back().remove(end);
        if (lines.size() > 1 && lines.front().trimmed().isEmpty())
            lines.removeFirst();
        result = lines.join(u'\n');
        const QString kept = LXStringByTrimmingTrailingCharactersInSet(result, isWhitespaceOrNewline);
        selection = {block.location, std::uint64_t(kept.trimmed().isEmpty() ? 0 : kept.size())};
    } else {
        const QString body = string().mid(qsizetype(block.location), qsizetype(block.length));
        if (lines.size() == 1) {
            qsizetype d = 0;
            while (d < lines.front().size() && isWhitespaceOrNewline(lines.front().at(d)))
                ++d;
            result = lines.front().left(d) + start + u' ' + lines.front().mid(d) + u' ' + end + u'\n';
        } else {
            result = start + u'\n' + body + (body.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + end +
                     u'\n';
        }
        selection = {block.location, std::uint64_t(result.size())};
    }
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result, selection);
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::showFindIndicatorForRange(platform::Range range) {
    m_lastFlashedRange = range;
    // A short-lived mark over the character, as a find indicator would show it.
    QTextEdit::ExtraSelection flash;
    flash.cursor = QTextCursor(document());
    flash.cursor.setPosition(int(range.location));
    flash.cursor.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
    flash.format.setBackground(QColor(255, 235, 0));
    m_flashSelections = {flash};
    updateExtraSelections();
    QTimer::singleShot(400, this, [this] {
        m_flashSelections.clear();
        updateExtraSelections();
    });
}

void LXTextView::undo() {
    if (m_viewController)
        m_viewController->captureBreakpointsForUndo();
    document()->undo();
    afterUndoOrRedo();
}

void LXTextView::redo() {
    if (m_viewController)
        m_viewController->captureBreakpointsForUndo();
    document()->redo();
    afterUndoOrRedo();
}

void LXTextView::afterUndoOrRedo() {
    if (!m_viewController)
        return;
    m_viewController->setRefreshType(0);
    m_viewController->refresh();
}

void LXTextView::insertText(const QString& typed) {
    m_wasJustSpace = typed == u" ";
    if (typed.size() != 1) {
        insertTyped(typed);
        m_suppressCompletion = false;
        return;
    }
    const QChar c = typed.front();
    const QString text = string();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location;
    const std::uint64_t e = loc + sel.length;
    const QChar p = loc > 0 ? text.at(qsizetype(loc - 1)) : QChar();
    const QChar q = e < std::uint64_t(text.size()) ? text.at(qsizetype(e)) : QChar();
    const bool quote = isQuote(c);
    const QChar opener = quote ? c : partnerOpenerOf(c);
    QChar partner;
    bool flashed = false;

    if (opener != QChar()) {
        const platform::Range open = rangeOfUnterminatedOpenBraceInString(text.left(qsizetype(e)));
        if (!open.isNotFound() && text.at(qsizetype(open.location)) == opener) {
            showFindIndicatorForRange({open.location, 1});
            flashed = true;
        }
        if (q == c && (quote || !open.isNotFound())) {
            setSelectedRange({e + 1, 0});
            if (!m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
                m_triggerStack.last().incrementNextRangeLocationBy(-1);
            return;
        }
        if (quote && p != c)
            partner = c;
    } else {
        partner = closerOf(c);
    }

    QString insertion = typed;
    enum { None, Between, Wrapped } after = None;
    if (partner != QChar()) {
        if (sel.length == 0) {
            if (partner == q) {
                // c alone
            } else if (quote) {
                const bool roomy = e == std::uint64_t(text.size()) || m_isSelectionFromTrigger || q == u')' ||
                                   q == u']' || q == u'}' || isWhitespaceOrNewline(q);
                if (!flashed && roomy) {
                    insertion += partner;
                    after = Between;
                }
            } else {
                insertion += partner;
                after = Between;
            }
        } else if (m_isSelectionFromTrigger) {
            if (!flashed) {
                insertion += partner;
                after = Between;
            }
        } else {
            insertion = c + textCursor().selectedText() + (flashed ? QString() : QString(partner));
            after = Wrapped;
        }
        if (insertion.size() > 1 && !m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
            m_triggerStack.last().incrementNextRangeLocationBy(1);
    }
    m_isSelectionFromTrigger = false;
    insertTyped(insertion);
    if (after == Between)
        setSelectedRange({selectedRange().location - 1, 0});
    else if (after == Wrapped)
        setSelectedRange({loc, std::uint64_t(insertion.size())});
    m_suppressCompletion = false;
}

void LXTextView::cut() {
    const QString text = string();
    const platform::Range sel = selectedRange();
    const std::uint64_t l = LXLineNumberAtIndex(text, sel.location);
    const std::uint64_t k = countNewlines(textCursor().selectedText());
    if (k >= 2 && m_viewController)
        m_viewController->deleteBreakpointsInLineRange(l + 1, k);
    moveBreakpoints(l, -std::int64_t(k));
    m_suppressNextListAppear = true;
    QPlainTextEdit::cut();
    clearTriggerRendering();
}

void LXTextView::paste() {
    const QString pasted = QGuiApplication::clipboard()->text();
    moveBreakpoints(LXLineNumberAtIndex(string(), selectedRange().location),
                    std::int64_t(numberOfLinesInString(pasted)) - 1);
    m_suppressNextListAppear = true;
    QPlainTextEdit::paste();
    clearTriggerRendering();
}

// Tokens ------------------------------------------------------------------------------------------

std::vector<LXTextView::Token> LXTextView::rawTokensOfString(const QString& text, std::uint64_t base) const {
    std::vector<Token> tokens;
    std::uint64_t pos = 0;
    auto gapTo = [&](std::uint64_t offset) {
        if (offset > pos)
            tokens.push_back(
                {base + pos, GMTokenTypeWhitespace, text.mid(qsizetype(pos), qsizetype(offset - pos))});
    };
    try {
        m_tokenizer->setString(text);
        for (GMTokenPtr token = m_tokenizer->nextToken(); token && !token->isEOF();
             token = m_tokenizer->nextToken()) {
            const QString& s = token->stringValue();
            std::uint64_t offset = token->offset();
            if (offset < pos || text.mid(qsizetype(offset), s.size()) != s)
                offset = pos;
            gapTo(offset);
            tokens.push_back({base + offset, token->tokenType(), s});
            pos = offset + std::uint64_t(s.size());
        }
    } catch (const std::exception& ex) {
        // The move goes on with the tokens found so far.
        qWarning("%s", ex.what());
    }
    gapTo(std::uint64_t(text.size()));
    return tokens;
}

std::vector<LXTextView::Token> LXTextView::tokensOfString(const QString& text, bool subwords,
                                                          bool forward) const {
    if (!m_tokenizer)
        return {};
    if (!subwords)
        return rawTokensOfString(text, 0);
    GMTokenizer& t = *m_tokenizer;
    GMTokenizerState* const disabled[] = {t.quoteState(), t.commentState(), t.delimitState()};
    for (GMTokenizerState* s : disabled)
        if (s)
            s->setDisabled(true);
    std::vector<Token> tokens;
    // Strings and comments are cut into words even where a grammar reaches its quote or
    // comment reading by a path that passes over disabled states: their opening character
    // becomes a symbol of its own and the rest is read again.
    std::function<void(const QString&, std::uint64_t)> split = [&](const QString& piece, std::uint64_t base) {
        for (const Token& token : rawTokensOfString(piece, base)) {
            const bool enclosed = token.type == GMTokenTypeQuotedString || token.type == GMTokenTypeComment ||
                                  token.type == GMTokenTypeDelimitedString;
            if (enclosed && token.text.size() > 1) {
                tokens.push_back({token.offset, GMTokenTypeSymbol, token.text.left(1)});
                split(token.text.mid(1), token.offset + 1);
            } else if (token.type == GMTokenTypeWord) {
                for (const Token& sub : subTokensForWordToken(token, forward))
                    tokens.push_back(sub);
            } else if (token.type == GMTokenTypeNumber) {
                for (const Token& sub : subTokensForNumToken(token, forward))
                    tokens.push_back(sub);
            } else {
                tokens.push_back(token);
            }
        }
    };
    split(text, 0);
    for (GMTokenizerState* s : disabled)
        if (s)
            s->setDisabled(false);
    return tokens;
}

std::vector<LXTextView::Token> LXTextView::subTokensForWordToken(const Token& token, bool forward) {
    const QString& s = token.text;
    const qsizetype n = s.size();
    auto sep = [](QChar ch) { return ch == u'-' || ch == u'_'; };
    std::vector<qsizetype> cuts;
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const QChar a = s.at(i), b = s.at(i + 1), c = s.at(i + 2);
        qsizetype cut = -1;
        if (forward && cIsAlnum(a) && sep(b))
            cut = i + 1;
        else if (forward && sep(a) && sep(b))
            cut = i + 2;
        else if (!forward && sep(b) && cIsAlnum(c))
            cut = i + 2;
        else if (!forward && sep(b) && sep(c))
            cut = i + 1;
        else if (cIsUpper(b) && (cIsLower(a) || !cIsUpper(c)))
            cut = i + 1;
        if (cut > 0 && cut < n && (cuts.empty() || cuts.back() < cut))
            cuts.push_back(cut);
    }
    std::vector<Token> parts;
    qsizetype start = 0;
    for (qsizetype cut : cuts) {
        parts.push_back({token.offset + std::uint64_t(start), GMTokenTypeWord, s.mid(start, cut - start)});
        start = cut;
    }
    parts.push_back({token.offset + std::uint64_t(start), GMTokenTypeWord, s.mid(start)});
    return parts;
}

std::vector<LXTextView::Token> LXTextView::subTokensForNumToken(const Token& token, bool) {
    std::vector<Token> parts;
    std::uint64_t offset = token.offset;
    const QStringList pieces = token.text.split(u'.');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            parts.push_back({offset, GMTokenTypeSymbol, QStringLiteral(".")});
            ++offset;
        }
        if (!pieces.at(i).isEmpty()) {
            parts.push_back({offset, GMTokenTypeNumber, pieces.at(i)});
            offset += std::uint64_t(pieces.at(i).size());
        }
    }
    return parts;
}

platform::Range LXTextView::sentinelRangeForRange(platform::Range range) const {
    const platform::Range none{kNotFound, 0};
    const QString text = string();
    const std::uint64_t p = range.location;
    const std::uint64_t l = range.length == 0 ? 1 : range.length;
    if (p == kNotFound || p + l > std::uint64_t(text.size()))
        return none;
    const QChar ch = text.at(qsizetype(p));
    const QChar closer = closerOf(ch);
    const QChar opener = partnerOpenerOf(ch) == u'<' ? QChar() : partnerOpenerOf(ch);
    if (closer == QChar() && opener == QChar())
        return none;
    const bool forward = closer != QChar();
    const QString stretch = forward ? text.mid(qsizetype(p)) : LXReversedString(text.left(qsizetype(p + l)));
    GMTokenizer tokenizer(stretch);
    GMDelimitState* delimit = tokenizer.delimitState();
    delimit->addStartMarkerEndMarkerAllowedCharacterSet(QString(ch), QString(forward ? closer : opener),
                                                        std::nullopt);
    delimit->setAllowsNestedMarkers(true);
    tokenizer.setTokenizerStateFromTo(tokenizer.delimitStatePtr(), ch.unicode(), ch.unicode());
    GMTokenPtr first;
    try {
        first = tokenizer.nextToken();
    } catch (const std::exception& ex) {
        qWarning("%s", ex.what());
        return none;
    }
    if (!first || first->isEOF() || !first->isDelimitedString())
        return none;
    const QString& s = first->stringValue();
    const auto f = std::uint64_t(s.size());
    // A stretch that runs to the end without its partner has no match.
    if (f < 2 || s.back() != (forward ? closer : opener))
        return none;
    return forward ? platform::Range{p, f} : platform::Range{p + l - f, f};
}

void LXTextView::flashIfCrossedBrace(bool movedRight) {
    const platform::Range sel = selectedRange();
    if (sel.length != 0)
        return;
    const QString text = string();
    const std::int64_t index = movedRight ? std::int64_t(sel.location) - 1 : std::int64_t(sel.location);
    if (index < 0 || index >= text.size())
        return;
    if (!marker(&LXTextViewDelegate::braces)
             .split(u' ', Qt::SkipEmptyParts)
             .contains(QString(text.at(index))))
        return;
    const platform::Range match = sentinelRangeForRange({std::uint64_t(index), 1});
    if (match.isNotFound())
        return;
    const std::uint64_t other =
        match.location == std::uint64_t(index) ? match.location + match.length - 1 : match.location;
    showFindIndicatorForRange({other, 1});
    if (!m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
        m_triggerStack.last().incrementNextRangeLocationBy(-1);
}

// Moves -------------------------------------------------------------------------------------------

bool LXTextView::cursorMoved() {
    m_isSelectionFromTrigger = false;
    bool consumed = false;
    if (isListShown()) {
        // The move takes back the pop-up's inline suggestion instead of moving.
        closeList();
        QTextCursor c = textCursor();
        if (c.hasSelection()) {
            c.removeSelectedText();
            setTextCursor(c);
        }
        consumed = true;
    }
    killAutocompletionTimer();
    closeList();
    if (selectedRange().length == 0)
        clearAnchorLocation();
    updateTriggerAttrs();
    return consumed;
}

void LXTextView::cursorMovedForward() {
    m_isSelectionFromTrigger = false;
    if (isListShown()) {
        // The inline suggestion stays as typed text.
        closeList();
        if (m_viewController)
            m_viewController->refresh();
    }
    if (selectedRange().length == 0)
        clearAnchorLocation();
    updateTriggerAttrs();
}

void LXTextView::updateTriggerAttrs() {
    if (m_triggerStack.isEmpty())
        return;
    if (m_viewController)
        m_viewController->setDefaultAttributesInRange(selectedRange());
    viewport()->update();
}

void LXTextView::platformMove(QTextCursor::MoveOperation op, bool collapse) {
    QTextCursor c = textCursor();
    if (collapse && c.hasSelection() &&
        (op == QTextCursor::NextCharacter || op == QTextCursor::PreviousCharacter)) {
        c.setPosition(op == QTextCursor::NextCharacter ? c.selectionEnd() : c.selectionStart());
    } else {
        c.movePosition(op, collapse ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
    }
    setTextCursor(c);
}

void LXTextView::moveRight() {
    cursorMovedForward();
    platformMove(QTextCursor::NextCharacter);
    flashIfCrossedBrace(true);
}

void LXTextView::moveLeft() {
    if (cursorMoved())
        return;
    platformMove(QTextCursor::PreviousCharacter);
    flashIfCrossedBrace(false);
}

void LXTextView::moveUp() {
    m_isSelectionFromTrigger = false;
    clearTriggerStack();
    cursorMoved();
    platformMove(QTextCursor::Up);
}

void LXTextView::moveDown() {
    m_isSelectionFromTrigger = false;
    clearTriggerStack();
    cursorMoved();
    platformMove(QTextCursor::Down);
}

void LXTextView::moveWordRight() {
    cursorMovedForward();
    if (m_tokenizer)
        customMoveRight(true, false, false);
    else
        platformMove(QTextCursor::NextWord);
}

void LXTextView::moveWordLeft() {
    cursorMoved();
    if (m_tokenizer)
        customMoveRight(false, false, false);
    else
        platformMove(QTextCursor::PreviousWord);
}

void LXTextView::moveWordRightAndModifySelection() {
    if (cursorMoved())
        return;
    if (m_tokenizer)
        customMoveRight(true, false, true);
    else
        platformMove(QTextCursor::NextWord, false);
}

void LXTextView::moveWordLeftAndModifySelection() {
    cursorMoved();
    if (m_tokenizer)
        customMoveRight(false, false, true);
    else
        platformMove(QTextCursor::PreviousWord, false);
}

void LXTextView::moveToRightEndOfLine() {
    cursorMovedForward();
    if ((m_currentModifiers & Qt::MetaModifier) && m_tokenizer)
        customMoveRight(true, true, false);
    else
        platformMove(QTextCursor::EndOfBlock);
}

void LXTextView::moveToLeftEndOfLine() {
    cursorMoved();
    if ((m_currentModifiers & Qt::MetaModifier) && m_tokenizer)
        customMoveRight(false, true, false);
    else
        platformMove(QTextCursor::StartOfBlock);
}

void LXTextView::moveToRightEndOfLineAndModifySelection() {
    if (cursorMoved())
        return;
    if ((m_currentModifiers & Qt::MetaModifier) && m_tokenizer)
        customMoveRight(true, true, true);
    else
        customMoveToEndOfLineAndModifySelection(true);
}

void LXTextView::moveToLeftEndOfLineAndModifySelection() {
    cursorMoved();
    if ((m_currentModifiers & Qt::MetaModifier) && m_tokenizer)
        customMoveRight(false, true, true);
    else
        customMoveToEndOfLineAndModifySelection(false);
}

void LXTextView::moveRightAndModifySelection() {
    cursorMovedForward();
    customMoveSingleAndModifySelection(true);
}

void LXTextView::moveLeftAndModifySelection() {
    if (cursorMoved())
        return;
    customMoveSingleAndModifySelection(false);
}

void LXTextView::customMoveSingleAndModifySelection(bool right) {
    m_isSelectionFromTrigger = false;
    m_defHoverModifierActive = false;
    clearDefTokenRange();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, len = sel.length, e = loc + len;
    const auto L = std::uint64_t(string().size());
    if (e > L)
        return;
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = right ? loc : e;
    if (right) {
        if (loc < m_anchorLocation)
            setSelectedRange({loc + 1, len - 1});
        else if (e < L)
            setSelectedRange({loc, len + 1});
    } else {
        if (e > m_anchorLocation)
            setSelectedRange({loc, len - 1});
        else if (loc > 0)
            setSelectedRange({loc - 1, len + 1});
    }
}

void LXTextView::customMoveToEndOfLineAndModifySelection(bool right) {
    const QString text = string();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, e = loc + sel.length;
    const auto L = std::uint64_t(text.size());
    if (e > L)
        return;
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = right ? loc : e;
    auto contentEnd = [&](std::uint64_t i) {
        while (i < L && !isNewline(text.at(qsizetype(i))))
            ++i;
        return i;
    };
    auto lineStart = [&](std::uint64_t i) {
        while (i > 0 && !isNewline(text.at(qsizetype(i - 1))))
            --i;
        return i;
    };
    if (right) {
        if (m_anchorLocation <= loc) {
            setSelectedRange({loc, contentEnd(e) - loc});
        } else {
            // Against the moving end: the start moves right by the end's column.
            const std::uint64_t start = std::min(loc + (e - lineStart(e)), e);
            setSelectedRange({start, e - start});
        }
    } else {
        if (m_anchorLocation >= e) {
            const std::uint64_t start = lineStart(loc);
            setSelectedRange({start, e - start});
        } else {
            const std::uint64_t cut = std::min(contentEnd(loc) - loc, e - loc);
            setSelectedRange({loc, e - loc - cut});
        }
    }
}

void LXTextView::customMoveRight(bool right, bool moveSubword, bool modify) {
    m_isSelectionFromTrigger = false;
    m_defHoverModifierActive = false;
    clearDefTokenRange();
    const QString text = string();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, e = loc + sel.length;
    const auto L = std::uint64_t(text.size());
    if (loc == kNotFound || e > L)
        return;
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = right ? loc : e;
    const bool shrinking = modify && ((right && loc < m_anchorLocation) || (!right && m_anchorLocation < e));
    const bool rightEndMoves = right != shrinking;

    const std::vector<Token> tokens = tokensOfString(text, moveSubword, rightEndMoves);
    std::vector<int> at(L, -1);
    for (int i = 0; i < int(tokens.size()); ++i)
        for (std::uint64_t k = tokens[i].offset; k < tokens[i].end() && k < L; ++k)
            at[k] = i;
    auto tokenAt = [&](std::int64_t k) { return k >= 0 && std::uint64_t(k) < L ? at[std::size_t(k)] : -1; };
    auto isWs = [&](int i) { return tokens[std::size_t(i)].type == GMTokenTypeWhitespace; };
    const int t1 = tokenAt(std::int64_t(loc));
    const int t2 = sel.length == 0 ? t1 : tokenAt(std::int64_t(e) - 1);
    int prev = -1;
    for (std::int64_t k = std::int64_t(loc) - 1; k >= 0; --k)
        if (int i = tokenAt(k); i >= 0 && !isWs(i)) {
            prev = i;
            break;
        }
    int next = -1;
    for (std::uint64_t k = e; k < L; ++k)
        if (int i = tokenAt(std::int64_t(k)); i >= 0 && !isWs(i)) {
            next = i;
            break;
        }

    platform::Range result = sel;
    if (shrinking && t1 == t2 && t1 >= 0) {
        result = right ? platform::Range{e, 0} : platform::Range{loc, 0};
    } else if (!right && shrinking && t2 >= 0) {
        result = {loc, tokens[std::size_t(t2)].offset - loc};
    } else if (!right && !shrinking && prev >= 0) {
        const std::uint64_t s = tokens[std::size_t(prev)].offset;
        result = modify ? platform::Range{s, e - s} : platform::Range{s, 0};
    } else if (right && shrinking && t1 >= 0) {
        const std::uint64_t s = tokens[std::size_t(t1)].end();
        result = {s, e - s};
    } else if (right && !shrinking && next >= 0) {
        const std::uint64_t s = tokens[std::size_t(next)].end();
        result = modify ? platform::Range{loc, s - loc} : platform::Range{s, 0};
    }
    setSelectedRange(result);
    scrollRangeToVisible(result);
}

// Line geometry -----------------------------------------------------------------------------------

std::uint64_t LXTextView::lineNumberForGlyphAtIndex(std::uint64_t index) const {
    return LXLineNumberAtIndex(string(), index);
}

std::uint64_t LXTextView::numberOfLinesInString(const QString& text) {
    return countNewlines(text) + 1;
}

std::uint64_t LXTextView::numberOfLinesInSelection() const {
    return numberOfLinesInString(textCursor().selectedText());
}

platform::Range LXTextView::rangeOfLine(std::uint64_t line) const {
    return LXRangeOfLineNumber(string(), line);
}

platform::Range LXTextView::rangeOfNonWhitespaceInLine(std::uint64_t line) const {
    const platform::Range r = rangeOfLine(line);
    const QString s = string().mid(qsizetype(r.location), qsizetype(r.length));
    qsizetype a = 0, b = s.size();
    while (b > 0 && isWhitespaceOrNewline(s.at(b - 1)))
        --b;
    if (b == 0)
        return trimNewlines(s).isEmpty() ? platform::Range{r.location, 0} : platform::Range{kNotFound, 0};
    while (a < b && isWhitespaceOrNewline(s.at(a)))
        ++a;
    return {r.location + std::uint64_t(a), std::uint64_t(b - a)};
}

QString LXTextView::getLineRangeInRange(platform::Range* lineRange, platform::Range range) const {
    const QString text = string();
    if (text.isEmpty() || range.location > std::uint64_t(text.size())) {
        if (lineRange)
            *lineRange = {kNotFound, 0};
        return {};
    }
    platform::Range r = fullLinesRange(range);
    QString s = text.mid(qsizetype(r.location), qsizetype(r.length));
    while (!s.isEmpty() && isNewline(s.back())) {
        s.chop(1);
        --r.length;
    }
    if (lineRange)
        *lineRange = r;
    return s;
}

QString LXTextView::getTokenRangeInRange(platform::Range* tokenRange, platform::Range range) const {
    platform::Range line;
    const QString lineText = getLineRangeInRange(&line, range);
    if (tokenRange)
        *tokenRange = {kNotFound, 0};
    if (line.isNotFound())
        return {};
    const std::uint64_t rel = range.location - line.location;
    const std::uint64_t relEnd = rel + range.length;
    if (m_tokenizer) {
        for (const Token& t : tokensOfString(lineText)) {
            if (t.offset < rel && t.end() >= relEnd) {
                if (t.type != GMTokenTypeWord)
                    return {};
                if (tokenRange)
                    *tokenRange = {line.location + t.offset, std::uint64_t(t.text.size())};
                return t.text;
            }
        }
        return {};
    }
    const QString before = lineText.left(qsizetype(rel));
    qsizetype start = before.size();
    while (start > 0 && !before.at(start - 1).isSpace())
        --start;
    if (tokenRange)
        *tokenRange = {line.location + std::uint64_t(start), std::uint64_t(before.size() - start)};
    return before.mid(start);
}

platform::Range LXTextView::visibleRange() const {
    // Whole lines, walked by their geometry: asked while the text is being changed (an undo, a
    // block command), a hit test would still read the lines laid out before the change.
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        block = document()->firstBlock();
    const int first = block.position();
    const qreal bottom = viewport()->rect().bottom();
    const QPointF offset = contentOffset();
    QTextBlock last = block;
    for (; block.isValid(); block = block.next()) {
        if (block != last && blockBoundingGeometry(block).translated(offset).top() > bottom)
            break;
        last = block;
    }
    const int end = std::min(last.position() + last.length() - 1, document()->characterCount() - 1);
    return {std::uint64_t(first), std::uint64_t(std::max(0, end - first))};
}

platform::Range LXTextView::paddedVisibleRange() const {
    const platform::Range visible = visibleRange();
    const auto L = std::uint64_t(string().size());
    const std::uint64_t start = visible.location > visible.length ? visible.location - visible.length : 0;
    const std::uint64_t end = std::min(start + 3 * visible.length, L);
    return {start, end - start};
}

QRectF LXTextView::rectForLine(std::uint64_t line) const {
    if (string().isEmpty() || line == 0 || line > std::uint64_t(document()->blockCount()))
        return {};
    const QTextBlock block = document()->findBlockByNumber(int(line - 1));
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0)
        return {};
    return lineRectOfBlock(block);
}

QRectF LXTextView::lineRectOfBlock(const QTextBlock& block) const {
    // The block's own lines: the last block's bounding rectangle also holds the margin below
    // the text.
    QRectF rect = blockBoundingGeometry(block);
    if (block.layout() && block.layout()->lineCount() > 0)
        rect.setHeight(block.layout()->boundingRect().height());
    return rect;
}

std::uint64_t LXTextView::getRectsOfVisibleLines(QList<QRectF>* rects,
                                                 std::uint64_t* startingLineNumber) const {
    rects->clear();
    if (string().isEmpty()) {
        rects->append(QRectF(0, document()->documentMargin(), 100, fontMetrics().height()));
        *startingLineNumber = 1;
        return 1;
    }
    QTextBlock block = firstVisibleBlock();
    *startingLineNumber = std::uint64_t(block.blockNumber() + 1);
    const QPointF offset = contentOffset();
    const int bottom = viewport()->rect().bottom();
    for (; block.isValid(); block = block.next()) {
        const QRectF r = lineRectOfBlock(block).translated(offset);
        if (r.top() > bottom)
            break;
        rects->append(r);
    }
    // Every line from the first visible one to the end, the empty line after a final line feed
    // not counted, and one more.
    const std::uint64_t lines = std::uint64_t(document()->blockCount()) - (*startingLineNumber - 1) -
                                (string().endsWith(u'\n') ? 1 : 0);
    return *startingLineNumber + lines + 1;
}

bool LXTextView::clearExtraCapsuleRendering() {
    const bool had = !m_extraCapsuleRanges.isEmpty() || !m_focusCapsuleRanges.isEmpty();
    int refreshType = 1;
    if (had) {
        std::uint64_t first = kNotFound, last = 0;
        for (const platform::Range& r : m_extraCapsuleRanges) {
            first = std::min(first, r.location);
            last = std::max(last, r.location + r.length);
        }
        const platform::Range visible = visibleRange();
        const bool inside =
            first == kNotFound || (first >= visible.location && last <= visible.location + visible.length);
        refreshType = inside ? 2 : 1;
        m_extraCapsuleRanges.clear();
        m_focusCapsuleRanges.clear();
        viewport()->update();
    }
    // With nothing cleared, a refresh already asked for (the whole text after new text) stays.
    if (had && m_viewController)
        m_viewController->setRefreshType(refreshType);
    return had;
}

void LXTextView::clearTriggerRendering() {
    clearExtraCapsuleRendering();
    updatePlaceholderSelectionLook();
    if (m_viewController) {
        m_viewController->setSuppressHighlighting(false);
        m_viewController->refresh();
    }
}

qreal LXTextView::currentTriggerCapsuleRadius() const {
    return std::floor(font().pointSizeF() * 0.5) - 2;
}

QList<QRectF> LXTextView::rectsForRange(platform::Range range) const {
    QList<QRectF> rects;
    const auto L = std::uint64_t(string().size());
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
        const int to = std::min(block.length() - 1, int(range.location + range.length) - block.position());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int a = std::max(from, line.textStart());
            const int b = std::min(to, line.textStart() + line.textLength());
            if (a >= b)
                continue;
            const qreal x1 = line.cursorToX(a), x2 = line.cursorToX(b);
            rects.append(QRectF(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(),
                                std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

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
    if (!m_triggerStack.isEmpty()) {
        // Pending placeholders and the selected one, as capsules behind their text.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal r = currentTriggerCapsuleRadius();
        const platform::Range sel = selectedRange();
        if (m_isSelectionFromTrigger && sel.length > 0) {
            painter.setBrush(m_placeholderSelectionLook ? m_selectionHighlight : palette().color(QPalette::Highlight));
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
    if (m_highlightedLineNumber != 0 && m_highlightedLineNumber != kNotFound) {
        const QRectF line = rectForLine(m_highlightedLineNumber);
        if (!line.size().isEmpty()) {
            const QRectF r = line.translated(contentOffset());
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
}
