// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QPointer>
#include <QString>

class KVMainWindowController;
class LXTextView;
class QAction;
class QWidget;

namespace platform {
class UndoManager;
}

// Where the Edit menu's commands go, found from the focus of the window they act on:
// - the project window's selected source editor: its own commands, the same ones its keys run
//   (undo, redo, cut, copy, paste, select all; comment, indent and outdent of its lines);
// - any other text widget (the console, a line edit, a settings field or a table cell being
//   edited): that widget's own undo, redo and clipboard commands;
// - anything else (the navigator, the settings table, no focus at all): undo and redo go to
//   the project document's undo manager, so a breakpoint or settings edit is undone; Select
//   All and the clipboard commands go to the focused widget when it has them (a list selects
//   all its rows).
//
//   KVEditCommands edit(window->focusWidget(), projectWindow);
//   action->setEnabled(edit.validate(QStringLiteral("undo:"), action)); // may retitle it
//   edit.perform(QStringLiteral("undo:"));
class KVEditCommands {
public:
    // The commands, by the names of their menu items.
    static inline const QString Undo = QStringLiteral("undo:");
    static inline const QString Redo = QStringLiteral("redo:");
    static inline const QString Cut = QStringLiteral("cut:");
    static inline const QString Copy = QStringLiteral("copy:");
    static inline const QString Paste = QStringLiteral("paste:");
    static inline const QString SelectAll = QStringLiteral("selectAll:");
    static inline const QString Comment = QStringLiteral("toggleComments:");
    static inline const QString Indent = QStringLiteral("indent:");
    static inline const QString Outdent = QStringLiteral("outdent:");

    // `focus` is the focus widget of the window the command was given in; `window` the
    // project window it belongs to, or none.
    KVEditCommands(QWidget* focus, KVMainWindowController* window);

    // Whether `command` applies now; Undo and Redo titles follow the document's undo manager
    // ("Undo Typing") when it is their target.
    bool validate(const QString& command, QAction* item = nullptr) const;
    // Runs `command`; false (nothing done) when it does not apply.
    bool perform(const QString& command) const;

private:
    QPointer<LXTextView> m_sourceEditor;
    QPointer<QWidget> m_textWidget;  // a text widget that is not the source editor
    QPointer<QWidget> m_otherWidget; // the focus when it is no text widget
    QPointer<platform::UndoManager> m_undoManager;
};
