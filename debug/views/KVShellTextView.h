// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/completion/LXCompletionTextView.h"

#include <QList>
#include <QString>
#include <QTextCursor>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;
class QMimeData;
class QTextBlock;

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
    // Where typing begins on the last line whatever the selection, none while nothing may be
    // typed: an edit made elsewhere is brought there (bringSelectionIntoInput).
    using InputStartProvider = std::function<std::optional<std::uint64_t>()>;
    void setInputStartProvider(InputStartProvider provider) { m_inputStart = std::move(provider); }
    // Ctrl+D.
    void setEndOfInputHandler(std::function<void()> handler) { m_endOfInputHandler = std::move(handler); }
    // Ctrl+C with nothing selected: interrupts the child.
    void setInterruptHandler(std::function<void()> handler) { m_interruptHandler = std::move(handler); }
    // A paste at the input: answers whether the shell took the text (to send it line by line);
    // otherwise it is inserted as it stands.
    using PasteHandler = std::function<bool(const QString& text)>;
    void setPasteHandler(PasteHandler handler) { m_pasteHandler = std::move(handler); }

    // Offers `command` to the shell and, when it is passed, performs it as the editor would
    // (edits only while the guard allows them). Unknown commands do nothing.
    void doCommandBySelector(const QString& command);
    // The command a key stands for, or an empty text for keys that name none.
    static QString commandForKeyEvent(const QKeyEvent* event);
    // A block that is a row continuing the line of the block before it (a long line of output
    // cut into rows for display), and the marking of one.
    static bool continuesRow(const QTextBlock& block);
    static void setContinuesRow(QTextBlock& block, bool continues);

    // Before an edit made where the user may not edit: a selection that reaches into the input
    // keeps only its part there; any other selection or caret becomes the caret at the end of
    // the input. Answers whether the edit may go on: typing always may, a deletion only when
    // part of the input is selected, so that nothing outside the input is deleted.
    bool bringSelectionIntoInput(bool deleting);

    // Where the closers that typing an opener put in stand, in text order, as long as the
    // caret has not passed them since: the user has not typed them, and Return sends the line
    // without them.
    QList<std::uint64_t> pendingCloserPositions() const;
    void forgetPendingClosers() { m_pendingClosers.clear(); }

protected:
    void didInsertPairedCloser(std::uint64_t position) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // The selected text, with the rows a long line of output was cut into joined again.
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    bool mayEdit() const { return !m_editGuard || m_editGuard(); }
    void performCommand(const QString& command);

    CommandHandler m_commandHandler;
    EditGuard m_editGuard;
    InputStartProvider m_inputStart;
    std::function<void()> m_endOfInputHandler;
    std::function<void()> m_interruptHandler;
    PasteHandler m_pasteHandler;
    // Each inserted closer as a cursor selecting it, which follows the edits around it.
    QList<QTextCursor> m_pendingClosers;
};
