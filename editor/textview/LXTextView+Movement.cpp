// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Moving the caret and growing selections: character, token and sub-word moves, the tokens
// they walk, bracket matching and what a double-click selects.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMToken.h"
#include "parsing/tokenizer/GMTokenizer.h"

#include <QMouseEvent>
#include <QTextCursor>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

using namespace LXTextViewCharacters;

// Works out where the caret or the selection goes next and writes it back through
// setSelectedRange() or a QTextCursor. A move first settles the completion pop-up with
// cursorMoved() or cursorMovedForward(), then takes the platform's own movement or, when
// m_tokenizer is set, tokens read from the text around the selection. Ranges carry no direction,
// so m_anchorLocation remembers the fixed end between one extending move and the next. A
// double-click uses the same tokens together with bracket matching, and keeps the proposed word
// where neither has an answer.
void LXTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    const LongLineScrollGuard settle(*this);
    const QPoint point = event->position().toPoint();
    const QTextCursor nearest = cursorForPosition(point);
    // In a long line the plain text edit's word selection would analyse the whole line: the
    // view's own selection below is all there is.
    const bool longLine = isInLongLine(nearest);
    if (!longLine)
        QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The base class was passed over for a long line, so the caret is placed here; otherwise
    // selectedRange() below would still give the selection from before the click.
    if (longLine)
        setSelectedRange({std::uint64_t(nearest.position()), 0});
    // The character whose extent holds the click, not the nearest caret position.
    int clicked = nearest.position();
    // A click on the right half of character 4 gives caret position 5, whose x lies right of the
    // click, so clicked becomes 4. At a block start the step is left out, as it would land on the
    // line break before.
    if (clicked > 0 && cursorRect(nearest).x() > point.x() && !nearest.atBlockStart())
        --clicked;
    setSelectedRange(selectionRangeForWordAt(selectedRange(), std::uint64_t(clicked)));
}

// Tries brackets first, then the token under the click, and gives back the proposed range
// unchanged when neither applies. A drag, noted by mouseMoveEvent() in m_hasDragged, also leaves
// the proposal alone.
platform::Range LXTextView::selectionRangeForWordAt(platform::Range proposed, std::uint64_t clicked) const {
    if (m_hasDragged)
        return proposed;
    const QString text = string();
    if (text.isEmpty())
        return proposed;
    // A bracket selects through its partner; the click may land on either side of it.
    for (std::uint64_t p : {proposed.location, clicked, clicked > 0 ? clicked - 1 : clicked}) {
        // When a word of two or more characters is proposed, a bracket beside it must not win. In
        // "(abc" with the click on "a" the proposal is {1, 3}: position 0 holds the bracket but is
        // passed over, since the length is 3 and 0 is not the proposal's start.
        if (p < std::uint64_t(text.size()) && (proposed.length <= 1 || p == proposed.location)) {
            const platform::Range r = sentinelRangeForRange({p, 1});
            if (!r.isNotFound())
                return r;
        }
    }
    // The character under the click decides; the platform's word range may begin past an
    // opening quote.
    const std::uint64_t p = clicked < std::uint64_t(text.size()) ? clicked : proposed.location;
    if (!m_tokenizer || p >= std::uint64_t(text.size()))
        return proposed;
    // Only the visible text is tokenized, which bounds the cost of a click. Its start is handed on
    // as the base, so token offsets can be compared with p directly.
    const platform::Range visible = visibleRange();
    if (p < visible.location || p >= visible.location + visible.length)
        return proposed;
    const std::vector<Token> tokens =
        rawTokensOfString(text.mid(qsizetype(visible.location), qsizetype(visible.length)), visible.location);
    for (const Token& token : tokens) {
        if (p < token.offset || p >= token.end())
            continue;
        switch (token.type) {
        case GMTokenTypeWhitespace:
            return proposed;
        case GMTokenTypeQuotedString:
        case GMTokenTypeComment:
        case GMTokenTypeDelimitedString: {
            // Whole only when the click fell on the opening quote or comment marker.
            GMTokenizer& t = *m_tokenizer;
            const GMChar c = text.at(qsizetype(p)).unicode();
            GMTokenizerState* state = t.tokenizerStateFor(c);
            auto enclosing = [](GMTokenizerState* s) { return s && s->enclosesText(); };
            // A character's own state may not enclose text itself but hand over to one that does,
            // so the state it leads to is asked as well. A click inside the string or comment
            // fails both tests and keeps the proposed word.
            if (enclosing(state) || (state && enclosing(state->nextTokenizerStateForTokenizer(c, t))))
                return {token.offset, std::uint64_t(token.text.size())};
            return proposed;
        }
        default:
            return {token.offset, std::uint64_t(token.text.size())};
        }
    }
    return proposed;
}

// Tokens ------------------------------------------------------------------------------------------

std::vector<LXTextView::Token> LXTextView::rawTokensOfString(const QString& text, std::uint64_t base) const {
    // Returns tokens in text order that cover the text without holes: what the tokenizer skipped
    // is filled in as whitespace. With "a" at 0 and "b" at 3, gapTo(3) adds a whitespace token for
    // 1 and 2. The list is complete before it is returned, so a caller can set the shared
    // tokenizer to another string straight after.
    std::vector<Token> tokens;
    std::uint64_t pos = 0;
    auto gapTo = [&](std::uint64_t offset) {
        if (offset > pos)
            tokens.push_back(
                {base + pos, GMTokenTypeWhitespace, text.mid(qsizetype(pos), qsizetype(offset - pos))});
    };
    try {
        m_tokenizer->setString(text);
        for (GMTokenPtr token = m_tokenizer->nextToken(); token && !token->isEOF();
             token = m_tokenizer->nextToken()) {
            const QString& s = token->stringValue();
            std::uint64_t offset = token->offset();
            // A reported offset is trusted only if it does not go back over text already covered
            // and the token's text really stands there. Otherwise the token is placed at pos,
            // which keeps the offsets rising without overlap.
            if (offset < pos || text.mid(qsizetype(offset), s.size()) != s)
                offset = pos;
            gapTo(offset);
            tokens.push_back({base + offset, token->tokenType(), s});
            pos = offset + std::uint64_t(s.size());
        }
    } catch (const std::exception& ex) {
        // The move goes on with the tokens found so far.
        qWarning("%s", ex.what());
    }
    // Fills the tail as whitespace. After an exception that tail is everything from the last token
    // on, so the tokens still cover the text to its end.
    gapTo(std::uint64_t(text.size()));
    return tokens;
}

std::vector<LXTextView::Token> LXTextView::tokensOfString(const QString& text, bool subwords,
                                                          bool forward) const {
    // Without a tokenizer there are no tokens, so callers test m_tokenizer first and use a
    // platform move instead.
    if (!m_tokenizer)
        return {};
    if (!subwords)
        return rawTokensOfString(text, 0);
    GMTokenizer& t = *m_tokenizer;
    // Every state that reads strings or comments: the standard ones and any a grammar put in
    // the table.
    std::vector<GMTokenizerState*> disabled = {t.quoteState(), t.commentState(), t.delimitState()};
    for (const GMTokenizerStatePtr& s : t.tokenizerStates()) {
        if (s && s->enclosesText() && std::find(disabled.begin(), disabled.end(), s.get()) == disabled.end())
            disabled.push_back(s.get());
    }
    // The states belong to the shared tokenizer, so the change lasts until the loop after split()
    // switches them back on. A return put between the two would leave strings and comments unread
    // for later callers.
    for (GMTokenizerState* s : disabled)
        if (s)
            s->setDisabled(true);
    std::vector<Token> tokens;
    // Strings and comments are cut into words even where a grammar reaches its quote or
    // comment reading by a path that passes over disabled states: their opening character
    // becomes a symbol of its own and the rest is read again.
    std::function<void(const QString&, std::uint64_t)> split = [&](const QString& piece, std::uint64_t base) {
        for (const Token& token : rawTokensOfString(piece, base)) {
            const bool enclosed = token.type == GMTokenTypeQuotedString || token.type == GMTokenTypeComment ||
                                  token.type == GMTokenTypeDelimitedString;
            // The length test makes the recursion end: each level drops one character, and an
            // enclosed token of a single character is kept as it is. A quoted token "ab" with its
            // quotes at offset 10 becomes a symbol at 10, and the rest is read again from 11.
            if (enclosed && token.text.size() > 1) {
                tokens.push_back({token.offset, GMTokenTypeSymbol, token.text.left(1)});
                split(token.text.mid(1), token.offset + 1);
            } else if (token.type == GMTokenTypeWord) {
                for (const Token& sub : subTokensForWordToken(token, forward))
                    tokens.push_back(sub);
            } else if (token.type == GMTokenTypeNumber) {
                for (const Token& sub : subTokensForNumToken(token, forward))
                    tokens.push_back(sub);
            } else {
                tokens.push_back(token);
            }
        }
    };
    split(text, 0);
    // rawTokensOfString() catches a std::exception from the tokenizer, so a failed read gets here
    // too and the states are enabled again.
    for (GMTokenizerState* s : disabled)
        if (s)
            s->setDisabled(false);
    return tokens;
}

// Cuts a word at separators and at changes of case. Going forward "foo_bar" becomes "foo" and
// "_bar", so part ends fall where a name ends; going backward it becomes "foo_" and "bar", so part
// starts fall where a name begins. The parts join up to the whole token, and a word of fewer than
// three characters comes back uncut.
std::vector<LXTextView::Token> LXTextView::subTokensForWordToken(const Token& token, bool forward) {
    const QString& s = token.text;
    const qsizetype n = s.size();
    auto sep = [](QChar ch) { return ch == u'-' || ch == u'_'; };
    std::vector<qsizetype> cuts;
    // Looks at three neighbours at a time. In "parseXMLFile" the X is cut off because a small
    // letter stands before it, and the F because no capital follows it, which gives "parse", "XML"
    // and "File".
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const QChar a = s.at(i), b = s.at(i + 1), c = s.at(i + 2);
        qsizetype cut = -1;
        if (forward && cIsAlnum(a) && sep(b))
            cut = i + 1;
        else if (forward && sep(a) && sep(b))
            cut = i + 2;
        else if (!forward && sep(b) && cIsAlnum(c))
            cut = i + 2;
        else if (!forward && sep(b) && sep(c))
            cut = i + 1;
        else if (cIsUpper(b) && (cIsLower(a) || !cIsUpper(c)))
            cut = i + 1;
        // Two neighbouring triples can ask for the same cut: going backward in "a_Bc", the first
        // finds 2 through the separator and the second finds 2 through the capital. Letting in
        // only larger cuts avoids an empty part.
        if (cut > 0 && cut < n && (cuts.empty() || cuts.back() < cut))
            cuts.push_back(cut);
    }
    std::vector<Token> parts;
    qsizetype start = 0;
    for (qsizetype cut : cuts) {
        parts.push_back({token.offset + std::uint64_t(start), GMTokenTypeWord, s.mid(start, cut - start)});
        start = cut;
    }
    parts.push_back({token.offset + std::uint64_t(start), GMTokenTypeWord, s.mid(start)});
    return parts;
}

// Dots become symbols between the digit groups: "3.14" at offset 10 gives "3" at 10, "." at 11 and
// "14" at 12. An empty piece, as before the dot in ".5", adds no token. The cuts are the same in
// both directions, so the flag goes unused.
std::vector<LXTextView::Token> LXTextView::subTokensForNumToken(const Token& token, bool) {
    std::vector<Token> parts;
    std::uint64_t offset = token.offset;
    const QStringList pieces = token.text.split(u'.');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            parts.push_back({offset, GMTokenTypeSymbol, QStringLiteral(".")});
            ++offset;
        }
        if (!pieces.at(i).isEmpty()) {
            parts.push_back({offset, GMTokenTypeNumber, pieces.at(i)});
            offset += std::uint64_t(pieces.at(i).size());
        }
    }
    return parts;
}

// Finds the range from a bracket to its partner, both included, or kNotFound. A tokenizer of its
// own, set up for this one pair with nesting allowed, reads the first token of the text that
// begins with the bracket. From a closing bracket the text before it is reversed, so the same
// forward reading serves both ways.
platform::Range LXTextView::sentinelRangeForRange(platform::Range range) const {
    const platform::Range none{kNotFound, 0};
    const QString text = string();
    const std::uint64_t p = range.location;
    // An empty range stands for the one character at its location.
    const std::uint64_t l = range.length == 0 ? 1 : range.length;
    if (p == kNotFound || p + l > std::uint64_t(text.size()))
        return none;
    const QChar ch = text.at(qsizetype(p));
    const QChar closer = closerOf(ch);
    // A '<' as partner is dropped here, so a '>' does not start a search backward.
    const QChar opener = partnerOpenerOf(ch) == u'<' ? QChar() : partnerOpenerOf(ch);
    if (closer == QChar() && opener == QChar())
        return none;
    const bool forward = closer != QChar();
    const QString stretch = forward ? text.mid(qsizetype(p)) : LXReversedString(text.left(qsizetype(p + l)));
    GMTokenizer tokenizer(stretch);
    GMDelimitState* delimit = tokenizer.delimitState();
    delimit->addStartMarkerEndMarkerAllowedCharacterSet(QString(ch), QString(forward ? closer : opener),
                                                        std::nullopt);
    delimit->setAllowsNestedMarkers(true);
    // Sends the bracket's character to the delimiter state, so that the first token read is the
    // bracketed stretch.
    tokenizer.setTokenizerStateFromTo(tokenizer.delimitStatePtr(), ch.unicode(), ch.unicode());
    GMTokenPtr first;
    try {
        first = tokenizer.nextToken();
    } catch (const std::exception& ex) {
        qWarning("%s", ex.what());
        return none;
    }
    if (!first || first->isEOF() || !first->isDelimitedString())
        return none;
    const QString& s = first->stringValue();
    const auto f = std::uint64_t(s.size());
    // A stretch that runs to the end without its partner has no match.
    if (f < 2 || s.back() != (forward ? closer : opener))
        return none;
    // In "f(a)" with p at 3, the reversed text is ")a(f" and the token ")a(" has f = 3. The range
    // is then {3 + 1 - 3, 3}, or {1, 3}, which covers "(a)" in document order.
    return forward ? platform::Range{p, f} : platform::Range{p + l - f, f};
}

// Must run after the move, since it reads the caret's new place. A step right from 4 to 5 crossed
// character 4, one before the caret; a step left from 5 to 4 crossed character 4, right at the
// caret.
void LXTextView::flashIfCrossedBrace(bool movedRight) {
    const platform::Range sel = selectedRange();
    if (sel.length != 0)
        return;
    const std::int64_t index = movedRight ? std::int64_t(sel.location) - 1 : std::int64_t(sel.location);
    if (index < 0 || std::uint64_t(index) >= textLength())
        return;
    // The grammar's braces are a list separated by spaces, and the character must equal one whole
    // entry of it.
    if (!marker(&LXGrammarMarkers::braces)
             .split(u' ', Qt::SkipEmptyParts)
             .contains(QString(characterAtIndex(std::uint64_t(index)))))
        return;
    const platform::Range match = sentinelRangeForRange({std::uint64_t(index), 1});
    if (match.isNotFound())
        return;
    // The partner is the opposite end of the match. For the match {1, 3}, index 1 leads to 3 and
    // index 3 leads back to 1.
    const std::uint64_t other =
        match.location == std::uint64_t(index) ? match.location + match.length - 1 : match.location;
    showFindIndicatorForRange({other, 1});
}

void LXTextView::keepFinalCaretAcrossMove(std::uint64_t selectionEndBefore) {
    // The snippet's final caret is counted from the selection's end: a move of the caret by
    // any characters (a bracket among them) leaves the place it stands for where it was.
    if (m_triggerStack.isEmpty() || !m_triggerStack.last().isLast())
        return;
    const platform::Range sel = selectedRange();
    const std::uint64_t after = sel.location + sel.length;
    // A caret going from 10 to 11 adds -1 to the stored distance. fireCurrentTrigger() adds that
    // distance to the selection's end, so the sum names the same place as before.
    m_triggerStack.last().incrementNextRangeLocationBy(std::int64_t(selectionEndBefore) -
                                                       std::int64_t(after));
}

// Moves -------------------------------------------------------------------------------------------

bool LXTextView::cursorMoved() {
    // Runs before a move and returns true when the key was spent on taking back the inline
    // suggestion. Some callers then stop; others ignore the result and move as well, so a new
    // caller has to choose.
    m_isSelectionFromTrigger = false;
    bool consumed = false;
    if (isListShown()) {
        // The move takes back the pop-up's inline suggestion instead of moving.
        closeList();
        QTextCursor c = textCursor();
        if (c.hasSelection()) {
            c.removeSelectedText();
            setTextCursor(c);
        }
        consumed = true;
    }
    killAutocompletionTimer();
    closeList();
    // With nothing selected, the next extending move must choose its own fixed end. While a
    // selection stands, the anchor is kept so that moves can grow and shrink it from the same
    // side.
    if (selectedRange().length == 0)
        clearAnchorLocation();
    updateTriggerAttrs();
    return consumed;
}

// The counterpart of cursorMoved() for moves toward the end of the text: the suggestion is kept,
// and nothing is returned, so the caller's move goes ahead in either case.
void LXTextView::cursorMovedForward() {
    m_isSelectionFromTrigger = false;
    if (isListShown()) {
        // The inline suggestion stays as typed text.
        closeList();
        if (m_viewController)
            m_viewController->refresh();
    }
    if (selectedRange().length == 0)
        clearAnchorLocation();
    updateTriggerAttrs();
}

void LXTextView::updateTriggerAttrs() {
    if (m_triggerStack.isEmpty())
        return;
    if (m_viewController)
        m_viewController->setDefaultAttributesInRange(selectedRange());
    viewport()->update();
}

// Does a move with Qt's cursor operations; collapse set to false keeps the anchor and so extends
// the selection. Up and down are first offered to the long-line code, which returns true when it
// has dealt with them.
void LXTextView::platformMove(QTextCursor::MoveOperation op, bool collapse) {
    const LongLineScrollGuard settle(*this);
    if ((op == QTextCursor::Up || op == QTextCursor::Down) &&
        moveVerticallyAcrossLongLine(op == QTextCursor::Down, !collapse))
        return;
    QTextCursor c = textCursor();
    // A selection about to collapse is left to the branch below, which needs no step from one
    // character to the next.
    if ((op == QTextCursor::NextCharacter || op == QTextCursor::PreviousCharacter) && isInLongLine(c) &&
        !(collapse && c.hasSelection())) {
        // One character on, without the text system's analysis of the whole line.
        c.setPosition(longLineStep(c.position(), op == QTextCursor::NextCharacter),
                      collapse ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
        setTextCursor(c);
        return;
    }
    if (collapse && c.hasSelection() &&
        (op == QTextCursor::NextCharacter || op == QTextCursor::PreviousCharacter)) {
        // Left and right drop a selection onto its near edge without a further step: with 3 to 7
        // selected, right gives 7 and left gives 3.
        c.setPosition(op == QTextCursor::NextCharacter ? c.selectionEnd() : c.selectionStart());
    } else {
        c.movePosition(op, collapse ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
    }
    setTextCursor(c);
}

// The selection's end is read between settling the pop-up and moving, because
// keepFinalCaretAcrossMove() needs the distance this move alone covers. The brace flash comes
// last, as it reads the new caret.
void LXTextView::moveRight() {
    cursorMovedForward();
    const std::uint64_t before = selectedRange().end();
    platformMove(QTextCursor::NextCharacter);
    keepFinalCaretAcrossMove(before);
    flashIfCrossedBrace(true);
}

void LXTextView::moveLeft() {
    if (cursorMoved())
        return;
    const std::uint64_t before = selectedRange().end();
    platformMove(QTextCursor::PreviousCharacter);
    keepFinalCaretAcrossMove(before);
    flashIfCrossedBrace(false);
}

// Leaves the snippet for good. With the stack emptied first, the updateTriggerAttrs() call inside
// cursorMoved() has nothing to do. The result is ignored, so the caret moves even when a
// suggestion was just taken back.
void LXTextView::moveUp() {
    m_isSelectionFromTrigger = false;
    clearTriggerStack();
    cursorMoved();
    platformMove(QTextCursor::Up);
}

void LXTextView::moveDown() {
    m_isSelectionFromTrigger = false;
    clearTriggerStack();
    cursorMoved();
    platformMove(QTextCursor::Down);
}

// The three flags of customMoveRight() are direction, sub-word and extend; the word and sub-word
// moves here differ in these and in how they settle the pop-up.
void LXTextView::moveWordRight() {
    cursorMovedForward();
    if (m_tokenizer)
        customMoveRight(true, false, false);
    else
        platformMove(QTextCursor::NextWord);
}

void LXTextView::moveWordLeft() {
    cursorMoved();
    if (m_tokenizer)
        customMoveRight(false, false, false);
    else
        platformMove(QTextCursor::PreviousWord);
}

void LXTextView::moveWordRightAndModifySelection() {
    if (cursorMoved())
        return;
    if (m_tokenizer)
        customMoveRight(true, false, true);
    else
        platformMove(QTextCursor::NextWord, false);
}

void LXTextView::moveWordLeftAndModifySelection() {
    cursorMoved();
    if (m_tokenizer)
        customMoveRight(false, false, true);
    else
        platformMove(QTextCursor::PreviousWord, false);
}

void LXTextView::moveToRightEndOfLine() {
    clearTriggerStack();
    cursorMovedForward();
    platformMove(QTextCursor::EndOfBlock);
}

void LXTextView::moveToLeftEndOfLine() {
    clearTriggerStack();
    cursorMoved();
    platformMove(QTextCursor::StartOfBlock);
}

// Unlike the plain line-end moves, the extending ones keep the trigger stack, so a snippet goes on
// while its text is being selected.
void LXTextView::moveToRightEndOfLineAndModifySelection() {
    if (cursorMoved())
        return;
    customMoveToEndOfLineAndModifySelection(true);
}

void LXTextView::moveToLeftEndOfLineAndModifySelection() {
    cursorMoved();
    customMoveToEndOfLineAndModifySelection(false);
}

// Switches between the line's first text and its true start. With a line from 20 and text from 24,
// a caret at 24 goes to 20, and one at 20 or 30 goes to 24. On a line without indentation both are
// the same place.
std::uint64_t LXTextView::lineHomeOf(std::uint64_t from, std::uint64_t* firstText) const {
    const std::uint64_t start = lineStartOfIndex(from);
    const std::uint64_t length = textLength();
    std::uint64_t first = start;
    while (first < length && isBlank(characterAtIndex(first)))
        ++first;
    if (firstText)
        *firstText = first;
    return from == first ? start : first;
}

void LXTextView::moveToBeginningOfLineText(bool modifySelection) {
    if (!modifySelection) {
        clearTriggerStack();
        cursorMoved();
        setSelectedRange({lineHomeOf(std::uint64_t(textCursor().position())), 0});
        return;
    }
    cursorMoved();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, e = loc + sel.length;
    if (e > textLength())
        return;
    // No anchor means that no extension is under way: the selection's end becomes the fixed side
    // and its start moves.
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = e;
    if (m_anchorLocation >= e) {
        // The selection's start moves; its end stays (past it only from inside the indentation).
        const std::uint64_t to = lineHomeOf(loc);
        // Inside the indentation the target can lie past the fixed end. A caret at 21 with text
        // from 24 selects {21, 3}, so the range is turned round to keep the length from going
        // below zero.
        setSelectedRange(to <= e ? platform::Range{to, e - to} : platform::Range{e, to - e});
        return;
    }
    // The selection grew to the right: its end moves, back to the anchor at most on the way to
    // the line's text (so Shift+Home takes back a Shift+End), past it on to the line's start.
    const std::uint64_t anchor = m_anchorLocation;
    std::uint64_t first = 0;
    const std::uint64_t to = lineHomeOf(e, &first);
    // With text from 24, an anchor at 26 and the end at 40, the target 24 lies before the anchor,
    // so the selection closes to {26, 0}. If the end already stands at 24, the target is the
    // line's start and the selection may cross the anchor: anchor 21 and start 20 give {20, 1}.
    if (e == first)
        setSelectedRange(to <= anchor ? platform::Range{to, anchor - to}
                                      : platform::Range{anchor, to - anchor});
    else
        setSelectedRange({anchor, to > anchor ? to - anchor : 0});
}

void LXTextView::moveToBeginningOfDocument(bool modifySelection) {
    clearTriggerStack();
    // A suggestion taken back uses up the plain move, while the extending one still goes on to the
    // start.
    if (cursorMoved() && !modifySelection)
        return;
    platformMove(QTextCursor::Start, !modifySelection);
}

void LXTextView::moveToEndOfDocument(bool modifySelection) {
    clearTriggerStack();
    cursorMovedForward();
    platformMove(QTextCursor::End, !modifySelection);
}

// Without a tokenizer there are no sub-words, and the sub-word moves fall back to the ends of the
// line.
void LXTextView::moveSubwordRight() {
    cursorMovedForward();
    if (m_tokenizer)
        customMoveRight(true, true, false);
    else
        platformMove(QTextCursor::EndOfBlock);
}

void LXTextView::moveSubwordLeft() {
    cursorMoved();
    if (m_tokenizer)
        customMoveRight(false, true, false);
    else
        platformMove(QTextCursor::StartOfBlock);
}

void LXTextView::moveSubwordRightAndModifySelection() {
    if (cursorMoved())
        return;
    if (m_tokenizer)
        customMoveRight(true, true, true);
    else
        customMoveToEndOfLineAndModifySelection(true);
}

void LXTextView::moveSubwordLeftAndModifySelection() {
    cursorMoved();
    if (m_tokenizer)
        customMoveRight(false, true, true);
    else
        customMoveToEndOfLineAndModifySelection(false);
}

void LXTextView::moveRightAndModifySelection() {
    cursorMovedForward();
    customMoveSingleAndModifySelection(true);
}

void LXTextView::moveLeftAndModifySelection() {
    if (cursorMoved())
        return;
    customMoveSingleAndModifySelection(false);
}

// Moves one end by a single position, and the anchor tells which. With anchor 5 and {3, 2}
// selected, right shrinks to {4, 1} and left grows to {2, 3}. Callers settle the pop-up first,
// which also clears the anchor of an empty selection, so the shrinking branches have a length to
// take from.
void LXTextView::customMoveSingleAndModifySelection(bool right) {
    m_isSelectionFromTrigger = false;
    m_defHoverModifierActive = false;
    clearDefTokenRange();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, len = sel.length, e = loc + len;
    const auto L = textLength();
    if (e > L)
        return;
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = right ? loc : e;
    if (right) {
        if (loc < m_anchorLocation)
            setSelectedRange({loc + 1, len - 1});
        else if (e < L)
            setSelectedRange({loc, len + 1});
    } else {
        if (e > m_anchorLocation)
            setSelectedRange({loc, len - 1});
        else if (loc > 0)
            setSelectedRange({loc - 1, len + 1});
    }
}

void LXTextView::customMoveToEndOfLineAndModifySelection(bool right) {
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, e = loc + sel.length;
    if (e > textLength())
        return;
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = right ? loc : e;
    // Only the lines at the selection's ends are read, so a very large text is not copied.
    auto contentEnd = [&](std::uint64_t i) { return lineEndOfIndex(i); };
    auto lineStart = [&](std::uint64_t i) { return lineStartOfIndex(i); };
    if (right) {
        if (m_anchorLocation <= loc) {
            setSelectedRange({loc, contentEnd(e) - loc});
        } else {
            // Against the moving end: the start moves right by the end's column.
            const std::uint64_t start = std::min(loc + (e - lineStart(e)), e);
            // With 10 to 25 selected and the end's line starting at 20, the end's column is 5, so
            // the start goes to 15. The cap at e keeps the length from wrapping below zero.
            setSelectedRange({start, e - start});
        }
    } else {
        if (m_anchorLocation >= e) {
            const std::uint64_t start = lineStart(loc);
            setSelectedRange({start, e - start});
        } else {
            // The end moves back by the distance from the selection's start to the end of that
            // line: 10 to 25 with a line end at 18 loses 8 and leaves {10, 7}. Within a single
            // line the cap applies and the selection becomes empty.
            const std::uint64_t cut = std::min(contentEnd(loc) - loc, e - loc);
            setSelectedRange({loc, e - loc - cut});
        }
    }
}

namespace {
// A token move reads whole lines from this far around the selection, further when no token
// stops it there; on a text this short that is the whole text.
constexpr std::uint64_t kTokenMoveReach = 4096;
} // namespace

// Makes the replacements QTextDocument::toPlainText() makes for these characters. Each is one for
// one, so an index into the result is still an index into the range.
QString LXTextView::plainTextInRange(platform::Range range) const {
    QString text = textInRange(range);
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::Nbsp:
            c = u' ';
            break;
        case QChar::LineSeparator:
        case 0xfdd0: // the text document's frame marks
        case 0xfdd1:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return text;
}

// Moves by tokens, or by parts of words with moveSubword. A plain or growing move goes to the far
// edge of the next token that is not whitespace; a shrinking one gives up the token at the moving
// end. If no case applies, the selection stays as it was.
void LXTextView::customMoveRight(bool right, bool moveSubword, bool modify) {
    m_isSelectionFromTrigger = false;
    m_defHoverModifierActive = false;
    clearDefTokenRange();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location, e = loc + sel.length;
    const std::uint64_t L = textLength();
    if (loc == kNotFound || e > L)
        return;
    if (m_anchorLocation == kNotFound)
        m_anchorLocation = right ? loc : e;
    const bool shrinking = modify && ((right && loc < m_anchorLocation) || (!right && m_anchorLocation < e));
    // True when the selection's end is what moves, false when its start does. It also picks how
    // words are cut, so in "foo_bar" a moving end stops after "foo" and a moving start stops
    // before "bar", whichever way the key points.
    const bool rightEndMoves = right != shrinking;

    // The tokens of the lines around the selection, widened until the token the move stops at
    // is among them (or the lines are the whole text): a move costs the same anywhere in a
    // large text.
    std::vector<Token> tokens;
    std::vector<int> at;
    platform::Range window;
    int t1 = -1, t2 = -1, prev = -1, next = -1;
    for (std::uint64_t reach = kTokenMoveReach;; reach *= 4) {
        // Taking off at most loc keeps the unsigned start from wrapping near the beginning of the
        // text.
        const std::uint64_t from = loc - std::min(loc, reach);
        window = fullLinesRange({from, std::min(L, e + reach) - from});
        tokens = tokensOfString(plainTextInRange(window), moveSubword, rightEndMoves);
        // Tokens are counted from the window's start; from here on they hold document offsets like
        // loc and e.
        for (Token& token : tokens)
            token.offset += window.location;
        // Maps each position of the window to the index of its token, so the searches below go by
        // character. A position without a token stays at -1.
        at.assign(std::size_t(window.length), -1);
        for (int i = 0; i < int(tokens.size()); ++i)
            for (std::uint64_t k = tokens[i].offset; k < tokens[i].end() && k < window.end(); ++k)
                at[std::size_t(k - window.location)] = i;
        auto tokenAt = [&](std::int64_t k) {
            return k >= std::int64_t(window.location) && std::uint64_t(k) < window.end()
                       ? at[std::size_t(std::uint64_t(k) - window.location)]
                       : -1;
        };
        auto isWs = [&](int i) { return tokens[std::size_t(i)].type == GMTokenTypeWhitespace; };
        t1 = tokenAt(std::int64_t(loc));
        // The token of the last selected character, one before e, since e itself may already
        // belong to the token after the selection.
        t2 = sel.length == 0 ? t1 : tokenAt(std::int64_t(e) - 1);
        prev = -1;
        // The search starts at the character before the selection, so a caret inside a token finds
        // that same token and goes to its start. In "foo bar" a caret at 5 goes to 4, and from
        // there over the space to 0.
        for (std::int64_t k = std::int64_t(loc) - 1; k >= std::int64_t(window.location); --k)
            if (int i = tokenAt(k); i >= 0 && !isWs(i)) {
                prev = i;
                break;
            }
        next = -1;
        for (std::uint64_t k = e; k < window.end(); ++k)
            if (int i = tokenAt(std::int64_t(k)); i >= 0 && !isWs(i)) {
                next = i;
                break;
            }
        const bool wholeText = window.location == 0 && window.end() >= L;
        // Reaching the edge of the text in the direction of the move also ends the widening, since
        // no further token can come from that side.
        const bool stopFound = right ? (next >= 0 || window.end() >= L) : (prev >= 0 || window.location == 0);
        if (wholeText || stopFound)
            break;
    }

    platform::Range result = sel;
    // Both ends lie in one token, so giving it up leaves nothing and the caret lands on the fixed
    // end. This case must come first: it ensures that the shrinking branches below meet two
    // different tokens and their lengths do not wrap.
    if (shrinking && t1 == t2 && t1 >= 0) {
        result = right ? platform::Range{e, 0} : platform::Range{loc, 0};
    } else if (!right && shrinking && t2 >= 0) {
        // With "foo bar" selected from 0, the last token starts at 4, so the selection shrinks to
        // {0, 4} and keeps the space.
        result = {loc, tokens[std::size_t(t2)].offset - loc};
    } else if (!right && !shrinking && prev >= 0) {
        const std::uint64_t s = tokens[std::size_t(prev)].offset;
        result = modify ? platform::Range{s, e - s} : platform::Range{s, 0};
    } else if (right && shrinking && t1 >= 0) {
        const std::uint64_t s = tokens[std::size_t(t1)].end();
        result = {s, e - s};
    } else if (right && !shrinking && next >= 0) {
        const std::uint64_t s = tokens[std::size_t(next)].end();
        result = modify ? platform::Range{loc, s - loc} : platform::Range{s, 0};
    }
    setSelectedRange(result);
    scrollRangeToVisible(result);
}
