// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXPlaceholderFlags.h"
#include "editor/textview/LXTextViewDelegate.h"
#include "model/locations/KVHistory.h"
#include "platform/NotFound.h"
#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KVShellTextView;
class LXSyntaxHighlighter;
class LXTextView;
class LXTextViewListDataSource;
class LXTextViewListDelegate;

// A line-oriented command shell on an editor text view. The text is a transcript: output is
// appended at its end and its last line holds a prompt, one blank and the command being typed.
// Return hands the command to the subclass, Up and Down walk the command history, and the
// user's edits are confined to the prompt line. Subclasses give the prompts and decide what a
// command does. Main thread only.
class KVShellViewController : public ZRViewController, public LXTextViewDelegate {
    Q_OBJECT

public:
    explicit KVShellViewController(const QString& nibName, QObject* parent = nullptr);
    ~KVShellViewController() override;

    void viewDidLoad() override;
    // The first placement in a window finishes the editor: completion source, grammar, undo.
    void viewDidMoveToWindow() override;
    // The completion list's source and delegate for the editor: the window's completion
    // provider, given by the window that shows the shell (none to take them away). Kept until
    // the editor is placed when it is not yet.
    void setCompletionPartners(LXTextViewListDataSource* source, LXTextViewListDelegate* delegate);
    virtual void selectedThemeDidChange();

    // Empties the transcript and starts it with a fresh primary prompt line.
    virtual void clear();
    // Deletes the caret's line with its line end when it begins with a prompt mark.
    void removePrompt();
    // Deletes the input after the prompt mark that begins the caret's line.
    void clearPrompt();
    // Appends output at the end of the text; it can no longer be undone. Line breaks doubled
    // at its front fold to one, and none is added after a line end.
    virtual void append(const QString& string);
    // The same for a program's own output: every line end it has is kept, and a carriage
    // return takes the output back to the start of its line, as on a terminal (a progress bar
    // stays one line).
    void appendOutput(const QString& string);
    // Appends a command as if typed and sent: the output that follows starts a line of its own.
    void appendSentCommand(const QString& command);
    // Output shows in rows of at most this many characters: a longer line (a program printing
    // megabytes without a line end) is cut into rows for display, its text kept whole.
    static constexpr qsizetype longestRow = 1000;
    // A line cut into rows leaves at least this much of its end on its last row, so that a
    // prompt at its end is never cut.
    static constexpr qsizetype shortestLastRow = 100;
    // `text` with line breaks put in where a row would grow past `width` characters, the row it
    // continues holding `rowLength` already, a cut line leaving at least `lastRow` characters
    // on its last row; `rowBreaks` gets, for each line break of the result in order, whether it
    // was put in (true) or is the text's own.
    static QString wrappedRows(QStringView text, qsizetype rowLength, qsizetype width,
                               std::vector<bool>* rowBreaks, qsizetype lastRow = shortestLastRow);
    // `line` with `text` written from `column` on, carriage returns going back to its start;
    // `column` ends where the next character goes.
    static QString overwrittenLine(QString line, qsizetype* column, QStringView text);
    // `text` without the control characters a terminal does not draw (all of C0 but tab and
    // the line ends); `bell` is set when it rang the bell.
    static QString withoutUndrawnControls(const QString& text, bool* bell = nullptr);
    // Records the command in the history and closes the completion list. Subclasses call
    // this first and then act on the command.
    virtual void handleUserCommand(const QString& command);
    virtual QStringList prompts() const { return {}; }
    // The last lines of the transcript, at least `minimumLength` characters of it where there
    // are so many (line ends as "\n"); cheap however long the transcript is.
    QString transcriptTail(qsizetype minimumLength) const;

    // The first prompt mark (prompt and one blank) in the line, trying the prompts in order.
    platform::Range rangeOfPromptInLine(const QString& line) const;
    // The caret sits directly after the prompt mark that begins the last line.
    bool isAtPrompt(QString* prompt = nullptr) const;
    // The selection starts on the last line, after its first character, and that line holds a
    // prompt mark; `input` gets what follows the mark. A line whose command Return has sent
    // counts as none until output arrives, so the command is neither sent again nor run on.
    bool isOnPromptLine(QString* input = nullptr) const;
    // Where typing begins on the last line: after the prompt mark on it, or, while the child
    // takes input without a prompt, at the end of the last output. None when the user may not
    // type; `input` gets what has been typed.
    std::optional<std::uint64_t> inputStart(QString* input = nullptr) const;
    // The caret stands where typing begins.
    bool isAtInputStart() const;
    // The selection starts at or after where typing begins: the user may edit.
    bool mayEditAtSelection() const;
    // Where typing begins on the last line, whatever the selection; none while nothing may be
    // typed there.
    std::optional<std::uint64_t> inputStartWhateverTheSelection() const;
    // The child reads a line without printing a prompt first (a program's own input()).
    virtual bool takesInputWithoutPrompt() const { return false; }
    // Ctrl+D: at an empty input, the end of the child's input, as on a terminal; otherwise a
    // beep.
    void endInput();
    // Whether a child reads now, so that the end of its input can be sent.
    virtual bool takesEndOfInput() const { return false; }
    // Sends the end of input to the child.
    virtual void endChildInput() {}
    // Ctrl+C with nothing selected.
    virtual void interruptChild() {}
    // Text pasted at the input: answers whether it was taken (a subclass sends several lines
    // one at a time); otherwise the text view inserts it.
    virtual bool pasteAtInput(const QString& text) {
        Q_UNUSED(text);
        return false;
    }

    std::optional<QString> goBackInHistory();
    QString goForwardInHistory();
    void clearHistoryIndex() { m_history.fastForward(); }

    static bool isMoveLeftSelector(const QString& command);
    static bool isMoveLeftToBeginningSelector(const QString& command);
    static bool isMoveLeftToBeginningAndModifySelector(const QString& command);

    // The editor's questions.
    bool lxviewControllerDoCommandBySelector(const QString& command);
    bool lxviewControllerShouldChangeTextInRangeReplacementString() const { return mayEditAtSelection(); }
    // The shell's key rules; answers whether the command was consumed.
    bool textViewDoCommandBySelector(LXTextView* textView, const QString& command);

    LXTextView* textView() const;
    KVShellTextView* shellTextView() const;
    // The text view's widget as the editor's view (the shell's editor has no gutter).
    QWidget* sourceView() const;
    KVHistory<QString>& history() { return m_history; }
    QString grammarName() const override { return m_grammarName; }
    // The grammar's editing markers, so the prompt line pairs and steps over brackets and
    // quotes as the editor does; empty before the grammar is set.
    LXGrammarMarkers grammarMarkers() const override;
    QString overrideFontFamily() const override;
    double overrideFontSize() const override;

    // LXTextViewDelegate: re-highlights the transcript and hands the grammar's tokenizer to
    // the text view.
    void refresh() override;
    // What the user types is styled as it is typed: the last line is re-highlighted.
    void textStorageDidEdit(std::uint64_t position, std::uint64_t removed, std::uint64_t added) override;
    // The pending placeholders of a snippet accepted at the prompt carry the placeholder flag,
    // so Tab finds them as in the editor. They are worked out by a full refresh while the text
    // view lets them be (it clears the snippet rendering) and then follow the edits.
    QList<LXBackgroundRun> backgroundRunsInRange(platform::Range range) const override;
    void setDefaultAttributesInRange(platform::Range range) override;
    void setSuppressHighlighting(bool suppress) override { m_placeholdersFound = suppress; }
    const QList<platform::Range>& placeholderFlagRanges() const { return m_flags.ranges(); }

protected:
    // Builds the editor in the view; the console places it itself.
    void buildEditor();
    void setGrammarName(const QString& name);

    // Keeps at most the scroll-back limit's number of lines (KVConsoleScrollbackLines); read
    // when the editor is built and at every clear, so a run started after a change follows it.
    void applyScrollbackLimit();
    // Runs `edit`, a change of the transcript that is output rather than typing.
    void editAsOutput(const std::function<void()>& edit);

private:
    QString lastLineText(std::uint64_t* start) const;
    // The last character of the output, with a line break as "\n"; null for none.
    QChar lastCharacter() const;
    // Where output goes in: the text's end, or, while the user types a program's input after
    // its last output, the start of what is typed.
    std::uint64_t outputInsertionPoint() const;
    bool hasPromptMark() const;
    // The input beginning at `start` without the closers that typing put in and the caret has
    // not passed, taken out of the transcript as well: the line shows what is sent.
    QString withoutPendingClosers(std::uint64_t start, QString input);
    // The input on the last line: where that line starts, where typing begins on it, whether
    // that is after a prompt mark, and what has been typed.
    struct LastLineInput {
        std::uint64_t lineStart = 0;
        std::uint64_t start = 0;
        bool afterMark = false;
        QString input;
    };
    std::optional<LastLineInput> lastLineInput() const;
    // refresh(), re-highlighting from the block `firstBlock` on.
    void refreshStartingAtBlock(int firstBlock);
    // Re-highlights the blocks from `first` to the end.
    void refreshFrom(int firstBlock);
    void scrollToEndLater();
    // Marks the last blocks as rows that continue a line, or not, after `rowBreaks` of
    // wrappedRows went in at the end.
    void markRowBreaks(const std::vector<bool>& rowBreaks);

    // Appends output; `programOutput` keeps a leading line end after a sent command.
    void appendText(const QString& string, bool programOutput);

    QPointer<KVShellTextView> m_textView;
    KVHistory<QString> m_history;
    std::unique_ptr<LXSyntaxHighlighter> m_highlighter;
    QString m_grammarName;
    bool m_placed = false;
    LXTextViewListDataSource* m_listDataSource = nullptr;
    LXTextViewListDelegate* m_listDelegate = nullptr;
    bool m_editingAsOutput = false;
    bool m_placeholdersFound = false;
    // Start of the last line when Return sent its command; cleared by any output.
    std::optional<std::uint64_t> m_sentLineStart;
    // Where the next output character goes after a carriage return: inside the last line, as
    // long as the text is still that of `revision`. None: at the end.
    struct OutputColumn {
        int revision = 0;
        qsizetype column = 0;
    };
    std::optional<OutputColumn> m_outputColumn;
    // The end of the last output: typing without a prompt begins here.
    std::uint64_t m_outputEnd = 0;
    LXPlaceholderFlags m_flags;
    platform::ObserverToken m_themeObserver;
};
