// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXTextViewDelegate.h"
#include "editor/triggers/LXTrigger.h"
#include "model/breakpoints/LXLineChange.h"
#include "platform/NotFound.h"
#include "platform/UndoManager.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class GMTokenizer;
class GMToken;
class LXLongLineDocumentLayout;
class LXLongLineSlice;
class QPainter;
class QTextBlock;

// The text view of every editor: a plain-text editor with Python editing habits. Tab and
// Return indent, Command+Shift+Return ends a statement, brackets and quotes come in pairs,
// Backspace deletes soft tabs and empty pairs, Command+[ ] / indent, and word moves follow the
// grammar's tokens. Ranges are character ranges (location, length) of the plain text.
//
// Keys arrive in keyPressEvent() and are turned into the commands below, named after the
// editing commands they stand for, so tests and other views can send them directly. Command
// is Qt's Control modifier, Option is Alt and Control is Meta.
class LXTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    // A token of the view's own tokenizing: where it lies in the text, its kind and text.
    struct Token {
        std::uint64_t offset = 0;
        std::int64_t type = 0;
        QString text;
        std::uint64_t end() const { return offset + std::uint64_t(text.size()); }
    };

    explicit LXTextView(QWidget* parent = nullptr);
    ~LXTextView() override;

    // The owner's editing answers (not owned); none means plain text.
    LXTextViewDelegate* viewController() const { return m_viewController; }
    void setViewController(LXTextViewDelegate* controller) { m_viewController = controller; }
    LXTextViewListDataSource* listDataSource() const { return m_listDataSource; }
    void setListDataSource(LXTextViewListDataSource* source) { m_listDataSource = source; }
    LXTextViewListDelegate* listDelegate() const { return m_listDelegate; }
    void setListDelegate(LXTextViewListDelegate* delegate) { m_listDelegate = delegate; }
    // The grammar's tokenizer, handed over after each highlighting pass; none until then.
    const std::shared_ptr<GMTokenizer>& tokenizer() const { return m_tokenizer; }
    void setTokenizer(std::shared_ptr<GMTokenizer> tokenizer) { m_tokenizer = std::move(tokenizer); }

    // Selection as a character range.
    platform::Range selectedRange() const;
    void setSelectedRange(platform::Range range);
    QString string() const { return toPlainText(); }
    // The text with every character as it is held (a no-break space stays one, a line
    // separator inside a line stays one) and each line end a line feed.
    QString rawString() const;
    // The number of characters of the text, and one of them (a line end reads as "\n"); none
    // past the end. Neither copies the text.
    std::uint64_t textLength() const { return std::uint64_t(document()->characterCount() - 1); }
    QChar characterAtIndex(std::uint64_t index) const;
    // The text of a range (line ends as "\n"), clamped to the text, without copying the rest.
    // Replaces the whole text (no undo step), as setPlainText, without laying out every line
    // of a large text again.
    void setWholeText(const QString& text);
    // Whether a line of the text is long enough to be laid out on the long-line path.
    bool hasLongLine() const;
    // The start of the line that holds `index`, found in its block.
    std::uint64_t lineStartOfIndex(std::uint64_t index) const;
    // The end of that line's text, before its line end, found in the same way.
    std::uint64_t lineEndOfIndex(std::uint64_t index) const;
    QString textInRange(platform::Range range) const;

    // The plain text edit's caret rectangles, hit test and scrolling to the caret, right also in
    // a very long line, which the text system does not lay out (LXLongLineDocumentLayout): the
    // view measures, draws and hit-tests the part of such a line in view itself.
    QRect cursorRect(const QTextCursor& cursor) const;
    QRect cursorRect() const { return cursorRect(textCursor()); }
    QTextCursor cursorForPosition(const QPoint& position) const;
    void ensureCursorVisible();
    void centerCursor();
    // Whether the lines of `range` show whole in the view.
    bool isRangeInView(platform::Range range) const;
    // Brings a range out of view into it with lines above it: its first line goes a third of
    // the way down the view. A range in view leaves the view still.
    void showRange(platform::Range range);
    // Selects `range` and shows it as showRange does.
    void selectAndShowRange(platform::Range range);

    // The indentation width: "LXTabWidth", 4 when 0 or less.
    std::uint64_t tabWidth() const;

    // Commands.
    void insertTab();
    void insertNewline();
    void insertTerminatorAndNewline();
    void insertNewlineIgnoringFieldEditor();
    void deleteBackward();
    // Ctrl+Backspace and Ctrl+Delete: the selection, else back to the start of the word (or
    // run of blanks) before the caret, or on to the end of the one after it.
    void deleteWordBackward();
    void deleteWordForward();
    // Typing of `text` over the selection, with paired brackets and quotes.
    void insertText(const QString& text);
    // The undo manager the text's undo steps join (the project document's, for a source
    // editor), or none: then the text keeps its own undo. Undo and redo, by key or menu, go to
    // the manager when there is one, so a text edit and the breakpoints it moved undo as one.
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* manager);
    // Forgets every undo step of the text, in the manager and in the text itself.
    void removeAllUndoActions();
    bool canUndo() const;
    bool canRedo() const;

public Q_SLOTS:
    // The editing commands of the Edit menu and of their keys. Undo and redo go to the joined
    // undo manager (see setUndoManager); the block commands indent, outdent, or comment and
    // uncomment the lines the selection touches, as one undoable step each.
    void undo();
    void redo();
    void cut();
    void paste();
    void increseIndentOnSelectedLines();
    void decreaseIndentOnSelectedLines();
    void toggleCommentsOnSelectedLines();

public:
    // Marks `range` briefly, as a find indicator.
    void showFindIndicatorForRange(platform::Range range);

    void moveRight();
    void moveLeft();
    void moveUp();
    void moveDown();
    void moveWordRight();
    void moveWordLeft();
    void moveWordRightAndModifySelection();
    void moveWordLeftAndModifySelection();
    void moveToRightEndOfLine();
    void moveToLeftEndOfLine();
    void moveToRightEndOfLineAndModifySelection();
    void moveToLeftEndOfLineAndModifySelection();
    void moveRightAndModifySelection();
    void moveLeftAndModifySelection();
    // Home: to the first character of the line that is not a blank, or to the line's start
    // when the caret is there already; with `modifySelection` the selection's moving end goes so.
    void moveToBeginningOfLineText(bool modifySelection = false);
    void moveToBeginningOfDocument(bool modifySelection = false);
    void moveToEndOfDocument(bool modifySelection = false);
    // Moves inside identifiers and numbers: at "_", "-", camel-case humps and ".".
    void moveSubwordRight();
    void moveSubwordLeft();
    void moveSubwordRightAndModifySelection();
    void moveSubwordLeftAndModifySelection();

    // Custom moves: a selection grown or shrunk around anchorLocation().
    void customMoveSingleAndModifySelection(bool right);
    void customMoveToEndOfLineAndModifySelection(bool right);
    // Where Home takes a selection's end at `from`, and the first character of its line that is
    // not a blank (the line's end for a blank line).
    std::uint64_t lineHomeOf(std::uint64_t from, std::uint64_t* firstText = nullptr) const;
    void customMoveRight(bool right, bool moveSubword, bool modifySelection);
    void clearAnchorLocation() { m_anchorLocation = std::uint64_t(platform::NotFound); }
    std::uint64_t anchorLocation() const { return m_anchorLocation; }

    // Sub-tokens of a word (at "-", "_" and camel-case humps) and of a number (at ".").
    static std::vector<Token> subTokensForWordToken(const Token& token, bool forward);
    static std::vector<Token> subTokensForNumToken(const Token& token, bool forward);

    // The brackets at `range` (one bracket character) and everything through its partner;
    // not found when there is no bracket there or no partner.
    platform::Range sentinelRangeForRange(platform::Range range) const;
    // Where the innermost unclosed bracket or quote of `text` starts; not found when none.
    platform::Range rangeOfUnterminatedOpenBraceInString(const QString& text) const;
    // The leading whitespace of the line text in `range`.
    QString whitespacePrefixOnLineAtRange(platform::Range range) const;
    // The start of the line where the statement ending at `loc` (on the line from `lineStart`)
    // began: the line that opened the brackets this line closes; `lineStart` when it closes none
    // or their opener is too far above.
    std::uint64_t statementStartOfLine(std::uint64_t lineStart, std::uint64_t loc) const;
    // `text` up to its last token that is neither whitespace nor a comment.
    QString textWithoutTrailingComment(const QString& text) const;
    // One undoable step: replace `range` with `text`, then select `selection`.
    void lxReplaceCharactersInRangeWithStringAndSelectRange(platform::Range range, const QString& text,
                                                            platform::Range selection);

    // Line geometry.
    std::uint64_t lineNumberForGlyphAtIndex(std::uint64_t index) const;
    static std::uint64_t numberOfLinesInString(const QString& text);
    std::uint64_t numberOfLinesInSelection() const;
    platform::Range rangeOfLine(std::uint64_t line) const;
    platform::Range rangeOfNonWhitespaceInLine(std::uint64_t line) const;
    // The text of the lines `range` touches without surrounding newlines, and their range.
    QString getLineRangeInRange(platform::Range* lineRange, platform::Range range) const;
    // The word token under `range`; an empty string when none.
    QString getTokenRangeInRange(platform::Range* tokenRange, platform::Range range) const;

    // Every token of `text` by the view's tokenizer (all characters covered); empty without one.
    // With `subwords`, strings and comments are cut into words and words and numbers into their
    // parts, split for a move in direction `forward`.
    std::vector<Token> tokensOfString(const QString& text, bool subwords = false, bool forward = true) const;

    // What a double-click selects: the platform's word range `proposed` widened to a bracketed
    // stretch, a whole token, or a whole string or comment when the click hit its opening.
    platform::Range selectionRangeForWordAt(platform::Range proposed, std::uint64_t clicked) const;
    // The characters laid out in the visible rectangle, and that widened for re-highlighting.
    platform::Range visibleRange() const;
    platform::Range paddedVisibleRange() const;
    // The rectangle of a 1-based line in content coordinates; empty when there is none.
    QRectF rectForLine(std::uint64_t line) const;
    // The rectangle of a block's lines in content coordinates, without the margins around the text.
    QRectF lineRectOfBlock(const QTextBlock& block) const;
    // For the gutter: the viewport rectangles of the visible lines, the first one's number, and
    // the line number the gutter sizes its column for.
    std::uint64_t getRectsOfVisibleLines(QList<QRectF>* rects, std::uint64_t* startingLineNumber) const;
    void setHighlightColors(const QColor& fill, const QColor& stroke) {
        m_highlightFillColor = fill;
        m_highlightStrokeColor = stroke;
    }

    // Ranges the view controller marks: extra ones filled, focus ones outlined, as capsules.
    const QList<platform::Range>& extraCapsuleRanges() const { return m_extraCapsuleRanges; }
    void setExtraCapsuleRanges(const QList<platform::Range>& ranges) {
        m_extraCapsuleRanges = ranges;
        viewport()->update();
    }
    const QList<platform::Range>& focusCapsuleRanges() const { return m_focusCapsuleRanges; }
    void setFocusCapsuleRanges(const QList<platform::Range>& ranges) {
        m_focusCapsuleRanges = ranges;
        viewport()->update();
    }
    void setCapsuleColors(const QColor& render, const QColor& focus) {
        m_triggerBackgroundRenderColor = render;
        m_focusColor = focus;
    }
    // Drops both capsule lists and tells the view controller how much to re-highlight: the
    // visible text (0) without capsules, the padded visible range (2) when they lay inside it,
    // else the whole text (1). Answers whether there were any.
    bool clearExtraCapsuleRendering();
    void clearTriggerRendering();
    qreal currentTriggerCapsuleRadius() const;
    // The viewport rectangles of the characters of `range`, one per laid-out line.
    QList<QRectF> rectsForRange(platform::Range range) const;

    // Flashes the partner of the bracket just crossed; the range flashed last, for tests.
    void flashIfCrossedBrace(bool movedRight);
    void keepFinalCaretAcrossMove(std::uint64_t selectionEndBefore);
    platform::Range lastFlashedRange() const { return m_lastFlashedRange; }

    // Snippet placeholders, innermost last.
    QList<LXTrigger>& triggerStack() { return m_triggerStack; }
    // Replaces the stack as part of undo: the text edit of the same event-loop turn carries the
    // change, so undoing that edit brings the previous stack back and redoing it the new one.
    // A change in a turn without a text edit is no undo step of its own.
    void setTriggerStack(const QList<LXTrigger>& stack);
    void pushTrigger(const LXTrigger& trigger) { m_triggerStack.append(trigger); }
    std::optional<LXTrigger> popTrigger();
    LXTrigger* peekTrigger() { return m_triggerStack.isEmpty() ? nullptr : &m_triggerStack.last(); }
    // Drops every active snippet (undoably) and its rendering.
    void clearTriggerStack();
    // The offset from the selection's end to the next text in the placeholder flag colour, with
    // `range`'s length; (not found, 0) when no such text follows.
    platform::Range recalculateNextTriggerLocation(platform::Range range) const;
    // Where pending placeholders are looked for to be drawn: up to 200 characters from the
    // selection's start.
    platform::Range triggerCheckRange() const;
    // The text change being reported is an undo or redo of the document's text.
    bool changeIsUndoOrRedo() const { return m_changeIsUndoOrRedo; }

    // Definition links: with linking on, Command or Option held over a word underlines it; a
    // click on it asks the list delegate for the definition (Command) or documentation (Option).
    bool enableDefinitionLinking() const { return m_enableDefinitionLinking; }
    void setEnableDefinitionLinking(bool f) {
        m_enableDefinitionLinking = f;
        viewport()->setMouseTracking(f); // hovering reports moves without a button held
    }
    bool defHoverModifierActive() const { return m_defHoverModifierActive; }
    platform::Range defTokenRange() const { return m_defTokenRange; }
    // Updates the link for the modifiers held and the mouse at `position` (viewport
    // coordinates); answers whether a word is linked now.
    bool checkFlagsAndHandleDefHover(Qt::KeyboardModifiers modifiers, const QPoint& position);
    bool handleDefHover(const QPoint& position);
    void clearDefTokenRange();
    // Selects the link and, 0.2 s later, sends the list delegate the request.
    void defActivate(bool definition);
    // Selects the active trigger's next placeholder; NO when there is none.
    bool fireCurrentTrigger();
    bool isSelectionFromTrigger() const { return m_isSelectionFromTrigger; }
    void setIsSelectionFromTrigger(bool f) { m_isSelectionFromTrigger = f; }
    // Hooks of the completion pop-up: never shown while no pop-up is built.
    virtual bool acceptCompletion() { return false; }
    virtual bool isListShown() const { return false; }
    virtual void closeList() {}
    virtual void killAutocompletionTimer() {}
    bool wasJustSpace() const { return m_wasJustSpace; }
    bool suppressCompletion() const { return m_suppressCompletion; }
    void setSuppressCompletion(bool f) { m_suppressCompletion = f; }
    bool suppressNextListAppear() const { return m_suppressNextListAppear; }
    void setSuppressNextListAppear(bool f) { m_suppressNextListAppear = f; }
    std::uint64_t highlightedLineNumber() const { return m_highlightedLineNumber; }
    void setHighlightedLineNumber(std::uint64_t line) {
        m_highlightedLineNumber = line;
        viewport()->update();
    }

protected:
    // Typing an opener put its closer in at `position`, after the caret.
    virtual void didInsertPairedCloser(std::uint64_t position) { Q_UNUSED(position); }
    // Replaces the stack as part of the text document's undo step at depth `undoStep`.
    void setTriggerStackInUndoStep(const QList<LXTrigger>& stack, int undoStep);
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A paste or a drop: the pasted text without the byte-order mark it may begin with.
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Very long lines (LXTextView+LongLines.cpp).
    LXLongLineDocumentLayout* longLineLayout() const;
    bool isInLongLine(const QTextCursor& cursor) const;
    // A cursor from `anchor` to `position`, placed without the text system's analysis of a long
    // line it falls in (which placing a cursor asks for, to remember its x).
    QTextCursor cursorSpanning(int anchor, int position) const;
    // The part of long line `block` around character `index` of it.
    LXLongLineSlice sliceAround(const QTextBlock& block, int index) const;
    // The caret position in long line `block` under x (of the block's rectangle).
    int longLinePositionAt(const QTextBlock& block, qreal x) const;
    // Draws the long lines that cross `area` of the viewport, with their selections and caret.
    void paintLongLines(const QRect& area);
    // After the plain text edit handled an event with the caret in a long line: it scrolled
    // for a caret it placed at the line's start, so the scroll it had is put back and the
    // caret's real place is scrolled to when it is out of view.
    void settleLongLineScroll(int horizontalBefore);
    // A step of one character (a surrogate pair is one) from `position` in a long line,
    // without the text system's character analysis of the whole line.
    int longLineStep(int position, bool forward) const;
    // Puts the caret where an edit left `cursor`. In a long line the caret, with no selection
    // before the edit (`hadSelection`), has followed the text the edit moved and is not placed
    // again: placing it has the text system analyse the whole line.
    void placeCaretAfterEdit(const QTextCursor& cursor, bool hadSelection);
    // Up and Down into or out of a long line, keeping the caret's x; false when neither line
    // is long.
    bool moveVerticallyAcrossLongLine(bool down, bool keepAnchor);
    void updateLongLineCaretBlink();
    // Settles the scroll for a long line's caret when it goes out of scope (see
    // settleLongLineScroll).
    class LongLineScrollGuard {
    public:
        explicit LongLineScrollGuard(LXTextView& view);
        ~LongLineScrollGuard();
        LongLineScrollGuard(const LongLineScrollGuard&) = delete;
        LongLineScrollGuard& operator=(const LongLineScrollGuard&) = delete;

    private:
        LXTextView& m_view;
        int m_before;
    };

    void toggleBlockComment(platform::Range block, QStringList lines);
    void afterUndoOrRedo();
    std::vector<Token> rawTokensOfString(const QString& text, std::uint64_t base) const;
    // The grammar's openers and their closers, in the same order; none when it has no braces.
    std::pair<QStringList, QStringList> bracePairs() const;
    QString marker(QString LXGrammarMarkers::*marker) const;
    void insertTyped(const QString& text);
    // The preludes of the moves: backward (answers whether it consumed the key) and forward.
    bool cursorMoved();
    void cursorMovedForward();
    void updateTriggerAttrs();
    void platformMove(QTextCursor::MoveOperation op, bool collapseTo = true);
    void scrollRangeToVisible(platform::Range range);
    // Scrolls the view so that the first line of `range` stands a third of the way down.
    void scrollRangeToUpperThird(platform::Range range);
    // Calls `visit` with each block from the first visible one on and its rectangle in viewport
    // coordinates, until it answers false or the blocks end. The rectangles are added up along
    // the walk: the plain text edit finds each block's geometry by walking from the first
    // visible block again, which made a walk over the view cost the square of its lines.
    void visitVisibleBlocks(const std::function<bool(const QTextBlock&, const QRectF&)>& visit) const;
    // The part of `bounding` (a block's rectangle) that holds the block's own lines.
    QRectF lineRectIn(const QTextBlock& block, QRectF bounding) const;
    platform::Range fullLinesRange(platform::Range range) const;
    // The text of `range` as string() gives it (no-break spaces as spaces, line separators as
    // line feeds), read without copying the rest of the text.
    QString plainTextInRange(platform::Range range) const;

    LXTextViewDelegate* m_viewController = nullptr;
    QPointer<platform::UndoManager> m_undoManager;
    QMetaObject::Connection m_undoJoin;
    int m_blockCount = 1;
    LXTextViewListDataSource* m_listDataSource = nullptr;
    LXTextViewListDelegate* m_listDelegate = nullptr;
    std::shared_ptr<GMTokenizer> m_tokenizer;
    QList<LXTrigger> m_triggerStack;
    std::uint64_t m_anchorLocation = std::uint64_t(platform::NotFound);
    std::uint64_t m_highlightedLineNumber = 0;
    platform::Range m_lastFlashedRange{std::uint64_t(platform::NotFound), 0};
    Qt::KeyboardModifiers m_currentModifiers;
    void drawCapsule(QPainter& painter, platform::Range range, qreal radius, bool fill) const;
    QList<platform::Range> m_extraCapsuleRanges;
    QList<platform::Range> m_focusCapsuleRanges;
    QColor m_triggerBackgroundRenderColor{120, 160, 255, 90};
    QColor m_focusColor{60, 60, 60};
    QColor m_highlightFillColor{255, 255, 0, 60};
    QColor m_highlightStrokeColor{200, 170, 0};
    bool m_hasDragged = false;
    bool m_enableDefinitionLinking = false;
    bool m_defHoverModifierActive = false;
    bool m_swallowRelease = false;
    platform::Range m_defTokenRange{std::uint64_t(platform::NotFound), 0};
    QList<QTextEdit::ExtraSelection> m_flashSelections;
    QList<QTextEdit::ExtraSelection> m_linkSelections;
    void updateExtraSelections() { setExtraSelections(m_flashSelections + m_linkSelections); }

    // Trigger stacks carried by the text document's undo steps, keyed by the step's undo depth.
    struct TriggerStackStep {
        QList<LXTrigger> before;
        QList<LXTrigger> after;
    };
    void documentDidEdit(int position, int removed, int added);
    void textStorageDidEdit(int position, int removed, int added);
    std::optional<LXLineChange> lineChangeForEdit(int position, int added, int blocksBefore) const;
    void undoCommandAdded();
    void endTurnLater();
    void updatePlaceholderSelectionLook();
    std::map<int, TriggerStackStep> m_triggerStackSteps;
    std::optional<QList<LXTrigger>> m_pendingStackBefore;
    int m_stepAddedThisTurn = -1;
    bool m_turnEndPending = false;
    int m_knownUndoSteps = 0;
    int m_knownRedoSteps = 0;
    bool m_changeIsUndoOrRedo = false;
    // While an undo or redo runs: where the last text it changed ends, for the caret.
    bool m_undoing = false;
    std::optional<std::uint64_t> m_undoneEditEnd;
    bool m_placeholderSelectionLook = false;
    QColor m_selectionHighlight;
    bool m_isSelectionFromTrigger = false;
    bool m_wasJustSpace = false;
    bool m_suppressCompletion = false;
    bool m_suppressNextListAppear = false;
    // The caret's blink in a long line, which the plain text edit repaints at the wrong place.
    QTimer m_longLineCaretBlink;
    bool m_longLineCaretOn = true;
    bool m_caretWasInLongLine = false;
    // The plain text edit's text control, whose caret blink is held while the caret is in a
    // long line (each blink would have the text system analyse the whole line after an edit),
    // and when the last click was, whose timers (the triple click's) the control keeps.
    QPointer<QObject> m_textControl;
    QElapsedTimer m_sinceLastPress;
};
