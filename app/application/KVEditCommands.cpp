// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVEditCommands.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "platform/Document.h"
#include "platform/UndoManager.h"
#include "workspace/window/KVMainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Decides which edit commands the focused widget can take now, and carries them out. The
// constructor sorts the focus into one of three cases (the window's selected source editor, a
// standard text widget, or something else) and notes the document's undo manager; validate() and
// perform() both follow that choice. The source editor is called directly and other widgets
// through slots found by name, while undo outside any text goes to the document. perform() asks
// validate() first and relies on what was checked there.
bool isTextWidget(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

bool clipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// What a text widget can do now.
struct TextState {
    bool editable = false;
    bool hasSelection = false;
    bool canUndo = false;
    bool canRedo = false;
};

TextState textState(const QWidget* widget) {
    // A widget of none of the three classes keeps these defaults, so everything is reported as
    // unavailable.
    TextState state;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        state.editable = !line->isReadOnly();
        state.hasSelection = line->hasSelectedText();
        // A read-only widget may still hold undo steps, so being editable is part of the
        // condition.
        state.canUndo = state.editable && line->isUndoAvailable();
        state.canRedo = state.editable && line->isRedoAvailable();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        state.editable = !plain->isReadOnly();
        state.hasSelection = plain->textCursor().hasSelection();
        state.canUndo = state.editable && plain->document()->isUndoAvailable();
        state.canRedo = state.editable && plain->document()->isRedoAvailable();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        state.editable = !rich->isReadOnly();
        state.hasSelection = rich->textCursor().hasSelection();
        state.canUndo = state.editable && rich->document()->isUndoAvailable();
        state.canRedo = state.editable && rich->document()->isRedoAvailable();
    }
    return state;
}

// Whether `widget` offers the slot `name` ("selectAll", "copy"), taking no argument.
bool hasSlot(const QWidget* widget, const char* name) {
    if (!widget)
        return false;
    // Qt looks methods up by full signature, so "copy" is sought as "copy()". Inherited slots are
    // found too.
    const QByteArray signature = QByteArray(name) + "()";
    return widget->metaObject()->indexOfMethod(signature.constData()) >= 0;
}

bool invoke(QWidget* widget, const char* name) {
    // Asking hasSlot() first turns a null widget or a missing slot into a plain false.
    return hasSlot(widget, name) && QMetaObject::invokeMethod(widget, name);
}

const char* slotOf(const QString& command) {
    if (command == KVEditCommands::Undo)
        return "undo";
    if (command == KVEditCommands::Redo)
        return "redo";
    if (command == KVEditCommands::Cut)
        return "cut";
    if (command == KVEditCommands::Copy)
        return "copy";
    if (command == KVEditCommands::Paste)
        return "paste";
    if (command == KVEditCommands::SelectAll)
        return "selectAll";
    // Comment, Indent and Outdent end here: they have no slot name, and callers must be ready for
    // null.
    return nullptr;
}

QString menuText(const char* text) {
    return QCoreApplication::translate("KVMainMenu", text);
}

} // namespace

KVEditCommands::KVEditCommands(QWidget* focus, KVMainWindowController* window) {
    const LXViewController* editor = window ? window->selectedSourceViewController() : nullptr;
    // Only the text view of the selected view controller counts as the source editor; any other
    // focused widget is judged by its class.
    if (editor && focus && focus == editor->textView())
        m_sourceEditor = editor->textView();
    else if (isTextWidget(focus))
        m_textWidget = focus;
    else
        m_otherWidget = focus;
    // Noted whatever has the focus, but used only when the focus is in no text.
    if (window && window->document())
        m_undoManager = window->document()->undoManager();
}

bool KVEditCommands::validate(const QString& command, QAction* item) const {
    const bool undoing = command == Undo || command == Redo;
    // Back to the plain title first, so that the name of an earlier step does not linger when no
    // undo manager supplies a new one below.
    if (item && undoing)
        item->setText(menuText(command == Undo ? "Undo" : "Redo"));
    if (command == Comment || command == Indent || command == Outdent)
        return m_sourceEditor && !m_sourceEditor->isReadOnly();

    // A source editor's undo steps are entries of the project's undo manager.
    if (m_sourceEditor && undoing && m_sourceEditor->undoManager()) {
        platform::UndoManager* manager = m_sourceEditor->undoManager();
        if (item)
            item->setText(command == Undo ? manager->undoMenuItemTitle() : manager->redoMenuItemTitle());
        return command == Undo ? manager->canUndo() : manager->canRedo();
    }
    // A source editor comes here too: for cut, copy, paste and select all, and for undo and redo
    // when it has no undo manager.
    QWidget* text = m_sourceEditor ? static_cast<QWidget*>(m_sourceEditor.data()) : m_textWidget.data();
    if (text) {
        const TextState state = textState(text);
        if (command == Undo)
            return state.canUndo;
        if (command == Redo)
            return state.canRedo;
        if (command == Cut)
            return state.editable && state.hasSelection;
        if (command == Copy)
            return state.hasSelection;
        if (command == Paste)
            return state.editable && clipboardHasText();
        // Select All is offered even in an empty text; any other command left at this point is
        // refused.
        return command == SelectAll;
    }
    // With the focus outside text, undo and redo act on the document, or are refused when there is
    // none.
    if (undoing) {
        if (!m_undoManager)
            return false;
        if (item)
            item->setText(command == Undo ? m_undoManager->undoMenuItemTitle()
                                          : m_undoManager->redoMenuItemTitle());
        return command == Undo ? m_undoManager->canUndo() : m_undoManager->canRedo();
    }
    // For other widgets the slot's existence is all that is asked, not whether there is anything
    // to copy or select.
    const char* slot = slotOf(command);
    return slot && hasSlot(m_otherWidget, slot);
}

bool KVEditCommands::perform(const QString& command) const {
    // Called without a menu item, so no title changes. Past this line the command is known to suit
    // the focus found by the constructor.
    if (!validate(command))
        return false;
    if (LXTextView* editor = m_sourceEditor.data()) {
        // The editor's own commands, which its keys run too.
        if (command == Undo)
            editor->undo();
        else if (command == Redo)
            editor->redo();
        else if (command == Cut)
            editor->cut();
        else if (command == Paste)
            editor->paste();
        else if (command == Copy)
            editor->copy();
        else if (command == SelectAll)
            editor->selectAll();
        else if (command == Comment)
            editor->toggleCommentsOnSelectedLines();
        else if (command == Indent)
            editor->increseIndentOnSelectedLines();
        else if (command == Outdent)
            editor->decreaseIndentOnSelectedLines();
        return true;
    }
    // Called by name because the three text classes share these slots but no base class that
    // declares them.
    if (m_textWidget)
        return invoke(m_textWidget, slotOf(command));
    // m_undoManager is set here: with no text in focus, validate() refuses undo and redo without
    // it.
    if (command == Undo || command == Redo) {
        if (command == Undo)
            m_undoManager->undo();
        else
            m_undoManager->redo();
        return true;
    }
    return invoke(m_otherWidget, slotOf(command));
}
