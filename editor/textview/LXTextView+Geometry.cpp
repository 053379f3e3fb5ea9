// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Line geometry: line numbers and ranges, the visible range, line rectangles for the gutter
// and the debugger's line band.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "parsing/tokenizer/GMToken.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

using namespace LXTextViewCharacters;

// Showing a place ----------------------------------------------------------------------------------

bool LXTextView::isRangeInView(platform::Range range) const {
    if (range.isNotFound())
        return false;
    // characterCount() includes the document's closing paragraph separator, so one less is the
    // last place a cursor can stand.
    const auto length = std::uint64_t(document()->characterCount() - 1);
    const int height = viewport()->height();
    // Testing the two ends is enough, as everything between them lies between their lines. Only
    // the vertical place counts: an end scrolled off sideways still passes.
    for (const std::uint64_t at : {range.location, range.location + range.length}) {
        QTextCursor cursor(document());
        cursor.setPosition(int(std::min(at, length)));
        const QRect rect = cursorRect(cursor);
        if (rect.top() < 0 || rect.bottom() > height)
            return false;
    }
    return true;
}

void LXTextView::showRange(platform::Range range) {
    if (!range.isNotFound() && !isRangeInView(range))
        scrollRangeToUpperThird(range);
}

void LXTextView::scrollRangeToUpperThird(platform::Range range) {
    // The vertical scroll counts lines: the range's first line goes a third of the way down.
    QTextCursor cursor(document());
    cursor.setPosition(
        int(std::min<std::uint64_t>(range.location, std::uint64_t(document()->characterCount() - 1))));
    // Both lower bounds matter: the inner one prevents a division by zero, the outer one gives a
    // very low viewport one row.
    const int rows = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
    verticalScrollBar()->setValue(std::max(0, cursor.block().firstLineNumber() - rows / 3));
}

void LXTextView::selectAndShowRange(platform::Range range) {
    // Asked before the selection is set, since setting it scrolls and would change both this
    // answer and the scroll value to go back to.
    const bool inView = isRangeInView(range);
    const int top = verticalScrollBar()->value();
    setSelectedRange(range); // which scrolls to the selection's end, to the view's edge
    if (inView)
        verticalScrollBar()->setValue(top);
    else
        scrollRangeToUpperThird(range);
}

// Line geometry -----------------------------------------------------------------------------------

std::uint64_t LXTextView::lineNumberForGlyphAtIndex(std::uint64_t index) const {
    // Lines are the text's blocks, found without a copy of the text; an index at a line start
    // counts for the line before.
    const std::uint64_t L = textLength();
    if (L == 0 || index == 0)
        return 1;
    // Past the end the answer is one more than the number of lines, an empty last block not
    // counted: 3 for "a\nb", 2 for "a\n". A block's length includes its separator, so length 1
    // means empty.
    if (index > L) {
        const int blocks = document()->blockCount();
        const bool endsWithLineEnd = blocks > 1 && document()->lastBlock().length() == 1;
        return std::uint64_t(blocks) - (endsWithLineEnd ? 1 : 0) + 1;
    }
    return std::uint64_t(document()->findBlock(int(index - 1)).blockNumber()) + 1;
}

std::uint64_t LXTextView::numberOfLinesInString(const QString& text) {
    return countNewlines(text) + 1;
}

std::uint64_t LXTextView::numberOfLinesInSelection() const {
    // selectedText() parts blocks with U+2029 instead of line feeds, so the result rests on
    // countNewlines counting that character.
    return numberOfLinesInString(textCursor().selectedText());
}

platform::Range LXTextView::rangeOfLine(std::uint64_t line) const {
    // A line past the last one is the last one.
    if (line == 0 || line == kNotFound || textLength() == 0)
        return {0, 0};
    const QTextBlock block = document()->findBlockByNumber(
        int(std::min<std::uint64_t>(line, std::uint64_t(document()->blockCount())) - 1));
    const auto start = std::uint64_t(block.position());
    // Every block but the last ends with its line end.
    return {start, std::min(start + std::uint64_t(block.length()), textLength()) - start};
}

platform::Range LXTextView::rangeOfNonWhitespaceInLine(std::uint64_t line) const {
    const platform::Range r = rangeOfLine(line);
    const QString s = textInRange({std::uint64_t(r.location), std::uint64_t(r.length)});
    // The end is trimmed first: if anything is left, it ends in a character that is not white
    // space, which also stops the walk from the front. "  x = 1 \n" starting at 20 gives {22, 5}.
    qsizetype a = 0, b = s.size();
    while (b > 0 && isWhitespaceOrNewline(s.at(b - 1)))
        --b;
    // The two blank cases differ: a line with nothing but its line end gives an empty range at its
    // start, one holding spaces or tabs gives kNotFound.
    if (b == 0)
        return LXTrimmingLineEnds(s).isEmpty() ? platform::Range{r.location, 0}
                                               : platform::Range{kNotFound, 0};
    while (a < b && isWhitespaceOrNewline(s.at(a)))
        ++a;
    return {r.location + std::uint64_t(a), std::uint64_t(b - a)};
}

QString LXTextView::getLineRangeInRange(platform::Range* lineRange, platform::Range range) const {
    const std::uint64_t L = textLength();
    if (L == 0 || range.location > L) {
        if (lineRange)
            *lineRange = {kNotFound, 0};
        return {};
    }
    platform::Range r = fullLinesRange(range);
    QString s = plainTextInRange(r);
    // Every trailing line end goes, not just one, and the length shrinks along with the string, so
    // an offset in the string plus the range's location is a place in the text.
    // getTokenRangeInRange relies on this.
    while (!s.isEmpty() && isNewline(s.back())) {
        s.chop(1);
        --r.length;
    }
    if (lineRange)
        *lineRange = r;
    return s;
}

QString LXTextView::getTokenRangeInRange(platform::Range* tokenRange, platform::Range range) const {
    platform::Range line;
    const QString lineText = getLineRangeInRange(&line, range);
    // Set before the first return, so every answer without a token leaves kNotFound in the
    // caller's range.
    if (tokenRange)
        *tokenRange = {kNotFound, 0};
    if (line.isNotFound())
        return {};
    const std::uint64_t rel = range.location - line.location;
    const std::uint64_t relEnd = rel + range.length;
    if (m_tokenizer) {
        for (Token t : tokensOfString(lineText)) {
            // The token must start before the range and reach its end. A caret just after a word
            // therefore finds that word, and a caret just before one does not.
            if (t.offset < rel && t.end() >= relEnd) {
                if ((t.type == GMTokenTypeQuotedString || t.type == GMTokenTypeDelimitedString) &&
                    lineContextAt(lineText, rel, marker(&LXGrammarMarkers::singleLineComment)) ==
                        LineContext::FStringField) {
                    // The braces of an f-string hold code: the word is one of the code's tokens.
                    const qsizetype brace = lineText.lastIndexOf(u'{', qsizetype(rel) - 1);
                    const QString field = lineText.mid(brace + 1, qsizetype(t.end()) - brace - 1);
                    for (const Token& inner : tokensOfString(field)) {
                        // Back from the field's offsets to the line's: in f"{abc}" with the caret
                        // after the c, the brace is at 2, so the inner token at 0 stands at 3.
                        const std::uint64_t at = std::uint64_t(brace + 1) + inner.offset;
                        if (at < rel && at + std::uint64_t(inner.text.size()) >= relEnd) {
                            t = {at, inner.type, inner.text};
                            break;
                        }
                    }
                }
                // Only words are answered. An f-string whose field gave no matching token is still
                // a string here and ends with nothing.
                if (t.type != GMTokenTypeWord)
                    return {};
                if (tokenRange)
                    *tokenRange = {line.location + t.offset, std::uint64_t(t.text.size())};
                return t.text;
            }
        }
        return {};
    }
    // Without a tokenizer the token is the run of non-space characters that ends at the range's
    // start; what follows is ignored. After a space it is empty, with a valid range of length 0.
    const QString before = lineText.left(qsizetype(rel));
    qsizetype start = before.size();
    while (start > 0 && !before.at(start - 1).isSpace())
        --start;
    if (tokenRange)
        *tokenRange = {line.location + std::uint64_t(start), std::uint64_t(before.size() - start)};
    return before.mid(start);
}

platform::Range LXTextView::visibleRange() const {
    // Whole lines, walked by their geometry: asked while the text is being changed (an undo, a
    // block command), a hit test would still read the lines laid out before the change.
    QTextBlock last = firstVisibleBlock();
    if (!last.isValid())
        last = document()->firstBlock();
    const int first = last.position();
    const qreal bottom = viewport()->rect().bottom();
    visitVisibleBlocks([&](const QTextBlock& block, const QRectF& rect) {
        // The first block is accepted wherever it stands, so the range holds at least that one.
        if (block != last && rect.top() > bottom)
            return false;
        last = block;
        return true;
    });
    // The last block's own line end is left out of the range.
    const int end = std::min(last.position() + last.length() - 1, document()->characterCount() - 1);
    return {std::uint64_t(first), std::uint64_t(std::max(0, end - first))};
}

void LXTextView::visitVisibleBlocks(
    const std::function<bool(const QTextBlock&, const QRectF&)>& visit) const {
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return;
    // contentOffset() turns the rectangle into viewport coordinates, which the visitors compare
    // with the viewport's bottom.
    QRectF rect = blockBoundingGeometry(block).translated(contentOffset());
    // Nothing here stops at the viewport's bottom: the visitor must return false, or the walk runs
    // to the end of the text.
    while (visit(block, rect)) {
        block = block.next();
        if (!block.isValid())
            return;
        // Each block is stacked under the one before, so only its size is asked for.
        rect = QRectF(QPointF(rect.left(), rect.top() + rect.height()), blockBoundingRect(block).size());
    }
}

platform::Range LXTextView::paddedVisibleRange() const {
    const platform::Range visible = visibleRange();
    const auto L = textLength();
    // One visible length is added on either side: {1000, 400} becomes {600, 1200}. The test keeps
    // the unsigned subtraction from wrapping; near the top, what is missing above is gained below.
    const std::uint64_t start = visible.location > visible.length ? visible.location - visible.length : 0;
    const std::uint64_t end = std::min(start + 3 * visible.length, L);
    return {start, end - start};
}

QRectF LXTextView::rectForLine(std::uint64_t line) const {
    if ((textLength() == 0) || line == 0 || line > std::uint64_t(document()->blockCount()))
        return {};
    const QTextBlock block = document()->findBlockByNumber(int(line - 1));
    // A block with no lines has not been laid out and gets no rectangle, except a long line, whose
    // layout holds none by design.
    if (!block.isValid() || !block.layout() ||
        (block.layout()->lineCount() == 0 && !LXLongLineDocumentLayout::isLongLine(block)))
        return {};
    return lineRectOfBlock(block);
}

QRectF LXTextView::lineRectOfBlock(const QTextBlock& block) const {
    // In content coordinates, without contentOffset(), unlike the rectangles of
    // getRectsOfVisibleLines.
    return lineRectIn(block, blockBoundingGeometry(block));
}

// Only the height is corrected, so the rectangle may come in content or viewport coordinates and
// goes back in the same.
QRectF LXTextView::lineRectIn(const QTextBlock& block, QRectF rect) const {
    // The block's own lines: the last block's bounding rectangle also holds the margin below
    // the text.
    if (block.layout() && block.layout()->lineCount() > 0)
        rect.setHeight(block.layout()->boundingRect().height());
    else if (LXLongLineDocumentLayout::isLongLine(block) && !block.next().isValid())
        rect.setHeight(rect.height() - document()->documentMargin()); // a long line is never laid out
    return rect;
}

// Neither pointer may be null. The rectangles stop at the viewport's bottom, but the returned
// number takes in all lines to the end of the text, so it is not the size of `rects`.
std::uint64_t LXTextView::getRectsOfVisibleLines(QList<QRectF>* rects,
                                                 std::uint64_t* startingLineNumber) const {
    rects->clear();
    if ((textLength() == 0)) {
        rects->append(QRectF(0, document()->documentMargin(), 100, fontMetrics().height()));
        *startingLineNumber = 1;
        return 1;
    }
    *startingLineNumber = std::uint64_t(firstVisibleBlock().blockNumber() + 1);
    const int bottom = viewport()->rect().bottom();
    visitVisibleBlocks([&](const QTextBlock& block, const QRectF& bounding) {
        const QRectF r = lineRectIn(block, bounding);
        if (r.top() > bottom)
            return false;
        rects->append(r);
        return true;
    });
    // Every line from the first visible one to the end, the empty line after a final line feed
    // not counted, and one more.
    const std::uint64_t lines = std::uint64_t(document()->blockCount()) - (*startingLineNumber - 1) -
                                (textLength() > 0 && characterAtIndex(textLength() - 1) == u'\n' ? 1 : 0);
    return *startingLineNumber + lines + 1;
}
