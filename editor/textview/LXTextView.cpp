// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The text view as a whole: its set-up, selection, the undoable replacement the commands share,
// the key bindings, Tab and the three kinds of line break. Typing and line blocks, moves and
// selection, geometry and placeholders live in the LXTextView+*.cpp files beside this one.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/support/LXLineEnds.h"
#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXLongLineGeometry.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "parsing/tokenizer/GMToken.h"
#include "platform/KeyMapping.h"
#include "platform/MainQueue.h"
#include "platform/SettingsStore.h"
#include "platform/UndoManager.h"

#include <QCursor>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

using namespace LXTextViewCharacters;

namespace {
// Above this many lines a change of width lays no line out again.
constexpr int kRelayoutLineLimit = 20000;

// A header split over lines is looked for this many lines (and characters) above the caret.
constexpr int kStatementLineReach = 50;
constexpr std::uint64_t kStatementReach = 16384;

// Whether the statement before the caret (its comment taken off) ends a Python block (a pass,
// continue or break statement at its end, or a return or raise statement), so that Return steps
// the next line out. Whole words only: `compass` is a name.
bool endsPythonBlock(const QString& p) {
    const auto endsWithWord = [&p](QStringView word) {
        return p.endsWith(word) &&
               (p.size() == word.size() || !isIdentifierCharacter(p.at(p.size() - word.size() - 1)));
    };
    if (endsWithWord(u"pass") || endsWithWord(u"continue") || endsWithWord(u"break"))
        return true;
    const QString statement = p.trimmed();
    const auto beginsWithWord = [&statement](QStringView word) {
        return statement.startsWith(word) &&
               (statement.size() == word.size() || !isIdentifierCharacter(statement.at(word.size())));
    };
    return beginsWithWord(u"return") || beginsWithWord(u"raise");
}
} // namespace

LXTextView::LXTextView(QWidget* parent) : QPlainTextEdit(parent) {
    // A document of its own, laid out so that a very long line is not shaped anew at every
    // question about it.
    auto* text = new QTextDocument(this);
    text->setDocumentLayout(new LXLongLineDocumentLayout(text));
    setDocument(text);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // Connected before anyone else hears of an edit, so the styles beside the text and the
    // trigger stack are in step by the time the others react.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { documentDidEdit(position, removed, added); });
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { undoCommandAdded(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { updatePlaceholderSelectionLook(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { updatePlaceholderSelectionLook(); });
    // The plain text edit repaints a caret or selection in a long line at the wrong place: the
    // view repaints them itself.
    const auto repaintLongLineCaret = [this] {
        const bool inLongLine = isInLongLine(textCursor());
        if (inLongLine || std::exchange(m_caretWasInLongLine, false))
            viewport()->update();
        m_caretWasInLongLine = inLongLine;
        updateLongLineCaretBlink();
    };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, repaintLongLineCaret);
    connect(this, &QPlainTextEdit::selectionChanged, this, repaintLongLineCaret);
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            m_textControl = child;
            child->installEventFilter(this);
        }
    }
    connect(&m_longLineCaretBlink, &QTimer::timeout, this, [this] {
        m_longLineCaretOn = !m_longLineCaretOn;
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    });
}

LXTextView::~LXTextView() {
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
}

void LXTextView::documentDidEdit(int position, int removed, int added) {
    const int blocksBefore = m_blockCount;
    m_blockCount = document()->blockCount();
    textStorageDidEdit(position, removed, added);
    // Undo and redo put back the breakpoints they moved themselves.
    const bool undoOrRedo =
        m_changeIsUndoOrRedo || (m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing()));
    if (!m_viewController || undoOrRedo || (removed == 0 && added == 0))
        return;
    if (const std::optional<LXLineChange> change = lineChangeForEdit(position, added, blocksBefore);
        change && !change->isIdentity())
        m_viewController->textViewDidChangeLines(*change);
}

std::optional<LXLineChange> LXTextView::lineChangeForEdit(int position, int added, int blocksBefore) const {
    // Worked out from the text as it is now: the inserted text spans new lines F .. F + m, and
    // the block count says how many line ends the removed text held.
    QTextDocument* doc = document();
    const int length = doc->characterCount() - 1;
    const int from = std::clamp(position, 0, length);
    const int to = std::clamp(position + added, from, length);
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(to);
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    const int addedLineEnds = last.blockNumber() - first.blockNumber();
    const int removedLineEnds = addedLineEnds - (m_blockCount - blocksBefore);
    if (removedLineEnds < 0)
        return std::nullopt; // not an edit of this text's lines (a whole new text)
    LXLineChange change;
    change.firstLine = quint64(first.blockNumber()) + 1;
    change.removedLineEnds = quint64(removedLineEnds);
    change.addedLineEnds = quint64(addedLineEnds);
    change.headKept = from > first.position();
    change.tailKept = to < last.position() + last.length() - 1;
    return change;
}

platform::Range LXTextView::selectedRange() const {
    const QTextCursor c = textCursor();
    return {std::uint64_t(c.selectionStart()), std::uint64_t(c.selectionEnd() - c.selectionStart())};
}

void LXTextView::setSelectedRange(platform::Range range) {
    const auto length = std::uint64_t(document()->characterCount() - 1);
    const std::uint64_t start = std::min(range.location, length);
    const std::uint64_t end = std::min(start + range.length, length);
    const LongLineScrollGuard settle(*this);
    QTextCursor c = textCursor();
    if (isInLongLine(c) && c.anchor() == int(start) && c.position() == int(end)) {
        // Already so: placing the caret again in a long line would have the text system
        // analyse the whole line; it is only scrolled to.
        ensureCursorVisible();
        return;
    }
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

QString LXTextView::marker(QString LXGrammarMarkers::*marker) const {
    return m_viewController ? m_viewController->grammarMarkers().*marker : QString();
}

QChar LXTextView::characterAtIndex(std::uint64_t index) const {
    if (index >= textLength())
        return {};
    const QChar c = document()->characterAt(int(index));
    return c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
}

std::uint64_t LXTextView::lineStartOfIndex(std::uint64_t index) const {
    // The line's start within its block: a line separator inside the block also ends a line.
    const QTextBlock block = document()->findBlock(int(std::min(index, textLength())));
    const auto blockStart = std::uint64_t(block.position());
    const auto at = qsizetype(std::min<std::uint64_t>(index - blockStart, std::uint64_t(block.length() - 1)));
    // A long line's text is read where its geometry keeps it, not copied at every key.
    if (const LXLongLineDocumentLayout* layout = longLineLayout();
        layout && LXLongLineDocumentLayout::isLongLine(block))
        return blockStart + std::uint64_t(layout->geometry(block).startAfterLast(int(at), isNewline));
    const QString text = block.text();
    qsizetype i = at;
    while (i > 0 && !isNewline(text.at(i - 1)))
        --i;
    return blockStart + std::uint64_t(i);
}

QString LXTextView::textInRange(platform::Range range) const {
    const std::uint64_t length = textLength();
    const std::uint64_t from = std::min(range.location, length);
    const std::uint64_t to = std::min(from + std::min(range.length, length - from), length);
    QString out;
    if (to <= from)
        return out;
    out.reserve(qsizetype(to - from));
    for (QTextBlock block = document()->findBlock(int(from)); block.isValid(); block = block.next()) {
        const auto start = std::uint64_t(block.position());
        if (start >= to)
            break;
        const auto size = std::uint64_t(block.length() - 1); // without the line end
        const std::uint64_t a = std::max(from, start) - start;
        const std::uint64_t b = std::min(to, start + size) - start;
        if (b > a && LXLongLineDocumentLayout::isLongLine(block)) {
            // Only the part asked for is read out of a long line.
            out += cursorSpanning(int(start + a), int(start + b)).selectedText();
        } else if (b > a) {
            out += QStringView(block.text()).mid(qsizetype(a), qsizetype(b - a));
        }
        if (start + size < to && start + size >= from)
            out += u'\n'; // the block's end lies inside the range
    }
    return out;
}

void LXTextView::insertTyped(const QString& text) {
    QTextCursor c = textCursor();
    if (isInLongLine(c)) {
        // The text system would analyse the whole line to place the caret: in an edit block
        // it does not, and the view's caret, at the insertion point, moves on with the text.
        c.beginEditBlock();
        c.insertText(text);
        c.endEditBlock();
        return;
    }
    c.insertText(text);
    setTextCursor(c);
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
    // Lines are the text's blocks: found in place, without a copy of the text.
    const std::uint64_t L = textLength();
    const std::uint64_t loc = std::min(range.location, L);
    const std::uint64_t e = std::min(loc + range.length, L);
    const std::uint64_t last = std::max(range.length > 0 ? e - 1 : e, loc);
    const QTextBlock first = document()->findBlock(int(loc));
    const QTextBlock lastBlock = document()->findBlock(int(last));
    const auto start = std::uint64_t(first.position());
    // The last block's end, its line end included when it has one.
    const std::uint64_t end = std::min(std::uint64_t(lastBlock.position() + lastBlock.length()), L);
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

namespace {

// Keys the window acts on (switching tabs): the text view lets them pass.
bool isWindowKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::ControlModifier)
        return false;
    const int key = event->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

bool isRedoKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return event->matches(QKeySequence::Redo) || (event->key() == Qt::Key_Y && mods == Qt::ControlModifier) ||
           (event->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

} // namespace

bool LXTextView::event(QEvent* event) {
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        isInLongLine(textCursor())) {
        const bool handled = QPlainTextEdit::event(event);
        updateLongLineCaretBlink();
        viewport()->update();
        return handled;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The editor's own keys win over the menus' shortcuts for the same keys, and do what the
        // menu items do; the window's tab keys go on to the window.
        if (isWindowKey(key)) {
            key->ignore();
            return true;
        }
        if (key->matches(QKeySequence::Undo) || isRedoKey(key) ||
            (key->key() == Qt::Key_Backspace && (key->modifiers() & Qt::ControlModifier))) {
            key->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void LXTextView::resizeEvent(QResizeEvent* event) {
    // Lines are never wrapped, so a new width changes no line: the plain text edit would still
    // lay every line of the text out again (seconds in a file of a million lines, or in one
    // line of megabytes). It is told
    // of the new height alone, which sets its scroll bars.
    if (lineWrapMode() == NoWrap && event->oldSize().width() != event->size().width() &&
        (document()->blockCount() > kRelayoutLineLimit || hasLongLine())) {
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
        return;
    }
    QPlainTextEdit::resizeEvent(event);
}

bool LXTextView::hasLongLine() const {
    const auto* layout = qobject_cast<const LXLongLineDocumentLayout*>(document()->documentLayout());
    return layout && layout->hasLongLine();
}

void LXTextView::setWholeText(const QString& text) {
    // The lines' width is set while the text is empty, where it costs nothing: a large text
    // keeps it through changes of the view's width (see resizeEvent).
    if (lineWrapMode() == NoWrap) {
        document()->clear();
        QResizeEvent widthSet(size(), QSize(-1, -1)); // the plain text edit lays out for a new width
        QPlainTextEdit::resizeEvent(&widthSet);
    }
    // Whether a line of the text is long (line feeds, carriage returns and paragraph
    // separators all end a line of the text).
    bool hasLong = false;
    for (qsizetype start = 0; start < text.size() && !hasLong;) {
        qsizetype end = start;
        while (end < text.size() && !LXIsLineEnd(text.at(end)))
            ++end;
        hasLong = end - start >= LXLongLineDocumentLayout::kLongLineLength;
        start = end + 1;
    }
    if (!hasLong) {
        setPlainText(text);
        return;
    }
    // A text that may hold a long line is put behind the caret's place, not over it: the plain
    // text edit would place its caret in the new text and have the text system analyse the
    // whole of a long line to do so (a good part of a second for ten megabytes).
    setPlainText(QStringLiteral(" ")); // the caret at the start, no undo step, unmodified
    QTextCursor c(document());
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    c.beginEditBlock();
    c.setPosition(1);
    c.insertText(text);
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
}

void LXTextView::keyPressEvent(QKeyEvent* event) {
    const LongLineScrollGuard settle(*this);
    m_currentModifiers = event->modifiers();
    if (m_enableDefinitionLinking &&
        (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta)) {
        checkFlagsAndHandleDefHover(event->modifiers(), viewport()->mapFromGlobal(QCursor::pos()));
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (isWindowKey(event)) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool meta = mods & Qt::MetaModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();

    if (ctrl) {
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
    if (isRedoKey(event)) {
        redo();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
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
    case Qt::Key_Backtab:
        if (!ctrl && !alt) {
            decreaseIndentOnSelectedLines();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (alt)
            insertNewlineIgnoringFieldEditor();
        else
            insertNewline();
        return;
    case Qt::Key_Backspace:
        if (ctrl) {
            deleteWordBackward();
            return;
        }
        if (!alt) {
            deleteBackward();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (ctrl) {
            deleteWordForward();
            return;
        }
        if (!alt && !shift && isInLongLine(textCursor())) {
            // The character after the caret, found without analysing the whole line.
            // In an edit block the cursor does not ask for its x, which would analyse the line.
            QTextCursor cursor = textCursor();
            const bool hadSelection = cursor.hasSelection();
            cursor.beginEditBlock();
            if (!hadSelection)
                cursor.setPosition(longLineStep(cursor.position(), true), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.endEditBlock();
            placeCaretAfterEdit(cursor, hadSelection);
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const bool right = key == Qt::Key_Right;
        if (ctrl) {
            if (shift)
                right ? moveWordRightAndModifySelection() : moveWordLeftAndModifySelection();
            else
                right ? moveWordRight() : moveWordLeft();
        } else if (alt || meta) {
            // Sub-word moves: inside identifiers and numbers.
            if (shift)
                right ? moveSubwordRightAndModifySelection() : moveSubwordLeftAndModifySelection();
            else
                right ? moveSubwordRight() : moveSubwordLeft();
        } else if (shift) {
            right ? moveRightAndModifySelection() : moveLeftAndModifySelection();
        } else {
            right ? moveRight() : moveLeft();
        }
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool end = key == Qt::Key_End;
        if (ctrl) {
            end ? moveToEndOfDocument(shift) : moveToBeginningOfDocument(shift);
        } else if (shift) {
            end ? moveToRightEndOfLineAndModifySelection() : moveToLeftEndOfLineAndModifySelection();
        } else {
            end ? moveToRightEndOfLine() : moveToLeftEndOfLine();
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
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Paragraph and page moves end every snippet.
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
    if (!text.isEmpty() && !ctrl && !meta && QChar::isPrint(text.toUcs4().value(0))) {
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
    const LongLineScrollGuard settle(*this);
    m_sinceLastPress.start();
    // The plain text edit puts a click in a long line at the line's start (and may scroll
    // there): the place under the pointer is found first.
    const QTextCursor hit = cursorForPosition(event->position().toPoint());
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        if (isInLongLine(hit)) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(hit.position(), (event->modifiers() & Qt::ShiftModifier)
                                                   ? QTextCursor::KeepAnchor
                                                   : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
        }
    }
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

// Tab and line breaks ---------------------------------------------------------------------------

void LXTextView::insertTab() {
    if (acceptCompletion() || fireCurrentTrigger())
        return;
    // Tab on a selection of several lines indents them, as Shift+Tab outdents.
    if (countNewlines(textCursor().selectedText()) > 0) {
        increseIndentOnSelectedLines();
        return;
    }
    if (platform::SettingsStore::instance().integerValue(QStringLiteral("LXConvertTabsToSpaces")) != 0)
        insertTyped(QString(qsizetype(tabWidth()), u' '));
    else
        insertTyped(QStringLiteral("\t"));
}

QString LXTextView::whitespacePrefixOnLineAtRange(platform::Range range) const {
    if (range.length == 0)
        return {};
    const QString lineText =
        LXTrimmingLineEnds(textInRange({std::uint64_t(range.location), std::uint64_t(range.length)}));
    qsizetype n = 0;
    while (n < lineText.size() && cIsSpace(lineText.at(n)))
        ++n;
    return n == 0 ? QString() : lineText.left(n);
}

std::pair<QStringList, QStringList> LXTextView::bracePairs() const {
    const QStringList parts = marker(&LXGrammarMarkers::braces)
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList openers, closers;
    if (parts.size() % 2 != 0)
        return {};
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        openers << parts.at(i);
        closers << parts.at(i + 1);
    }
    return {openers, closers};
}

platform::Range LXTextView::rangeOfUnterminatedOpenBraceInString(const QString& text) const {
    const platform::Range none{kNotFound, 0};
    if (text.isEmpty())
        return none;
    const auto [openers, closers] = bracePairs();
    if (openers.isEmpty())
        return none;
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
        // A string still open at the end of the text. A prefixed string (f"…", rb'…') is read
        // as a delimited string; its opening quote is the one after the prefix. A triple-quoted
        // string is a token only when it is closed.
        const Token& last = tokens.back();
        if (last.type == GMTokenTypeQuotedString || last.type == GMTokenTypeDelimitedString) {
            qsizetype quoteAt = 0;
            while (quoteAt < last.text.size() && quoteAt < 2 && last.text.at(quoteAt).isLetter())
                ++quoteAt;
            const QStringView body = QStringView(last.text).mid(quoteAt);
            const bool triple = body.size() >= 3 && body.at(1) == body.front() && body.at(2) == body.front();
            if (!body.isEmpty() && isQuote(body.front()) && !triple && body.size() > 1 &&
                body.front() != body.back())
                return {last.offset + std::uint64_t(quoteAt), 1};
        }
    }
    return none;
}

std::uint64_t LXTextView::statementStartOfLine(std::uint64_t lineStart, std::uint64_t loc) const {
    // Named copies rather than a structured binding: the lambda below captures them.
    const auto pairs = bracePairs();
    const QStringList& openers = pairs.first;
    const QStringList& closers = pairs.second;
    // How many closers of the text close a bracket opened before it.
    const auto unmatchedClosers = [&](std::uint64_t from) {
        int depth = 0;
        int unmatched = 0;
        for (const Token& token : tokensOfString(textInRange({from, loc - from}))) {
            if (openers.contains(token.text))
                ++depth;
            else if (closers.contains(token.text))
                depth > 0 ? --depth : ++unmatched;
        }
        return unmatched;
    };
    std::uint64_t start = lineStart;
    for (int lines = 0; lines <= kStatementLineReach && loc - start <= kStatementReach; ++lines) {
        if (unmatchedClosers(start) == 0)
            return start;
        if (start == 0)
            break;
        start = lineStartOfIndex(start - 1);
    }
    return lineStart;
}

QString LXTextView::textWithoutTrailingComment(const QString& text) const {
    if (!m_tokenizer)
        return LXStringByTrimmingTrailingCharactersInSet(text, isWhitespaceOrNewline);
    const std::vector<Token> tokens = tokensOfString(text);
    auto last = tokens.rbegin();
    while (last != tokens.rend() && (last->type == GMTokenTypeWhitespace || last->type == GMTokenTypeComment))
        ++last;
    return last == tokens.rend() ? QString() : text.left(qsizetype(last->end()));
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
    // Only the caret's line is read: a key never copies the whole text.
    const std::uint64_t L = textLength();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location;
    const bool skipIndent = L == 0 || sel.length != 0 || (loc > 0 && isNewline(characterAtIndex(loc - 1)));

    QString indentation;
    bool dedent = false;
    bool blockStart = false;
    bool blockEnd = false;
    if (!skipIndent) {
        const std::uint64_t lineStart = lineStartOfIndex(loc);
        const QString P = textInRange({lineStart, loc - lineStart});
        const platform::Range open = rangeOfUnterminatedOpenBraceInString(P);
        // The statement the line ends: from the line that opened the brackets this line closes
        // (a header split over lines), up to the caret, without a comment at its end.
        const std::uint64_t statementStart =
            open.isNotFound() ? statementStartOfLine(lineStart, loc) : lineStart;
        const QString statement =
            statementStart == lineStart ? P : textInRange({statementStart, loc - statementStart});
        const QString code = textWithoutTrailingComment(statement);
        dedent = m_viewController && m_viewController->grammarName() == u"py" && endsPythonBlock(code);
        if (!open.isNotFound()) {
            indentation = QString(qsizetype(open.location + 1), u' ');
        } else {
            const platform::Range line = fullLinesRange({statementStart, 0});
            indentation = whitespacePrefixOnLineAtRange(line);
            const QString bs = marker(&LXGrammarMarkers::blockStart);
            const QString comment = marker(&LXGrammarMarkers::singleLineComment);
            if (!bs.isEmpty() && std::uint64_t(bs.size()) < L && loc >= std::uint64_t(bs.size())) {
                if (m_tokenizer)
                    blockStart = code.endsWith(bs); // `if x:  # note` opens a block; `# note:` does not
                else
                    blockStart =
                        textInRange({loc - std::uint64_t(bs.size()), std::uint64_t(bs.size())}) == bs &&
                        (comment.isEmpty() || !P.contains(comment));
            }
            const QString be = marker(&LXGrammarMarkers::blockEnd);
            blockEnd = !be.isEmpty() && loc > 0 && textInRange({loc, std::uint64_t(be.size())}) == be;
        }
    }

    QTextCursor block(document());
    block.beginEditBlock();
    insertTyped(QStringLiteral("\n"));
    if (blockStart)
        insertTab();
    if (!indentation.isEmpty()) {
        // One step out: a tab when the line is indented with tabs, else tabWidth spaces.
        if (dedent && indentation.endsWith(u'\t'))
            indentation.chop(1);
        else if (dedent && std::uint64_t(indentation.size()) >= tabWidth())
            indentation.remove(0, qsizetype(tabWidth()));
        if (!indentation.isEmpty())
            insertTyped(indentation);
    }
    if (blockEnd) {
        // The closing marker goes on a line of its own, the caret on the empty line between.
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
        LXTrimmingLineEnds(textInRange({std::uint64_t(lines.location), std::uint64_t(lines.length)})),
        isWhitespaceOrNewline);
    const auto n = std::uint64_t(lineText.size());
    QTextCursor c = textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::EndOfBlock);
    setTextCursor(c);
    const QString terminator = marker(&LXGrammarMarkers::statementTerminator);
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

void LXTextView::setUndoManager(platform::UndoManager* manager) {
    if (m_undoManager == manager)
        return;
    QObject::disconnect(m_undoJoin);
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    m_undoManager = manager;
    if (manager)
        m_undoJoin = manager->joinTextDocument(this, document());
}

void LXTextView::removeAllUndoActions() {
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    document()->clearUndoRedoStacks();
}

bool LXTextView::canUndo() const {
    return m_undoManager ? m_undoManager->canUndo() : document()->isUndoAvailable();
}

bool LXTextView::canRedo() const {
    return m_undoManager ? m_undoManager->canRedo() : document()->isRedoAvailable();
}

void LXTextView::undo() {
    const LongLineScrollGuard settle(*this);
    if (m_undoManager)
        m_undoManager->undo(); // the text's steps are entries of the manager
    else
        document()->undo();
    afterUndoOrRedo();
}

void LXTextView::redo() {
    const LongLineScrollGuard settle(*this);
    if (m_undoManager)
        m_undoManager->redo();
    else
        document()->redo();
    afterUndoOrRedo();
}

void LXTextView::afterUndoOrRedo() {
    if (!m_viewController)
        return;
    m_viewController->setRefreshScope(LXRefreshScope::Visible);
    m_viewController->refresh();
}

QString LXTextView::rawString() const {
    QString text = document()->toRawText();
    // The document separates its blocks with paragraph separators, and may end with one.
    if (text.endsWith(QChar::ParagraphSeparator) && text.size() == document()->characterCount())
        text.chop(1);
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}
