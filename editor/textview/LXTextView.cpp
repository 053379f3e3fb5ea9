// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The text view as a whole: its set-up, selection, the undoable replacement the commands share,
// the whole text set at once, and undo. Keys, line breaks, typing and line blocks, moves and
// selection, geometry and placeholders live in the LXTextView+*.cpp files beside this one.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXLineEnds.h"
#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXLongLineGeometry.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "platform/SettingsStore.h"
#include "platform/UndoManager.h"

#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

using namespace LXTextViewCharacters;

namespace {
// Above this many lines a change of width lays no line out again.
constexpr int kRelayoutLineLimit = 20000;
} // namespace

LXTextView::LXTextView(QWidget* parent) : QPlainTextEdit(parent) {
    // A document of its own, laid out so that a very long line is not shaped anew at every
    // question about it.
    auto* text = new QTextDocument(this);
    text->setDocumentLayout(new LXLongLineDocumentLayout(text));
    setDocument(text);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // Connected before anyone else hears of an edit, so the styles beside the text and the
    // trigger stack are in step by the time the others react.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { documentDidEdit(position, removed, added); });
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { undoCommandAdded(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { updatePlaceholderSelectionLook(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { updatePlaceholderSelectionLook(); });
    // The plain text edit repaints a caret or selection in a long line at the wrong place: the
    // view repaints them itself.
    const auto repaintLongLineCaret = [this] {
        const bool inLongLine = isInLongLine(textCursor());
        if (inLongLine || std::exchange(m_caretWasInLongLine, false))
            viewport()->update();
        m_caretWasInLongLine = inLongLine;
        updateLongLineCaretBlink();
    };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, repaintLongLineCaret);
    connect(this, &QPlainTextEdit::selectionChanged, this, repaintLongLineCaret);
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            m_textControl = child;
            child->installEventFilter(this);
        }
    }
    connect(&m_longLineCaretBlink, &QTimer::timeout, this, [this] {
        m_longLineCaretOn = !m_longLineCaretOn;
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    });
}

LXTextView::~LXTextView() {
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
}

void LXTextView::documentDidEdit(int position, int removed, int added) {
    const int blocksBefore = m_blockCount;
    m_blockCount = document()->blockCount();
    textStorageDidEdit(position, removed, added);
    // Undo and redo put back the breakpoints they moved themselves.
    const bool undoOrRedo =
        m_changeIsUndoOrRedo || (m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing()));
    if (!m_viewController || undoOrRedo || (removed == 0 && added == 0))
        return;
    if (const std::optional<LXLineChange> change = lineChangeForEdit(position, added, blocksBefore);
        change && !change->isIdentity())
        m_viewController->textViewDidChangeLines(*change);
}

std::optional<LXLineChange> LXTextView::lineChangeForEdit(int position, int added, int blocksBefore) const {
    // Worked out from the text as it is now: the inserted text spans new lines F .. F + m, and
    // the block count says how many line ends the removed text held.
    QTextDocument* doc = document();
    const int length = doc->characterCount() - 1;
    const int from = std::clamp(position, 0, length);
    const int to = std::clamp(position + added, from, length);
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(to);
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    const int addedLineEnds = last.blockNumber() - first.blockNumber();
    const int removedLineEnds = addedLineEnds - (m_blockCount - blocksBefore);
    if (removedLineEnds < 0)
        return std::nullopt; // not an edit of this text's lines (a whole new text)
    LXLineChange change;
    change.firstLine = quint64(first.blockNumber()) + 1;
    change.removedLineEnds = quint64(removedLineEnds);
    change.addedLineEnds = quint64(addedLineEnds);
    change.headKept = from > first.position();
    change.tailKept = to < last.position() + last.length() - 1;
    return change;
}

platform::Range LXTextView::selectedRange() const {
    const QTextCursor c = textCursor();
    return {std::uint64_t(c.selectionStart()), std::uint64_t(c.selectionEnd() - c.selectionStart())};
}

void LXTextView::setSelectedRange(platform::Range range) {
    const auto length = std::uint64_t(document()->characterCount() - 1);
    const std::uint64_t start = std::min(range.location, length);
    const std::uint64_t end = std::min(start + range.length, length);
    const LongLineScrollGuard settle(*this);
    QTextCursor c = textCursor();
    if (isInLongLine(c) && c.anchor() == int(start) && c.position() == int(end)) {
        // Already so: placing the caret again in a long line would have the text system
        // analyse the whole line; it is only scrolled to.
        ensureCursorVisible();
        return;
    }
    c.setPosition(int(start));
    c.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
    if (!m_triggerStack.isEmpty())
        viewport()->update(); // the placeholder capsules near the selection
}

std::uint64_t LXTextView::tabWidth() const {
    const qint64 width = platform::SettingsStore::instance().integerValue(QStringLiteral("LXTabWidth"));
    return width <= 0 ? 4 : std::uint64_t(width);
}

QString LXTextView::marker(QString LXGrammarMarkers::*marker) const {
    return m_viewController ? m_viewController->grammarMarkers().*marker : QString();
}

QChar LXTextView::characterAtIndex(std::uint64_t index) const {
    if (index >= textLength())
        return {};
    const QChar c = document()->characterAt(int(index));
    return c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
}

std::uint64_t LXTextView::lineStartOfIndex(std::uint64_t index) const {
    // The line's start within its block: a line separator inside the block also ends a line.
    const QTextBlock block = document()->findBlock(int(std::min(index, textLength())));
    const auto blockStart = std::uint64_t(block.position());
    const auto at = qsizetype(std::min<std::uint64_t>(index - blockStart, std::uint64_t(block.length() - 1)));
    // A long line's text is read where its geometry keeps it, not copied at every key.
    if (const LXLongLineDocumentLayout* layout = longLineLayout();
        layout && LXLongLineDocumentLayout::isLongLine(block))
        return blockStart + std::uint64_t(layout->geometry(block).startAfterLast(int(at), isNewline));
    const QString text = block.text();
    qsizetype i = at;
    while (i > 0 && !isNewline(text.at(i - 1)))
        --i;
    return blockStart + std::uint64_t(i);
}

std::uint64_t LXTextView::lineEndOfIndex(std::uint64_t index) const {
    const QTextBlock block = document()->findBlock(int(std::min(index, textLength())));
    const auto blockStart = std::uint64_t(block.position());
    const int size = block.length() - 1;
    int i = int(std::min<std::uint64_t>(index - blockStart, std::uint64_t(size)));
    if (const LXLongLineDocumentLayout* layout = longLineLayout();
        layout && LXLongLineDocumentLayout::isLongLine(block)) {
        const LXLongLineGeometry& line = layout->geometry(block);
        while (i < size && !isNewline(line.at(i)))
            ++i;
        return blockStart + std::uint64_t(i);
    }
    const QString text = block.text();
    while (i < size && !isNewline(text.at(i)))
        ++i;
    return blockStart + std::uint64_t(i);
}

QString LXTextView::textInRange(platform::Range range) const {
    const std::uint64_t length = textLength();
    const std::uint64_t from = std::min(range.location, length);
    const std::uint64_t to = std::min(from + std::min(range.length, length - from), length);
    QString out;
    if (to <= from)
        return out;
    out.reserve(qsizetype(to - from));
    for (QTextBlock block = document()->findBlock(int(from)); block.isValid(); block = block.next()) {
        const auto start = std::uint64_t(block.position());
        if (start >= to)
            break;
        const auto size = std::uint64_t(block.length() - 1); // without the line end
        const std::uint64_t a = std::max(from, start) - start;
        const std::uint64_t b = std::min(to, start + size) - start;
        if (b > a && LXLongLineDocumentLayout::isLongLine(block)) {
            // Only the part asked for is read out of a long line.
            out += cursorSpanning(int(start + a), int(start + b)).selectedText();
        } else if (b > a) {
            out += QStringView(block.text()).mid(qsizetype(a), qsizetype(b - a));
        }
        if (start + size < to && start + size >= from)
            out += u'\n'; // the block's end lies inside the range
    }
    return out;
}

void LXTextView::insertTyped(const QString& text) {
    QTextCursor c = textCursor();
    if (isInLongLine(c)) {
        // The text system would analyse the whole line to place the caret: in an edit block
        // it does not, and the view's caret, at the insertion point, moves on with the text.
        c.beginEditBlock();
        c.insertText(text);
        c.endEditBlock();
        return;
    }
    c.insertText(text);
    setTextCursor(c);
}

void LXTextView::scrollRangeToVisible(platform::Range range) {
    QTextCursor c(document());
    c.setPosition(
        int(std::min<std::uint64_t>(range.location + range.length, document()->characterCount() - 1)));
    const QRect r = cursorRect(c);
    if (!viewport()->rect().contains(r))
        ensureCursorVisible();
}

// The full lines `range` touches, the last one's terminator included.
platform::Range LXTextView::fullLinesRange(platform::Range range) const {
    // Lines are the text's blocks: found in place, without a copy of the text.
    const std::uint64_t L = textLength();
    const std::uint64_t loc = std::min(range.location, L);
    const std::uint64_t e = std::min(loc + range.length, L);
    const std::uint64_t last = std::max(range.length > 0 ? e - 1 : e, loc);
    const QTextBlock first = document()->findBlock(int(loc));
    const QTextBlock lastBlock = document()->findBlock(int(last));
    const auto start = std::uint64_t(first.position());
    // The last block's end, its line end included when it has one.
    const std::uint64_t end = std::min(std::uint64_t(lastBlock.position() + lastBlock.length()), L);
    return {start, end - start};
}

void LXTextView::lxReplaceCharactersInRangeWithStringAndSelectRange(platform::Range range,
                                                                    const QString& text,
                                                                    platform::Range selection) {
    // The document's own undo keeps the inverse; the view controller's undo manager joins it.
    QTextCursor c(document());
    c.beginEditBlock();
    c.setPosition(int(range.location));
    c.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
    c.insertText(text);
    c.endEditBlock();
    setSelectedRange(selection);
    scrollRangeToVisible(selection);
}

void LXTextView::resizeEvent(QResizeEvent* event) {
    // Lines are never wrapped, so a new width changes no line: the plain text edit would still
    // lay every line of the text out again (seconds in a file of a million lines, or in one
    // line of megabytes). It is told
    // of the new height alone, which sets its scroll bars.
    if (lineWrapMode() == NoWrap && event->oldSize().width() != event->size().width() &&
        (document()->blockCount() > kRelayoutLineLimit || hasLongLine())) {
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
        return;
    }
    QPlainTextEdit::resizeEvent(event);
}

bool LXTextView::hasLongLine() const {
    const auto* layout = qobject_cast<const LXLongLineDocumentLayout*>(document()->documentLayout());
    return layout && layout->hasLongLine();
}

void LXTextView::setWholeText(const QString& text) {
    // The lines' width is set while the text is empty, where it costs nothing: a large text
    // keeps it through changes of the view's width (see resizeEvent).
    if (lineWrapMode() == NoWrap) {
        document()->clear();
        QResizeEvent widthSet(size(), QSize(-1, -1)); // the plain text edit lays out for a new width
        QPlainTextEdit::resizeEvent(&widthSet);
    }
    // Whether a line of the text is long (line feeds, carriage returns and paragraph
    // separators all end a line of the text).
    bool hasLong = false;
    for (qsizetype start = 0; start < text.size() && !hasLong;) {
        qsizetype end = start;
        while (end < text.size() && !LXIsLineEnd(text.at(end)))
            ++end;
        hasLong = end - start >= LXLongLineDocumentLayout::kLongLineLength;
        start = end + 1;
    }
    if (!hasLong) {
        setPlainText(text);
        return;
    }
    // A text that may hold a long line is put behind the caret's place, not over it: the plain
    // text edit would place its caret in the new text and have the text system analyse the
    // whole of a long line to do so (a good part of a second for ten megabytes).
    setPlainText(QStringLiteral(" ")); // the caret at the start, no undo step, unmodified
    QTextCursor c(document());
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    c.beginEditBlock();
    c.setPosition(1);
    c.insertText(text);
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
}

void LXTextView::setUndoManager(platform::UndoManager* manager) {
    if (m_undoManager == manager)
        return;
    QObject::disconnect(m_undoJoin);
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    m_undoManager = manager;
    if (manager)
        m_undoJoin = manager->joinTextDocument(this, document());
}

void LXTextView::removeAllUndoActions() {
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    document()->clearUndoRedoStacks();
}

bool LXTextView::canUndo() const {
    return m_undoManager ? m_undoManager->canUndo() : document()->isUndoAvailable();
}

bool LXTextView::canRedo() const {
    return m_undoManager ? m_undoManager->canRedo() : document()->isRedoAvailable();
}

void LXTextView::undo() {
    const LongLineScrollGuard settle(*this);
    m_undoing = true;
    m_undoneEditEnd.reset();
    if (m_undoManager)
        m_undoManager->undo(); // the text's steps are entries of the manager
    else
        document()->undo();
    afterUndoOrRedo();
}

void LXTextView::redo() {
    const LongLineScrollGuard settle(*this);
    m_undoing = true;
    m_undoneEditEnd.reset();
    if (m_undoManager)
        m_undoManager->redo();
    else
        document()->redo();
    afterUndoOrRedo();
}

void LXTextView::afterUndoOrRedo() {
    m_undoing = false;
    // The caret goes to the text the step changed, and it comes into view, as where the user
    // made the edit.
    if (m_undoneEditEnd && *m_undoneEditEnd <= textLength()) {
        setSelectedRange({*m_undoneEditEnd, 0});
        ensureCursorVisible();
    }
    m_undoneEditEnd.reset();
    if (!m_viewController)
        return;
    m_viewController->setRefreshScope(LXRefreshScope::Visible);
    m_viewController->refresh();
}

QString LXTextView::rawString() const {
    QString text = document()->toRawText();
    // The document separates its blocks with paragraph separators, and may end with one.
    if (text.endsWith(QChar::ParagraphSeparator) && text.size() == document()->characterCount())
        text.chop(1);
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}
