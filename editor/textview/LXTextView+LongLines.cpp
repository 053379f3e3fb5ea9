// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Very long lines: the text system never lays them out (LXLongLineDocumentLayout), so the view
// draws the part of such a line in view, places its caret, hit-tests its clicks, steps over its
// characters and scrolls to its caret itself, from the line's geometry and a slice of it.
#include "editor/textview/LXTextView.h"

#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXLongLineGeometry.h"
#include "editor/textview/LXLongLineSlice.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace {
// Characters laid out on each side of a caret or a hit, and past each edge of the view.
constexpr int kSliceReach = 256;
constexpr int kSliceMargin = 16;
} // namespace

// Null when the document uses another layout class. Code that dereferences the result must first
// have tested it, or have had isInLongLine answer true, which implies it.
LXLongLineDocumentLayout* LXTextView::longLineLayout() const {
    return qobject_cast<LXLongLineDocumentLayout*>(document()->documentLayout());
}

bool LXTextView::isInLongLine(const QTextCursor& cursor) const {
    return longLineLayout() && LXLongLineDocumentLayout::isLongLine(cursor.block());
}

// Both arguments are positions in the document, not offsets in a line. The cursor returned is a
// separate one: the view's caret stays put until setTextCursor is given it. Equal arguments make a
// bare caret with no selection.
QTextCursor LXTextView::cursorSpanning(int anchor, int position) const {
    QTextCursor cursor(document());
    cursor.beginEditBlock(); // no change is made: the block only keeps the x unasked
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    return cursor;
}

// The index counts from the start of the block. The bounds are passed on unclamped: index 10 asks
// for -246 to 266, so a caret near either end of the line still goes through the same path. The
// layout must be a long-line one, since it is dereferenced untested.
LXLongLineSlice LXTextView::sliceAround(const QTextBlock& block, int index) const {
    const LXLongLineGeometry& geometry = longLineLayout()->geometry(block);
    return LXLongLineSlice(geometry, index - kSliceReach, index + kSliceReach, block.layout()->formats());
}

// Works in two steps: the line's geometry gives an index near x, then a slice laid out around that
// index gives the exact one, so the whole line is never laid out for a click. x runs from the
// block's left edge. The geometry wants it without the text origin, the slice with it. The block's
// position turns the result into a document position.
int LXTextView::longLinePositionAt(const QTextBlock& block, qreal x) const {
    const LXLongLineDocumentLayout* layout = longLineLayout();
    const int near = layout->geometry(block).indexAt(x - layout->textOrigin());
    return block.position() + sliceAround(block, near).indexAt(x);
}

QRect LXTextView::cursorRect(const QTextCursor& cursor) const {
    if (!isInLongLine(cursor))
        return QPlainTextEdit::cursorRect(cursor);
    const QTextBlock block = cursor.block();
    const QRectF line = blockBoundingGeometry(block).translated(contentOffset());
    const int index = cursor.position() - block.position();
    // The slice measures x from the block's left edge, and the translated block rectangle brings
    // it into the viewport. The height is that of one row of text, whatever the height of the
    // block.
    const qreal x = sliceAround(block, index).xAt(index);
    return QRectF(line.left() + x, line.top(), cursorWidth(), fontMetrics().height()).toRect();
}

QTextCursor LXTextView::cursorForPosition(const QPoint& position) const {
    if (longLineLayout()) {
        // Stays empty when the point is on an ordinary line or below the last one, and the plain
        // text edit then answers. The walk stops at the first block whose bottom reaches the
        // point, so a point on the edge between two blocks belongs to the upper one.
        std::optional<int> hit;
        visitVisibleBlocks([&](const QTextBlock& block, const QRectF& r) {
            if (r.top() > position.y())
                return false;
            if (r.bottom() < position.y())
                return true;
            if (LXLongLineDocumentLayout::isLongLine(block) && block.isVisible())
                hit = longLinePositionAt(block, position.x() - r.left());
            return false;
        });
        if (hit)
            return cursorSpanning(*hit, *hit);
    }
    return QPlainTextEdit::cursorForPosition(position);
}

void LXTextView::ensureCursorVisible() {
    const QTextCursor cursor = textCursor();
    if (!isInLongLine(cursor)) {
        QPlainTextEdit::ensureCursorVisible();
        return;
    }
    // The line first (the vertical scroll counts lines), then the caret along it, centred as
    // the plain text edit centres a caret it scrolls to.
    const int line = cursor.block().firstLineNumber();
    const int first = firstVisibleBlock().firstLineNumber();
    const int rows = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
    if (line < first)
        verticalScrollBar()->setValue(line);
    else if (line >= first + rows)
        verticalScrollBar()->setValue(line - rows + 1);
    const QRect caret = cursorRect(cursor);
    const QRect visible = viewport()->rect();
    // The caret's x is relative to the viewport, so the current scroll value is added to get its
    // place along the line. A caret at 900 with the bar at 400 in a view 600 wide scrolls to 900 +
    // 400 - 300 = 1000.
    if (caret.left() < visible.left() || caret.right() > visible.right())
        horizontalScrollBar()->setValue(caret.center().x() + horizontalScrollBar()->value() -
                                        visible.width() / 2);
}

// Unlike ensureCursorVisible, this moves both scroll bars even when the caret is already in view.
// Near the top of the document the vertical value comes out negative, and the scroll bar clamps it
// to its minimum.
void LXTextView::centerCursor() {
    const QTextCursor cursor = textCursor();
    if (!isInLongLine(cursor)) {
        QPlainTextEdit::centerCursor();
        return;
    }
    const int rows = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
    verticalScrollBar()->setValue(cursor.block().firstLineNumber() - rows / 2);
    const QRect caret = cursorRect(cursor);
    horizontalScrollBar()->setValue(caret.center().x() + horizontalScrollBar()->value() -
                                    viewport()->width() / 2);
}

// Notes the horizontal scroll on entry and hands it to settleLongLineScroll when the scope ends,
// so whatever moves the caret or the scroll must happen while the guard lives. It holds a
// reference: the view must outlive it.
LXTextView::LongLineScrollGuard::LongLineScrollGuard(LXTextView& view)
    : m_view(view), m_before(view.horizontalScrollBar()->value()) {}

LXTextView::LongLineScrollGuard::~LongLineScrollGuard() {
    m_view.settleLongLineScroll(m_before);
}

void LXTextView::settleLongLineScroll(int horizontalBefore) {
    if (!isInLongLine(textCursor()))
        return;
    // The old scroll goes back first, because ensureCursorVisible scrolls sideways only when the
    // caret is out of view. In the other order the restored value could hide the caret again.
    horizontalScrollBar()->setValue(horizontalBefore);
    ensureCursorVisible();
    updateLongLineCaretBlink();
}

// Gives the position one character away without asking the text system, keeping a surrogate pair
// whole. A block's length counts its separator, so a line at 100 with length 51 ends at 150.
// Forward from 150 goes to 151, the next line's start, and backward from 100 goes to 99, the end
// of the line before. The results stay within the document.
int LXTextView::longLineStep(int position, bool forward) const {
    const QTextBlock block = document()->findBlock(position);
    const int start = block.position();
    const int end = start + block.length() - 1;
    if (forward) {
        if (position >= end)
            return std::min(position + 1, document()->characterCount() - 1); // over the line end
        const QChar c = document()->characterAt(position);
        // The lookahead stops at the line's end, so the second half of a pair is sought in the
        // same line only.
        const bool pair = c.isHighSurrogate() && position + 1 < end &&
                          document()->characterAt(position + 1).isLowSurrogate();
        return position + (pair ? 2 : 1);
    }
    if (position <= start)
        return std::max(position - 1, 0);
    const QChar c = document()->characterAt(position - 1);
    const bool pair = c.isLowSurrogate() && position - 2 >= start &&
                      document()->characterAt(position - 2).isHighSurrogate();
    return position - (pair ? 2 : 1);
}

// In a long line the cursor is set only if its position or anchor differs from the view's, or if
// the edit replaced a selection. In an ordinary line it is set in every case.
void LXTextView::placeCaretAfterEdit(const QTextCursor& cursor, bool hadSelection) {
    const QTextCursor caret = textCursor();
    if (hadSelection || !isInLongLine(cursor) || caret.position() != cursor.position() ||
        caret.anchor() != cursor.anchor())
        setTextCursor(cursor);
}

// Returns false with the caret unmoved when neither line is long or there is no visible line that
// way, leaving the key to the caller. Hidden blocks are stepped over, so the caret can't land in a
// folded line.
bool LXTextView::moveVerticallyAcrossLongLine(bool down, bool keepAnchor) {
    QTextCursor cursor = textCursor();
    const QTextBlock from = cursor.block();
    QTextBlock to = down ? from.next() : from.previous();
    while (to.isValid() && !to.isVisible())
        to = down ? to.next() : to.previous();
    if (!longLineLayout() || !to.isValid() ||
        (!LXLongLineDocumentLayout::isLongLine(from) && !LXLongLineDocumentLayout::isLongLine(to)))
        return false;
    // The x of the caret in its line, found again in the line above or below.
    const qreal x =
        cursorRect(cursor).center().x() - blockBoundingGeometry(from).translated(contentOffset()).left();
    int target = 0;
    if (LXLongLineDocumentLayout::isLongLine(to)) {
        target = longLinePositionAt(to, x);
    } else {
        const QRectF line = blockBoundingGeometry(to).translated(contentOffset());
        const QTextCursor hit =
            QPlainTextEdit::cursorForPosition(QPointF(line.left() + x, line.center().y()).toPoint());
        // If the hit falls in some other block, the caret still goes into the intended line: to
        // its start when moving down, to its end when moving up. The last character of the block's
        // length is the separator, hence the - 1.
        target =
            hit.block() == to ? hit.position() : (down ? to.position() : to.position() + to.length() - 1);
    }
    cursor.setPosition(target, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    return true;
}

void LXTextView::updateLongLineCaretBlink() {
    // The plain text edit blinks the caret where it believes it is (the line's start); in a
    // long line the view blinks it itself.
    const bool inLongLine = hasFocus() && isInLongLine(textCursor());
    const int flash = QApplication::cursorFlashTime();
    // Set before the early return, so that a caret stays drawn when the platform's flash time is
    // zero or less, which means no blinking.
    m_longLineCaretOn = true;
    if (!inLongLine || flash <= 0) {
        m_longLineCaretBlink.stop();
        return;
    }
    if (!m_longLineCaretBlink.isActive() || m_longLineCaretBlink.interval() != flash / 2) {
        m_longLineCaretBlink.setInterval(flash / 2);
        m_longLineCaretBlink.start();
    } else {
        m_longLineCaretBlink.start(); // a move shows the caret a full half-period
    }
}

void LXTextView::paintLongLines(const QRect& area) {
    const LXLongLineDocumentLayout* layout = longLineLayout();
    if (!layout)
        return;
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const QTextCursor caret = textCursor();
    const bool caretShown = m_longLineCaretOn && hasFocus() &&
                            (textInteractionFlags() & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
    std::optional<QPainter> painter;
    visitVisibleBlocks([&](const QTextBlock& block, const QRectF& r) {
        if (r.top() > area.bottom())
            return false;
        if (r.bottom() < area.top() || !block.isVisible() || !LXLongLineDocumentLayout::isLongLine(block))
            return true;
        // The painter is opened on the first long line found in the area, so repainting ordinary
        // lines alone opens none.
        if (!painter) {
            painter.emplace(viewport());
            painter->setPen(context.palette.text().color());
        }
        // The characters in the area, and a few past each edge.
        const LXLongLineGeometry& geometry = layout->geometry(block);
        const qreal origin = layout->textOrigin();
        // Viewport x becomes x along the text: with the line scrolled to -5000 and an origin of 4,
        // an area starting at 0 begins at 4996.
        const int from = geometry.indexAt(area.left() - r.left() - origin) - kSliceMargin;
        const int to = geometry.indexAt(area.right() - r.left() - origin) + kSliceMargin;
        const LXLongLineSlice slice(geometry, from, to, block.layout()->formats());
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
            // Selections become offsets in this line and may reach past both ends. With the line
            // at 1000, a selection from 900 to 1200 gives a = -100 and b = 200, a range of 300.
            // One that ends exactly at the line's start has b = 0 and is left out.
            const int a = selection.cursor.selectionStart() - start;
            const int b = selection.cursor.selectionEnd() - start;
            if (a < length && b > 0 && b > a) {
                QTextLayout::FormatRange range;
                range.start = a;
                range.length = b - a;
                range.format = selection.format;
                selections.append(range);
            } else if (!selection.cursor.hasSelection() &&
                       selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(selection.cursor.position())) {
                // A full-width format without selected text, such as a current-line highlight, is
                // filled here, before the slice is drawn, so that the text lies on top of it.
                painter->fillRect(QRectF(area.left(), r.top(), area.width(), fontMetrics().height()),
                                  selection.format.background());
            }
        }
        slice.draw(&*painter, r.topLeft(), selections, QRectF(area));
        if (caretShown && caret.block() == block)
            slice.drawCursor(&*painter, r.topLeft(), caret.position() - start, cursorWidth());
        return true;
    });
}

QVariant LXTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const QTextCursor cursor = textCursor();
    if (!isInLongLine(cursor))
        return QPlainTextEdit::inputMethodQuery(query);
    // An input method is told of the caret's place and of the text around it, not of the
    // whole line (which the text system would analyse to answer).
    const QTextBlock block = cursor.block();
    const int start = block.position();
    // The window stays inside the line, and the positions reported below count from its start, so
    // they index into the surrounding text. With the line starting at 1000 and the caret at 5000,
    // from is 4744 and the caret is reported at 256. An anchor before the window is reported as 0.
    const int from = std::max(start, cursor.position() - kSliceReach);
    const int to = std::min(start + block.length() - 1, cursor.position() + kSliceReach);
    const auto around = [&](int a, int b) { return cursorSpanning(a, b).selectedText(); };
    switch (query) {
    case Qt::ImCursorRectangle:
        return QRectF(cursorRect(cursor).translated(viewport()->pos()));
    case Qt::ImAnchorRectangle:
        return QRectF(
            cursorRect(cursorSpanning(cursor.anchor(), cursor.anchor())).translated(viewport()->pos()));
    case Qt::ImSurroundingText:
        return around(from, to);
    case Qt::ImCursorPosition:
        return cursor.position() - from;
    case Qt::ImAnchorPosition:
        return std::clamp(cursor.anchor(), from, to) - from;
    case Qt::ImTextBeforeCursor:
        return around(from, cursor.position());
    case Qt::ImTextAfterCursor:
        return around(cursor.position(), to);
    default:
        return QPlainTextEdit::inputMethodQuery(query);
    }
}

// Returning true swallows the timer event, so the text control's own caret doesn't blink in a long
// line. For twice the double-click interval after a press, timer events pass through, which lets
// the triple-click timer run out. With no press recorded they are swallowed at once.
bool LXTextView::eventFilter(QObject* watched, QEvent* event) {
    // The text control's timers are its caret blink and, for a moment after a click, its
    // triple-click timer: in a long line the view blinks the caret itself.
    if (watched == m_textControl && event->type() == QEvent::Timer && isInLongLine(textCursor()) &&
        (!m_sinceLastPress.isValid() || m_sinceLastPress.elapsed() > 2 * QApplication::doubleClickInterval()))
        return true;
    return QPlainTextEdit::eventFilter(watched, event);
}
