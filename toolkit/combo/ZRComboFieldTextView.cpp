// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/combo/ZRComboFieldTextView.h"

#include "toolkit/combo/ZRComboField.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// The plain caret moves; moves that extend the selection are not among them.
bool isCaretMove(QKeyEvent* event) {
    // Compared through QKeyEvent::matches, which follows the platform's own key bindings, so the
    // same move is recognised whichever keys the platform gives it.
    static const QKeySequence::StandardKey moves[] = {
        QKeySequence::MoveToNextChar,        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,     QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,    QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::MoveToNextPage,        QKeySequence::MoveToPreviousPage,
    };
    for (QKeySequence::StandardKey move : moves) {
        if (event->matches(move))
            return true;
    }
    return false;
}

// Tells whether the key yields printable characters. Shift and Alt are let through because they
// also produce characters, as in "A"; Backspace, Return and Tab carry control characters and fail
// the isPrint test.
bool isTypedText(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    for (QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

} // namespace

ZRComboFieldTextView::ZRComboFieldTextView(QWidget* parent) : QLineEdit(parent) {}

ZRComboFieldTextView::~ZRComboFieldTextView() {
    m_comboField = nullptr;
}

// The field is told after the insertion, so it finds the text already in place.
void ZRComboFieldTextView::insertText(const QString& text) {
    insert(text);
    if (m_comboField)
        m_comboField->textWasInserted(text);
}

void ZRComboFieldTextView::completionsForPartialWordRange() {
    if (m_comboField)
        m_comboField->escape();
}

void ZRComboFieldTextView::keyPressEvent(QKeyEvent* event) {
    ZRComboField* field = m_comboField.data();
    if (!field) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Keypad is masked out because some platforms set it on ordinary arrow keys. Shift+Up still
    // has a modifier left, so it falls through to the line edit.
    if (event->key() == Qt::Key_Up && !(event->modifiers() & ~Qt::KeypadModifier)) {
        field->moveUp();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && !(event->modifiers() & ~Qt::KeypadModifier)) {
        field->moveDown();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        completionsForPartialWordRange();
        event->accept();
        return;
    }
    if (isCaretMove(event)) {
        field->removeListWindow();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Both values are taken before the base class handles the key, since it changes the text. A
    // key that leaves the text as it was, for instance when the maximum length is reached, then
    // starts no completion.
    const bool typed = isTypedText(event);
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    // The pointer is tested again rather than using `field`: the base call emits signals, and a
    // slot may have destroyed the field, which clears the QPointer but not the local copy.
    if (typed && text() != before && m_comboField)
        m_comboField->textWasInserted(event->text());
}
