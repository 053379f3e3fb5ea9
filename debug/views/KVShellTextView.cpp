// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVShellTextView.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

// Guards a transcript in which typing is allowed only where mayEdit() says so. A key press passes
// the completion list, the interrupt and end-of-input handlers, a step that moves the selection
// into the input, and the command handler, before the base editor sees it. Pasting goes through
// the same move and then the paste handler. The view also tracks automatically inserted closers
// until the caret passes them, and copies rows split over several blocks as one line.
KVShellTextView::KVShellTextView(QWidget* parent) : LXCompletionTextView(parent) {
    // A closer the caret has gone past (typed over, or moved over) is the user's own.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const int caret = textCursor().position();
        // A closer at position 10 stays pending while the caret is at 10 or before and is dropped
        // at 11. One whose character was deleted has an empty selection and goes too.
        m_pendingClosers.removeIf([caret](const QTextCursor& closer) {
            return !closer.hasSelection() || closer.selectionStart() < caret;
        });
    });
}

void KVShellTextView::didInsertPairedCloser(std::uint64_t position) {
    // A cursor selecting the one character is kept rather than a number, because Qt moves cursors
    // along with edits made before them.
    QTextCursor closer(document());
    closer.setPosition(int(position));
    closer.setPosition(int(position) + 1, QTextCursor::KeepAnchor);
    m_pendingClosers.append(closer);
}

QList<std::uint64_t> KVShellTextView::pendingCloserPositions() const {
    QList<std::uint64_t> positions;
    for (const QTextCursor& closer : m_pendingClosers) {
        // A deleted closer can still be listed until the caret next moves.
        if (closer.hasSelection())
            positions.append(std::uint64_t(closer.selectionStart()));
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

QString KVShellTextView::commandForKeyEvent(const QKeyEvent* event) {
    // Keypad keys carry this extra modifier; without the mask a plain keypad arrow would count as
    // modified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool command = mods & Qt::ControlModifier;
    const bool option = mods & Qt::AltModifier;
    const bool control = mods & Qt::MetaModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An empty name means there is no command to offer, and the key goes on towards the base
        // editor.
        return command ? QString() : QStringLiteral("insertNewline:");
    case Qt::Key_Backspace:
        return command || option ? QString() : QStringLiteral("deleteBackward:");
    case Qt::Key_Left:
        if (command || control)
            return shift ? QStringLiteral("moveToLeftEndOfLineAndModifySelection:")
                         : QStringLiteral("moveToLeftEndOfLine:");
        if (option)
            return shift ? QStringLiteral("moveWordLeftAndModifySelection:")
                         : QStringLiteral("moveWordLeft:");
        return shift ? QStringLiteral("moveLeftAndModifySelection:") : QStringLiteral("moveLeft:");
    case Qt::Key_Right:
        // Unlike Left, a modified Right, Up or Down has no name here, Shift included, so the
        // command handler does not see it.
        return mods ? QString() : QStringLiteral("moveRight:");
    case Qt::Key_Up:
        return mods ? QString() : QStringLiteral("moveUp:");
    case Qt::Key_Down:
        return mods ? QString() : QStringLiteral("moveDown:");
    case Qt::Key_Home:
        if (command)
            return shift ? QStringLiteral("moveToBeginningOfDocumentAndModifySelection:")
                         : QStringLiteral("moveToBeginningOfDocument:");
        return shift ? QStringLiteral("moveToBeginningOfLineAndModifySelection:")
                     : QStringLiteral("moveToBeginningOfLine:");
    default:
        return {};
    }
}

bool KVShellTextView::bringSelectionIntoInput(bool deleting) {
    // Without an input start there is nowhere to move to, and the caller gives up the edit.
    const std::optional<std::uint64_t> start = m_inputStart ? m_inputStart() : std::nullopt;
    if (!start)
        return false;
    QTextCursor cursor = textCursor();
    const int end = cursor.selectionEnd();
    // A selection reaching into the input is cut down to its part there: with the input starting
    // at 50, a selection of 40 to 55 becomes 50 to 55. One that ends at exactly 50 holds no input
    // and falls through.
    if (cursor.hasSelection() && std::uint64_t(end) > *start) {
        cursor.setPosition(int(*start));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return true;
    }
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    // The caret has moved to the end either way, but a deletion is refused: the user pointed at
    // output, and Backspace would otherwise eat the last character typed.
    return !deleting;
}

void KVShellTextView::keyPressEvent(QKeyEvent* event) {
    if (isListShown() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The completion list takes Return once it may be accepted, and the arrows always.
        const int key = event->key();
        // If nothing is accepted, Return carries on below as an ordinary newline command.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && acceptCompletion())
            return;
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Passed straight to the base class, since the command handler would otherwise be
            // offered the arrow as moveUp: or moveDown: first.
            LXCompletionTextView::keyPressEvent(event);
            return;
        }
    }
    // With text selected the shortcut keeps its usual meaning and copies.
    if (event->matches(QKeySequence::Copy) && !textCursor().hasSelection() && m_interruptHandler) {
        m_interruptHandler();
        return;
    }
    if (event->key() == Qt::Key_D && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
        m_endOfInputHandler) {
        m_endOfInputHandler();
        return;
    }
    // A key that types or deletes where no edit is allowed acts at the input instead.
    const bool deletes = event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Delete) ||
                         event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Tab is named because its text is not printable. Alt is not excluded, so characters composed
    // with it count as typing. Return is left out: it does not pull the caret into the input.
    const bool types = event->matches(QKeySequence::Paste) || event->key() == Qt::Key_Tab ||
                       (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    // mayEdit() is asked again after the move because the new place may not be editable either.
    if ((deletes || types) && !mayEdit() && !(bringSelectionIntoInput(deletes) && mayEdit()))
        return;
    // The handler comes before the edit check below, so Return pressed in the output still reaches
    // it.
    const QString command = commandForKeyEvent(event);
    if (!command.isEmpty() && m_commandHandler && m_commandHandler(command))
        return;
    // Everything else that would change the text waits for the shell's leave.
    const bool edits = deletes || types || event->matches(QKeySequence::Undo) ||
                       event->matches(QKeySequence::Redo) || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter;
    if (edits && !mayEdit())
        return;
    LXCompletionTextView::keyPressEvent(event);
}

bool KVShellTextView::canInsertFromMimeData(const QMimeData* source) const {
    // Has to agree with insertFromMimeData(), which can move the selection into the input: paste
    // stays available in the output as long as an input exists.
    const bool somewhere = mayEdit() || (m_inputStart && m_inputStart());
    return somewhere && LXCompletionTextView::canInsertFromMimeData(source);
}

void KVShellTextView::insertFromMimeData(const QMimeData* source) {
    if (!mayEdit() && !(bringSelectionIntoInput(false) && mayEdit()))
        return;
    // Asked only after the selection has been moved, so the handler finds the caret at the input;
    // true means it has dealt with the text.
    if (m_pasteHandler && source->hasText() && m_pasteHandler(source->text()))
        return;
    LXCompletionTextView::insertFromMimeData(source);
}

namespace {
// Qt gives blocks a user state of -1 by default, so an unmarked block starts a row.
// QSyntaxHighlighter keeps its own state in the same field and would overwrite these marks.
constexpr int rowContinuationState = 1;
}

bool KVShellTextView::continuesRow(const QTextBlock& block) {
    return block.userState() == rowContinuationState;
}

void KVShellTextView::setContinuesRow(QTextBlock& block, bool continues) {
    block.setUserState(continues ? rowContinuationState : -1);
}

QMimeData* KVShellTextView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return LXCompletionTextView::createMimeDataFromSelection();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    // With blocks "abc" and "def", selecting 1 to 6 copies "bc" and "de" joined if the second
    // block continues the row, else with a line break between them. The <= lets a selection ending
    // at the start of a block include the break before it.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && !continuesRow(block))
            text += u'\n';
        const int from = std::max(start, block.position()) - block.position();
        // length() counts the block separator, which the -1 leaves out.
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        if (to > from)
            text += block.text().mid(from, to - from);
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void KVShellTextView::doCommandBySelector(const QString& command) {
    if (m_commandHandler && m_commandHandler(command))
        return;
    // performCommand() does not ask the handler itself, so a handler can call it for the default
    // action.
    performCommand(command);
}

void KVShellTextView::performCommand(const QString& command) {
    const auto moveTo = [this](QTextCursor::MoveOperation op, bool keep) {
        QTextCursor cursor = textCursor();
        cursor.movePosition(op, keep ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
    };
    // Only the two editing commands need mayEdit(); the caret may move anywhere in the transcript.
    // A name not listed does nothing.
    if (command == QLatin1String("insertNewline:")) {
        if (mayEdit())
            insertNewline();
    } else if (command == QLatin1String("deleteBackward:")) {
        if (mayEdit())
            deleteBackward();
    } else if (command == QLatin1String("moveLeft:")) {
        moveLeft();
    } else if (command == QLatin1String("moveLeftAndModifySelection:")) {
        moveLeftAndModifySelection();
    } else if (command == QLatin1String("moveWordLeft:")) {
        moveWordLeft();
    } else if (command == QLatin1String("moveWordLeftAndModifySelection:")) {
        moveWordLeftAndModifySelection();
    } else if (command == QLatin1String("moveToLeftEndOfLine:")) {
        moveToLeftEndOfLine();
    } else if (command == QLatin1String("moveToLeftEndOfLineAndModifySelection:")) {
        moveToLeftEndOfLineAndModifySelection();
    } else if (command == QLatin1String("moveToBeginningOfLine:") ||
               command == QLatin1String("moveToBeginningOfParagraph:")) {
        // Moves to the start of the whole block, even when it wraps over several visual lines,
        // which is why the line and paragraph names share a branch.
        moveTo(QTextCursor::StartOfBlock, false);
    } else if (command == QLatin1String("moveToBeginningOfLineAndModifySelection:") ||
               command == QLatin1String("moveToBeginningOfParagraphAndModifySelection:")) {
        moveTo(QTextCursor::StartOfBlock, true);
    } else if (command == QLatin1String("moveToBeginningOfDocument:")) {
        moveTo(QTextCursor::Start, false);
    } else if (command == QLatin1String("moveToBeginningOfDocumentAndModifySelection:")) {
        moveTo(QTextCursor::Start, true);
    } else if (command == QLatin1String("moveRight:")) {
        moveRight();
    } else if (command == QLatin1String("moveUp:")) {
        moveUp();
    } else if (command == QLatin1String("moveDown:")) {
        moveDown();
    }
}
