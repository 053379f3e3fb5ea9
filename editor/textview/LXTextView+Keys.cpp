// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The text view's keys and clicks: which keys it leaves to the window and the menus, the key
// bindings, and the presses that end a snippet, a completion or a definition link.
#include "editor/textview/LXTextView.h"

#include "platform/KeyMapping.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>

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

// A key that types a line feed: the Linefeed key, and Ctrl+J where the keyboard makes it one.
bool isLineFeedKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
    return event->text() == u"\n" && !(mods & (Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

bool LXTextView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && isLineFeedKey(static_cast<QKeyEvent*>(event))) {
        // Taken as Return, by every text view built on this one (the console's runs its input).
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent asReturn(QEvent::KeyPress, Qt::Key_Return, key->modifiers() & ~Qt::ControlModifier,
                           QStringLiteral("\r"), key->isAutoRepeat(), ushort(key->count()));
        keyPressEvent(&asReturn);
        event->setAccepted(asReturn.isAccepted());
        return true;
    }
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
            end ? moveToRightEndOfLineAndModifySelection() : moveToBeginningOfLineText(true);
        } else {
            end ? moveToRightEndOfLine() : moveToBeginningOfLineText();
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
