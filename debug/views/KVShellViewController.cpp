// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVShellViewController.h"

#include "debug/views/KVShellTextView.h"
#include "editor/highlighting/LXHighlightRenderer.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/support/LXLineEnds.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/views/ZRView.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// Drives a console transcript in which printed output and the user's typing share one document. On
// the last line, m_outputEnd separates what was printed from what was typed, and m_sentLineStart
// marks a line already sent; lastLineInput works out from both where the input begins, and the
// editing, history and end-of-input code builds on its answer. Keys reach
// textViewDoCommandBySelector, where Return takes the input and hands it to handleUserCommand.
// Printed text goes in through editAsOutput, which moves m_outputEnd along and drops the sent
// mark. Highlighting waits for a grammar, which viewDidMoveToWindow sets the first time the view
// has a window.
KVShellViewController::KVShellViewController(const QString& nibName, QObject* parent)
    : ZRViewController(nibName, parent) {
    // The history begins with an empty entry below the first real command; handleUserCommand
    // itself never adds an empty one.
    m_history.insert(QString());
    clearHistoryIndex();
    m_themeObserver = platform::NotificationCenter::instance().addObserver(
        KVSelectedThemeDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { selectedThemeDidChange(); });
}

// The handlers set in buildEditor capture a bare `this`, so they are all taken back here: a key or
// paste reaching the text view after this point must not call into a destroyed controller. The
// observer goes first, so that no theme change arrives meanwhile.
KVShellViewController::~KVShellViewController() {
    m_themeObserver.reset();
    if (m_textView) {
        m_textView->setCommandHandler({});
        m_textView->setEditGuard({});
        m_textView->setInputStartProvider({});
        m_textView->setEndOfInputHandler({});
        m_textView->setInterruptHandler({});
        m_textView->setPasteHandler({});
        m_textView->setViewController(nullptr);
    }
}

void KVShellViewController::buildEditor() {
    auto* textView = new KVShellTextView(view());
    textView->setViewController(this);
    // Undo stays off while the view is being set up; viewDidMoveToWindow turns it on once the
    // first highlighting is done.
    textView->setUndoRedoEnabled(false);
    textView->setCommandHandler(
        [this](const QString& command) { return lxviewControllerDoCommandBySelector(command); });
    textView->setEditGuard([this] { return lxviewControllerShouldChangeTextInRangeReplacementString(); });
    textView->setInputStartProvider([this] { return inputStartWhateverTheSelection(); });
    textView->setEndOfInputHandler([this] { endInput(); });
    textView->setInterruptHandler([this] { interruptChild(); });
    textView->setPasteHandler([this](const QString& text) { return pasteAtInput(text); });
    m_textView = textView;
    applyScrollbackLimit();
}

void KVShellViewController::viewDidLoad() {
    buildEditor();
    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    if (auto* zrView = qobject_cast<ZRView*>(view()))
        zrView->setNeedsLayout();
}

// Does its work once, the first time the view is found in a window; m_placed keeps later moves
// from repeating it. Completion partners given before then were only stored, and are handed to the
// text view here.
void KVShellViewController::viewDidMoveToWindow() {
    auto* zrView = qobject_cast<ZRView*>(view());
    if (m_placed || !m_textView || !zrView || !zrView->hostWindow())
        return;
    m_placed = true;
    m_textView->setListDataSource(m_listDataSource);
    m_textView->setListDelegate(m_listDelegate);
    setGrammarName(QStringLiteral("py"));
    m_textView->setUndoRedoEnabled(true);
}

void KVShellViewController::setCompletionPartners(LXTextViewListDataSource* source,
                                                  LXTextViewListDelegate* delegate) {
    m_listDataSource = source;
    m_listDelegate = delegate;
    // Before placement the members alone are enough, since viewDidMoveToWindow passes them on;
    // afterwards the text view has to be told at once.
    if (m_placed && m_textView) {
        m_textView->setListDataSource(source);
        m_textView->setListDelegate(delegate);
    }
}

// Also serves to apply a changed theme: called again with the same name it keeps the highlighter
// and its parsers, drops the cached attributes so that they are read anew from the theme manager,
// and restyles the whole transcript.
void KVShellViewController::setGrammarName(const QString& name) {
    m_grammarName = name;
    if (!m_highlighter) {
        m_highlighter = LXSyntaxHighlighter::syntaxHighlighter();
        // One parser per grammar, kept: it also carries the grammar's editing markers.
        m_highlighter->setCacheParsers(true);
    }
    m_highlighter->setAttributesProvider(&KVThemeManager::instance());
    m_highlighter->clearAttrsCache();
    refresh();
}

void KVShellViewController::selectedThemeDidChange() {
    // With no grammar set yet there are no styles to renew; the first setGrammarName reads the
    // theme that is current by then.
    if (!m_grammarName.isEmpty())
        setGrammarName(QStringLiteral("py"));
}

LXTextView* KVShellViewController::textView() const {
    return m_textView;
}

KVShellTextView* KVShellViewController::shellTextView() const {
    return m_textView;
}

QWidget* KVShellViewController::sourceView() const {
    return m_textView;
}

LXGrammarMarkers KVShellViewController::grammarMarkers() const {
    return m_highlighter && !m_grammarName.isEmpty() ? m_highlighter->markersForGrammarNamed(m_grammarName)
                                                     : LXGrammarMarkers();
}

QString KVShellViewController::overrideFontFamily() const {
    return m_highlighter ? m_highlighter->overrideFontFamily() : QString();
}

// Answers -1 while there is no highlighter, that is, before the first setGrammarName.
double KVShellViewController::overrideFontSize() const {
    return m_highlighter ? m_highlighter->overrideFontSize() : -1;
}

// Runs an edit that belongs to the output rather than to the user. Both the sent-line mark and the
// pending column are dropped first, as the edit may make them untrue, so a caller that wants
// either must set it after this returns, as appendSentCommand and appendText do.
void KVShellViewController::editAsOutput(const std::function<void()>& edit) {
    m_sentLineStart.reset();
    m_outputColumn.reset();
    if (!m_textView) {
        edit();
        return;
    }
    // The earlier value is put back rather than false, so an edit nested in another one does not
    // end the outer one's state early.
    const bool wasOutput = m_editingAsOutput;
    m_editingAsOutput = true;
    m_textView->setTextChangesAreOutput(true);
    edit();
    m_textView->setTextChangesAreOutput(wasOutput);
    m_editingAsOutput = wasOutput;
    // characterCount includes the document's final separator, hence the 1 taken off. This assumes
    // nothing typed follows the output; appendText corrects m_outputEnd afterwards when it
    // inserted in front of typed text.
    m_outputEnd = std::uint64_t(std::max(0, m_textView->document()->characterCount() - 1));
}

// The character just before the place where output would go in, not necessarily the document's
// last one: text typed to a running program is skipped. A block boundary is answered as a line
// feed, and a null character means there is nothing before that place.
QChar KVShellViewController::lastCharacter() const {
    if (!m_textView)
        return QChar();
    const std::uint64_t end = outputInsertionPoint();
    if (end == 0)
        return QChar();
    const QChar c = m_textView->document()->characterAt(int(end - 1));
    return c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
}

std::uint64_t KVShellViewController::outputInsertionPoint() const {
    if (!m_textView)
        return 0;
    const auto end = std::uint64_t(std::max(0, m_textView->document()->characterCount() - 1));
    // A line the user is typing as a program's input (no prompt before it) stays whole after
    // the output that comes meanwhile, as a terminal's line editing keeps it: the output goes
    // in where the last output ended.
    const std::optional<LastLineInput> line = lastLineInput();
    // With "Name? " printed at 0 to 6 and "Bo" typed after it, the end is 8 but the answer is 6,
    // so new output lands before "Bo". After a prompt mark the answer is the end, typed text
    // included.
    return line && !line->afterMark && line->start < end ? line->start : end;
}

QList<LXBackgroundRun> KVShellViewController::backgroundRunsInRange(platform::Range range) const {
    return m_flags.runsInRange(range, triggerBackgroundFlagColor());
}

// Takes the range out of the flagged placeholders, so backgroundRunsInRange no longer colours it.
void KVShellViewController::setDefaultAttributesInRange(platform::Range range) {
    m_flags.subtract(range);
}

// The flags follow each edit, printed or typed, or they would drift from their placeholders.
// Restyling is left out for output, because appendText does it once after its edit; for other
// edits the last block is enough, as that is where the input stands.
void KVShellViewController::textStorageDidEdit(std::uint64_t position, std::uint64_t removed,
                                               std::uint64_t added) {
    m_flags.followEdit(position, removed, added);
    if (m_editingAsOutput || !m_textView)
        return;
    refreshFrom(m_textView->document()->blockCount() - 1);
}

void KVShellViewController::refresh() {
    refreshStartingAtBlock(0);
}

// Brings the view's font and colours in line with the grammar's default style, restyles from the
// given block to the end, then brings the placeholder flags up to date. Does nothing before a
// grammar is set.
void KVShellViewController::refreshStartingAtBlock(int firstBlock) {
    if (!m_textView || !m_highlighter || m_grammarName.isEmpty())
        return;
    const QTextCharFormat base =
        LXCharFormatForStyle(m_highlighter->defaultAttributesForGrammarNamed(m_grammarName));
    if (!base.font().family().isEmpty())
        m_textView->setFont(base.font());
    // The palette changes only when the style has a background, and the text colour only along
    // with it, so a style with a foreground alone leaves both as they were.
    if (base.hasProperty(QTextFormat::BackgroundBrush)) {
        QPalette palette = m_textView->palette();
        palette.setColor(QPalette::Base, base.background().color());
        if (base.hasProperty(QTextFormat::ForegroundBrush))
            palette.setColor(QPalette::Text, base.foreground().color());
        m_textView->setPalette(palette);
    }
    refreshFrom(firstBlock);
    // The innermost snippet's pending placeholders, once per snippet rendering.
    LXTrigger* trigger = m_textView->peekTrigger();
    // Without a snippet the flags go and m_placeholdersFound is reset, so that the next snippet is
    // searched again. While one is active the search runs once, and from then on
    // textStorageDidEdit moves the flags with the text.
    if (!trigger) {
        m_flags.clear();
        m_placeholdersFound = false;
    } else if (!m_placeholdersFound) {
        m_placeholdersFound = true;
        const auto pending = LXPlaceholderFlags::pendingPlaceholders(
            trigger->copy(), m_textView->selectedRange(), std::uint64_t(m_textView->toPlainText().size()));
        m_flags.clear();
        if (pending) {
            for (const platform::Range& range : *pending)
                m_flags.add(range);
        } else {
            // The snippet no longer fits its text: it is dropped.
            QPointer<KVShellTextView> view = m_textView;
            // Put off until the current work has returned, by which time the view may be gone;
            // hence the guarded pointer instead of a plain one.
            platform::runOnMainQueueAfter(0, this, [view] {
                if (view)
                    view->clearTriggerStack();
            });
        }
    }
}

// Highlights the text from the given block to the end as one piece. The grammar sees nothing of
// the lines above, so the result depends on where the piece begins. A block number past the end
// does nothing.
void KVShellViewController::refreshFrom(int firstBlock) {
    if (!m_textView || !m_highlighter || m_grammarName.isEmpty())
        return;
    QTextDocument* document = m_textView->document();
    const QTextBlock first = document->findBlockByNumber(std::max(0, firstBlock));
    if (!first.isValid())
        return;
    const qsizetype offset = first.position();
    QString text;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // One line feed per block boundary matches the one position a boundary takes in the
        // document, so index i of `text` is document position offset + i. With the first block at
        // 40, index 3 is position 43.
        if (block != first)
            text += u'\n';
        text += block.text();
    }
    const auto runs = m_highlighter->highlightedStringForStringOfGrammar(text, m_grammarName);
    // Styles are layout formats, so highlighting never becomes an edit of the transcript; the
    // lines whose styles stay are not laid out again.
    LXHighlightRenderer(document).render(std::uint64_t(offset), std::uint64_t(offset),
                                         std::uint64_t(document->characterCount()),
                                         runs.value_or(LXHighlightRuns()), std::nullopt);
    // Bracket matching, pairing and word moves read the text with the grammar's tokenizer.
    if (m_highlighter->tokenizer())
        m_textView->setTokenizer(m_highlighter->tokenizer());
}

// The last block's text, which carries no line end, and through `start` its position in the
// document. For a long line cut into rows this is the last row only.
QString KVShellViewController::lastLineText(std::uint64_t* start) const {
    if (!m_textView) {
        if (start)
            *start = 0;
        return QString();
    }
    const QTextBlock last = m_textView->document()->lastBlock();
    if (start)
        *start = std::uint64_t(last.position());
    return last.text();
}

// Walks back from the last block, taking whole blocks until their lengths, each counted with its
// separator, reach the minimum or the transcript runs out.
QString KVShellViewController::transcriptTail(qsizetype minimumLength) const {
    if (!m_textView)
        return QString();
    // Rows that continue a line join it without a line end.
    QStringList parts;
    qsizetype length = 0;
    for (QTextBlock block = m_textView->document()->lastBlock(); block.isValid() && length < minimumLength;
         block = block.previous()) {
        parts.prepend(block.text());
        length += block.length();
        if (block.previous().isValid() && length < minimumLength && !KVShellTextView::continuesRow(block))
            parts.prepend(QStringLiteral("\n"));
    }
    return parts.join(QString());
}

void KVShellViewController::applyScrollbackLimit() {
    // The oldest lines go once the transcript holds more than the limit (none when 0 or less),
    // so a run that prints without end keeps the console bounded and quick.
    if (!m_textView)
        return;
    const qint64 limit = KVUserDefaults::instance().consoleScrollbackLines();
    m_textView->document()->setMaximumBlockCount(limit > 0 ? int(std::min<qint64>(limit, INT_MAX)) : 0);
}

void KVShellViewController::clear() {
    if (!m_textView)
        return;
    // The limit is read from the settings again here, so a changed value takes effect at the
    // latest when the console is cleared.
    applyScrollbackLimit();
    editAsOutput([this] { m_textView->document()->setPlainText(QString()); });
    const QStringList all = prompts();
    // The prompt and the space together form the mark that rangeOfPromptInLine looks for. Both are
    // written as output, so lastLineInput accepts the mark and typing can begin right after it.
    append(all.isEmpty() ? QString() : all.first());
    append(QStringLiteral(" "));
}

void KVShellViewController::removePrompt() {
    if (!m_textView)
        return;
    platform::Range lineRange;
    const QString line = m_textView->getLineRangeInRange(&lineRange, m_textView->selectedRange());
    // Only a line that begins with a mark is removed, and then all of it, including what was typed
    // after the mark. A mark further along the line does not count.
    if (rangeOfPromptInLine(line).location != 0)
        return;
    QTextCursor cursor(m_textView->document());
    const QTextBlock block = m_textView->document()->findBlock(int(lineRange.location));
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    // Its line end too: the one after it, or, for the last line, the one before it.
    if (block.next().isValid())
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    else if (block.previous().isValid()) {
        // For a last line at 20 with 4 characters, the block's length is 5 and the selection runs
        // from 19 to 24: the separator before the line and its text.
        cursor.setPosition(block.position() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    }
    editAsOutput([&cursor] { cursor.removeSelectedText(); });
}

// Deletes what follows the mark on the selected line and keeps the mark itself. With the line at
// 100 and a mark of 4 characters, everything from 104 to the line's end goes. As an output edit it
// also moves m_outputEnd, and the caret is left after the mark, ready for a recalled command.
void KVShellViewController::clearPrompt() {
    if (!m_textView)
        return;
    platform::Range lineRange;
    const QString line = m_textView->getLineRangeInRange(&lineRange, m_textView->selectedRange());
    const platform::Range mark = rangeOfPromptInLine(line);
    if (mark.location != 0)
        return;
    const QTextBlock block = m_textView->document()->findBlock(int(lineRange.location));
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(block.position() + int(mark.length));
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    editAsOutput([&cursor] { cursor.removeSelectedText(); });
    m_textView->setTextCursor(cursor);
}

// Records the command unless it is empty or equal to the history's current entry, so repeating a
// command does not fill the history with copies. The completion list is closed in either case.
void KVShellViewController::handleUserCommand(const QString& command) {
    const QString* newest = m_history.current();
    if (!command.isEmpty() && (!newest || *newest != command))
        m_history.insert(command);
    if (m_textView)
        m_textView->closeList();
}

// The mark is a prompt followed by one space, found anywhere in the line. The prompts are tried in
// their order, so the first one that occurs wins even if another stands further left. In "x >>> y"
// the prompt ">>>" gives location 2 and length 4.
platform::Range KVShellViewController::rangeOfPromptInLine(const QString& line) const {
    const platform::Range none{std::uint64_t(platform::NotFound), 0};
    if (line.isEmpty())
        return none;
    for (const QString& prompt : prompts()) {
        const QString mark = prompt + u' ';
        const qsizetype at = line.indexOf(mark);
        if (at >= 0)
            return {std::uint64_t(at), std::uint64_t(mark.size())};
    }
    return none;
}

bool KVShellViewController::isOnPromptLine(QString* input) const {
    return inputStart(input).has_value();
}

// Works out the input on the last line from the text alone, without regard to the selection.
// Answers none when the line was already sent, or when it has no printed mark and no program is
// reading.
std::optional<KVShellViewController::LastLineInput> KVShellViewController::lastLineInput() const {
    // An empty transcript takes nothing, unless a program that has printed nothing yet reads.
    if (!m_textView || (m_textView->document()->isEmpty() && !takesInputWithoutPrompt()))
        return std::nullopt;
    std::uint64_t lastStart = 0;
    const QString last = lastLineText(&lastStart);
    if (m_sentLineStart == lastStart)
        return std::nullopt;
    // Only a mark the output wrote counts, never one the user typed.
    const QString written = m_outputEnd >= lastStart ? last.left(qsizetype(m_outputEnd - lastStart)) : last;
    const platform::Range mark = rangeOfPromptInLine(LXTrimmingLineEnds(written));
    // With the line at 50, ">>> " printed and "p x" typed, the mark is at 0 with length 4, so the
    // input starts at 54 and is "p x". It is cut from the whole line, so a recalled command, which
    // append wrote as output, counts as input too.
    if (!mark.isNotFound())
        return LastLineInput{lastStart, lastStart + mark.location + mark.length, true,
                             LXTrimmingLineEnds(last).mid(qsizetype(mark.location + mark.length))};
    // A program that runs reads what is typed after its last output, with or without a prompt.
    if (takesInputWithoutPrompt() && m_outputEnd >= lastStart)
        return LastLineInput{lastStart, m_outputEnd, false,
                             LXTrimmingLineEnds(last.mid(qsizetype(m_outputEnd - lastStart)))};
    return std::nullopt;
}

std::optional<std::uint64_t> KVShellViewController::inputStart(QString* input) const {
    const std::optional<LastLineInput> line = lastLineInput();
    if (!line)
        return std::nullopt;
    const platform::Range selection = m_textView->selectedRange();
    if (selection.isNotFound())
        return std::nullopt;
    // After a prompt mark the selection is on its line after its first character; without one,
    // at or after the end of the output.
    if (line->afterMark ? selection.location <= line->lineStart : selection.location < line->start)
        return std::nullopt;
    if (input)
        *input = line->input;
    return line->start;
}

std::optional<std::uint64_t> KVShellViewController::inputStartWhateverTheSelection() const {
    const std::optional<LastLineInput> line = lastLineInput();
    return line ? std::optional(line->start) : std::nullopt;
}

// Looks at where the selection begins, not at its length, so callers have to treat a caret and a
// selection starting there separately.
bool KVShellViewController::isAtInputStart() const {
    const std::optional<std::uint64_t> start = inputStart();
    return start && m_textView && m_textView->selectedRange().location == *start;
}

// Beyond being on the input line, the selection must begin at or after the input's start, which
// keeps edits off the prompt.
bool KVShellViewController::mayEditAtSelection() const {
    const std::optional<std::uint64_t> start = inputStart();
    return start && m_textView && m_textView->selectedRange().location >= *start;
}

// Input can be ended only while nothing is typed on the line; with text there, or when the child
// takes no end of input, it beeps and leaves everything as it was.
void KVShellViewController::endInput() {
    const std::optional<LastLineInput> line = lastLineInput();
    if (!line || !line->input.isEmpty() || !takesEndOfInput()) {
        platform::Presenter::instance().beep();
        return;
    }
    QTextCursor cursor = m_textView->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_textView->setTextCursor(cursor);
    // At a prompt (the debugger's, the interpreter's), which quits: as after Return, the line
    // takes nothing more and what follows starts a line of its own. A program's read takes
    // more input on the same line, as on a terminal.
    if (line->afterMark)
        m_sentLineStart = line->lineStart;
    endChildInput();
}

// Takes the closers out of both the returned text and the document, so the transcript shows what
// was sent. With the input at 54, "print()" and a pending closer at 60, index 6 goes and "print("
// is left.
QString KVShellViewController::withoutPendingClosers(std::uint64_t start, QString input) {
    KVShellTextView* view = shellTextView();
    if (!view)
        return input;
    const QList<std::uint64_t> closers = view->pendingCloserPositions();
    view->forgetPendingClosers();
    // From the last one back, so that the positions before it stay true.
    for (auto it = closers.crbegin(); it != closers.crend(); ++it) {
        // A closer outside the input is left alone; the first test also keeps the unsigned
        // subtraction from wrapping.
        if (*it < start || *it - start >= std::uint64_t(input.size()))
            continue;
        input.remove(qsizetype(*it - start), 1);
        QTextCursor cursor(view->document());
        cursor.setPosition(int(*it));
        cursor.setPosition(int(*it) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return input;
}

// Whether a printed mark stands on the last line, whatever the selection and whether or not the
// line was sent. The history keys need this besides isOnPromptLine, which also holds for input
// typed to a program without a prompt.
bool KVShellViewController::hasPromptMark() const {
    std::uint64_t lastStart = 0;
    const QString last = lastLineText(&lastStart);
    const QString written = m_outputEnd >= lastStart ? last.left(qsizetype(m_outputEnd - lastStart)) : last;
    return !rangeOfPromptInLine(LXTrimmingLineEnds(written)).isNotFound();
}

// True only with the selection beginning exactly one character past a prompt that opens the last
// line: for ">>>" on a line at 50, that is 54.
bool KVShellViewController::isAtPrompt(QString* prompt) const {
    if (!m_textView || m_textView->document()->isEmpty())
        return false;
    const platform::Range selection = m_textView->selectedRange();
    std::uint64_t lastStart = 0;
    const QString last = lastLineText(&lastStart);
    if (selection.isNotFound() || selection.location <= lastStart || m_sentLineStart == lastStart)
        return false;
    for (const QString& candidate : prompts()) {
        if (last.startsWith(candidate) &&
            selection.location == lastStart + std::uint64_t(candidate.size()) + 1) {
            if (prompt)
                *prompt = candidate;
            return true;
        }
    }
    return false;
}

// Reads the current entry before stepping back, so the history's position ends up one step older
// than the entry returned. At the oldest entry it answers none, and moveUp: beeps.
std::optional<QString> KVShellViewController::goBackInHistory() {
    if (!m_history.canGoBack())
        return std::nullopt;
    const QString entry = *m_history.current();
    m_history.goBackBy(1);
    return entry;
}

QString KVShellViewController::goForwardInHistory() {
    // At the oldest entry the position is one step behind the command goBackInHistory returned
    // last. This step catches up with it, so that the next one gives a newer command instead of
    // the same one.
    if (!m_history.canGoBack())
        m_history.goForwardBy(1);
    if (m_history.canGoForward())
        return m_history.goForwardBy(1).value_or(QString());
    return QString();
}

bool KVShellViewController::isMoveLeftToBeginningSelector(const QString& command) {
    return command == QLatin1String("moveToLeftEndOfLine:") ||
           command == QLatin1String("moveToBeginningOfLine:") ||
           command == QLatin1String("moveToBeginningOfParagraph:") ||
           command == QLatin1String("moveToBeginningOfDocument:");
}

bool KVShellViewController::isMoveLeftToBeginningAndModifySelector(const QString& command) {
    return command == QLatin1String("moveToLeftEndOfLineAndModifySelection:") ||
           command == QLatin1String("moveToBeginningOfLineAndModifySelection:") ||
           command == QLatin1String("moveToBeginningOfParagraphAndModifySelection:") ||
           command == QLatin1String("moveToBeginningOfDocumentAndModifySelection:");
}

// deleteBackward: is counted as a move to the left because it too would reach into the prompt from
// the start of the input.
bool KVShellViewController::isMoveLeftSelector(const QString& command) {
    return command == QLatin1String("deleteBackward:") || command == QLatin1String("moveLeft:") ||
           command == QLatin1String("moveLeftAndModifySelection:") ||
           command == QLatin1String("moveWordLeft:") ||
           command == QLatin1String("moveWordLeftAndModifySelection:") ||
           isMoveLeftToBeginningSelector(command) || isMoveLeftToBeginningAndModifySelector(command);
}

// Only the commands that behave differently around the input are looked at here; false for the
// others leaves them to the text view.
bool KVShellViewController::lxviewControllerDoCommandBySelector(const QString& command) {
    if (command == QLatin1String("insertNewline:") || isMoveLeftSelector(command) ||
        command == QLatin1String("moveRight:") || command == QLatin1String("moveUp:") ||
        command == QLatin1String("moveDown:"))
        return textViewDoCommandBySelector(m_textView, command);
    return false;
}

// Answers true when the command has been dealt with, even if only by a beep, and false to let the
// editor perform it.
bool KVShellViewController::textViewDoCommandBySelector(LXTextView* textView, const QString& command) {
    if (!textView)
        return false;
    const auto beep = [] { platform::Presenter::instance().beep(); };
    const auto caretToEnd = [textView] {
        QTextCursor cursor = textView->textCursor();
        cursor.movePosition(QTextCursor::End);
        textView->setTextCursor(cursor);
        textView->ensureCursorVisible();
    };
    const platform::Range selection = textView->selectedRange();
    const QStringList all = prompts();
    const std::uint64_t primaryMark = all.isEmpty() ? 1 : std::uint64_t(all.first().size()) + 1;

    if (isMoveLeftSelector(command)) {
        // At the start of the input nothing may go further left. A caret beeps, and so does
        // extending a selection; a deletion passes, since it removes only the selected text; a
        // plain move just collapses the selection to its start.
        if (isAtInputStart()) {
            if (selection.length == 0) {
                beep();
                return true;
            }
            if (command == QLatin1String("moveLeftAndModifySelection:") ||
                command == QLatin1String("moveWordLeftAndModifySelection:") ||
                isMoveLeftToBeginningAndModifySelector(command)) {
                beep();
                return true;
            }
            if (command == QLatin1String("deleteBackward:"))
                return false;
            textView->setSelectedRange({selection.location, 0});
            return true;
        }
        if (!isOnPromptLine())
            return false;
        std::uint64_t lastStart = 0;
        const QString last = lastLineText(&lastStart);
        // After the prompt mark that begins the line, else where the input begins.
        const std::uint64_t start =
            last.startsWith(all.isEmpty() ? QString() : all.first() + u' ') && !all.isEmpty()
                ? lastStart + primaryMark
                : inputStart().value_or(lastStart + primaryMark);
        // The editor's own move would go to the real start of the line or document, in front of
        // the prompt, so these commands stop at the input's start.
        if (isMoveLeftToBeginningSelector(command)) {
            textView->setSelectedRange({start, 0});
            return true;
        }
        if (isMoveLeftToBeginningAndModifySelector(command)) {
            // Selects the whole input wherever the caret was. With ">>> abc" at 50, start is 54
            // and end 57, giving a length of 3.
            const std::uint64_t end = lastStart + std::uint64_t(last.size());
            textView->setSelectedRange({start, end > start ? end - start : 0});
            return true;
        }
        return false;
    }

    if (command == QLatin1String("insertNewline:")) {
        if (textView->peekTrigger())
            textView->clearTriggerStack();
        QString input;
        // Outside the input Return does nothing more, but it is still consumed below, so it never
        // breaks a line of the transcript.
        if (const std::optional<std::uint64_t> start = inputStart(&input)) {
            std::uint64_t lastStart = 0;
            const QString last = lastLineText(&lastStart);
            const QString written =
                m_outputEnd >= lastStart ? last.left(qsizetype(m_outputEnd - lastStart)) : last;
            // Found before anything is changed: removing closers and appending the line end both
            // alter the line and positions this depends on.
            const platform::Range mark = rangeOfPromptInLine(LXTrimmingLineEnds(written));
            const bool afterMark = !mark.isNotFound() && *start == lastStart + mark.location + mark.length;
            input = withoutPendingClosers(*start, input);
            clearHistoryIndex();
            if (!afterMark) {
                // Typed after the program's output: the line ends there, as on a terminal,
                // an empty one too (appended as it is: `append` folds line ends). The typed
                // text is the transcript's now, so the line end follows it.
                caretToEnd();
                // With output ending at 56 and "Bo" typed up to 58, outputInsertionPoint would
                // still answer 56 and the line end would land before "Bo". With m_outputEnd at 58
                // it answers 58.
                m_outputEnd = std::uint64_t(std::max(0, textView->document()->characterCount() - 1));
                appendText(QStringLiteral("\n"), false);
            } else {
                // Set before the command is handled, so that output it causes finds the mark and
                // starts a line of its own. Until then lastLineInput answers none and the line
                // takes no more typing.
                m_sentLineStart = lastStart;
            }
            handleUserCommand(input);
            caretToEnd();
        }
        return true;
    }

    if (command == QLatin1String("moveUp:")) {
        if (!isOnPromptLine() || !hasPromptMark())
            return false;
        // The recalled command replaces what was typed after the prompt; at the oldest entry the
        // typed text stays and only a beep is heard.
        if (const auto entry = goBackInHistory()) {
            clearPrompt();
            append(*entry);
        } else {
            beep();
        }
        return true;
    }

    if (command == QLatin1String("moveDown:")) {
        QString input;
        if (isOnPromptLine(&input) && hasPromptMark()) {
            const QString entry = goForwardInHistory();
            clearPrompt();
            append(entry);
            // `input` still holds the line as it was before the replacement, so the beep tells
            // that it was already empty.
            if (input.isEmpty())
                beep();
            return true;
        }
        if (textView->document()->isEmpty() || selection.isNotFound())
            return false;
        const QTextBlock block = textView->document()->findBlock(int(selection.location));
        // From either of the last two lines the caret goes to the very end, ready for typing: with
        // 10 blocks, these are numbers 8 and 9. Further up the editor moves it down one line as
        // usual.
        if (block.blockNumber() >= textView->document()->blockCount() - 2) {
            caretToEnd();
            return true;
        }
        return false;
    }

    if (command == QLatin1String("moveRight:")) {
        if (textView->document()->isEmpty() || selection.isNotFound())
            return false;
        const qsizetype length = textView->toPlainText().size();
        const QTextBlock block = textView->document()->findBlock(int(selection.location));
        const qsizetype lineEnd = qMin<qsizetype>(block.position() + block.length(), length);
        if (qsizetype(selection.location + selection.length) + 1 == lineEnd - 1) {
            caretToEnd();
            return true;
        }
        return false;
    }
    return false;
}
