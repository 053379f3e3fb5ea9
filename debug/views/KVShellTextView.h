// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/completion/LXCompletionTextView.h"

#include <QString>

#include <functional>

class QKeyEvent;
class QMimeData;

// The text view of a shell: an editor text view, with the editor's completion pop-up, whose keys
// are first turned into the named editing commands ("insertNewline:", "moveLeft:" …) and
// offered to the shell, and whose edits by the user happen only while the shell allows them.
// While the pop-up shows, Return and the arrow keys work it first. Output the shell appends
// goes straight to the document and is never asked about.
class KVShellTextView : public LXCompletionTextView {
    Q_OBJECT

public:
    // Answers whether the shell consumed the command.
    using CommandHandler = std::function<bool(const QString& command)>;
    // Answers whether the user may change the text now.
    using EditGuard = std::function<bool()>;

    explicit KVShellTextView(QWidget* parent = nullptr);

    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    void setEditGuard(EditGuard guard) { m_editGuard = std::move(guard); }
    // Moves the caret to where typing goes when it sits where no edit is allowed (inside the
    // prompt mark); answers whether it did.
    void setCaretMover(std::function<bool()> mover) { m_caretMover = std::move(mover); }
    // Ctrl+C with nothing selected: interrupts the child.
    void setInterruptHandler(std::function<void()> handler) { m_interruptHandler = std::move(handler); }

    // Offers `command` to the shell and, when it is passed, performs it as the editor would
    // (edits only while the guard allows them). Unknown commands do nothing.
    void doCommandBySelector(const QString& command);
    // The command a key stands for, or an empty text for keys that name none.
    static QString commandForKeyEvent(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    bool mayEdit() const { return !m_editGuard || m_editGuard(); }
    void performCommand(const QString& command);

    CommandHandler m_commandHandler;
    EditGuard m_editGuard;
    std::function<bool()> m_caretMover;
    std::function<void()> m_interruptHandler;
};
