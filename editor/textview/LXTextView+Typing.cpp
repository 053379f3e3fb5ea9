// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Typing with paired brackets and quotes, Backspace with soft tabs and pairs, indent, outdent
// and comment toggling of line blocks, and cut and paste.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "platform/SettingsStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

using namespace LXTextViewCharacters;

namespace {
// How far before the caret a typed closer or quote looks for the opener it closes.
constexpr std::uint64_t kOpenerReach = 16384;
} // namespace

// Typing, deletion and line blocks ----------------------------------------------------------------

void LXTextView::deleteBackward() {
    // Read around the caret in place: a key never copies the whole text.
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location;
    if (loc == 0 && sel.length == 0) {
        textCursor().deletePreviousChar();
        return;
    }
    const std::uint64_t length = textLength();
    int extra = 0;
    if (sel.length > 0 && m_isSelectionFromTrigger && loc >= 2 && textInRange({loc - 2, 2}) == u", ")
        extra = 2;
    const QChar c = loc > 0 ? characterAtIndex(loc - 1) : QChar();
    // Soft-tab deletion needs blanks before the caret: the column (a walk back to the line's
    // start, the whole of a very long line) is only worked out after one.
    if (sel.length == 0 && isBlank(c)) {
        const std::uint64_t col = loc - lineStartOfIndex(loc);
        std::uint64_t span = col % tabWidth();
        if (span == 0)
            span = tabWidth();
        if (span <= col) {
            const QString before = textInRange({loc - span, span});
            if (std::all_of(before.begin(), before.end(), isBlank)) {
                lxReplaceCharactersInRangeWithStringAndSelectRange({loc - span, span}, QString(),
                                                                   {loc - span, 0});
                return;
            }
        }
    }
    if (sel.length == 0 && loc < length) {
        const QChar q = characterAtIndex(loc);
        const bool pair = (closerOf(c) != QChar() && closerOf(c) == q) || (c == u'<' && q == u'>') ||
                          (isQuote(c) && q == c);
        if (pair) {
            lxReplaceCharactersInRangeWithStringAndSelectRange({loc, 1}, QString(), {loc, 0});
            if (!m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
                m_triggerStack.last().incrementNextRangeLocationBy(-1);
        }
    }
    m_suppressCompletion = true;
    QTextCursor cursor = textCursor();
    const bool hadSelection = cursor.hasSelection();
    cursor.beginEditBlock();
    if (isInLongLine(cursor)) {
        // The character before the caret, found without analysing the whole line.
        if (!cursor.hasSelection())
            cursor.setPosition(longLineStep(cursor.position(), false), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        for (int i = 0; i < extra; ++i) {
            cursor.setPosition(longLineStep(cursor.position(), false), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    } else {
        cursor.deletePreviousChar();
        for (int i = 0; i < extra; ++i)
            cursor.deletePreviousChar();
    }
    cursor.endEditBlock();
    placeCaretAfterEdit(cursor, hadSelection);
}

void LXTextView::deleteWordBackward() {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    m_suppressCompletion = true;
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void LXTextView::deleteWordForward() {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    if (!cursor.hasSelection())
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void LXTextView::increseIndentOnSelectedLines() {
    closeList();
    if ((textLength() == 0))
        return;
    const platform::Range block = fullLinesRange(selectedRange());
    QString lines = textInRange({std::uint64_t(block.location), std::uint64_t(block.length)});
    if (!lines.isEmpty() && isNewline(lines.back()))
        lines.chop(1);
    const bool spaces =
        platform::SettingsStore::instance().boolValue(QStringLiteral("LXConvertTabsToSpaces"));
    const QString step = spaces ? QString(qsizetype(tabWidth()), u' ') : QStringLiteral("\t");
    QString result;
    // A line indented with tabs gets a tab: spaces before its tabs would make an indentation
    // Python refuses as inconsistent.
    for (const QString& line : lines.split(u'\n'))
        result += (line.startsWith(u'\t') ? QStringLiteral("\t") : step) + line + u'\n';
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result,
                                                       {block.location, std::uint64_t(result.size())});
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::decreaseIndentOnSelectedLines() {
    closeList();
    if ((textLength() == 0))
        return;
    const platform::Range block = fullLinesRange(selectedRange());
    QString lines = textInRange({std::uint64_t(block.location), std::uint64_t(block.length)});
    if (!lines.isEmpty() && isNewline(lines.back()))
        lines.chop(1);
    const auto width = qsizetype(tabWidth());
    QString result;
    for (const QString& line : lines.split(u'\n')) {
        if (!line.isEmpty() && isBlank(line.front())) {
            qsizetype n = 0;
            while (n < line.size() && n < width) {
                if (line.at(n) == u'\t') {
                    n = 1;
                    break;
                }
                if (!cIsSpace(line.at(n)))
                    break;
                ++n;
            }
            result += line.mid(n) + u'\n';
        } else {
            result += line + u'\n';
        }
    }
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result,
                                                       {block.location, std::uint64_t(result.size())});
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::toggleCommentsOnSelectedLines() {
    closeList();
    clearTriggerRendering();
    const platform::Range sel = selectedRange();
    const platform::Range block = fullLinesRange(sel);
    const QString blockText = textInRange({std::uint64_t(block.location), std::uint64_t(block.length)});
    if (blockText.isEmpty())
        return;
    const QString singleMarker = marker(&LXGrammarMarkers::singleLineComment);
    QStringList lines = blockText.split(u'\n');
    if (lines.size() > 1 && isNewline(blockText.back()))
        lines.removeLast();
    if (singleMarker.isEmpty()) {
        toggleBlockComment(block, lines);
        return;
    }

    qsizetype d = -1;
    for (const QString& line : lines) {
        qsizetype i = 0;
        while (i < line.size() && isWhitespaceOrNewline(line.at(i)))
            ++i;
        d = d < 0 ? i : std::min(d, i);
    }
    d = std::max<qsizetype>(d, 0);

    const QString mark = singleMarker + u' ';
    auto stripped = [](const QString& line) {
        return LXStringByTrimmingLeadingCharactersInSet(line, isWhitespaceOrNewline);
    };
    const QString first = stripped(lines.front());
    // A line commented by hand ("#word", no blank after the marker) counts as commented too.
    const bool commenting = first.trimmed().isEmpty() || !first.startsWith(singleMarker);
    QString result;
    qsizetype removedOnFirstLine = -1;
    for (const QString& line : std::as_const(lines)) {
        if (commenting) {
            result += line.left(d) + mark + line.mid(d) + u'\n';
        } else {
            const QString rest = stripped(line);
            if (rest.startsWith(singleMarker) && !line.trimmed().isEmpty()) {
                const qsizetype at = line.indexOf(singleMarker);
                const qsizetype removed = rest.startsWith(mark) ? mark.size() : singleMarker.size();
                if (removedOnFirstLine < 0)
                    removedOnFirstLine = removed; // the first line decided, so it is this one
                // Only the marker goes: a line commented at its own indentation keeps it.
                result += line.left(at) + line.mid(at + removed) + u'\n';
            } else {
                result += line + u'\n';
            }
        }
    }

    platform::Range newSelection{block.location, std::uint64_t(result.size())};
    if (sel.length == 0) {
        const platform::Range caretLine = fullLinesRange({sel.location, 0});
        const QString caretLineText = LXTrimmingLineEnds(
            textInRange({std::uint64_t(caretLine.location), std::uint64_t(caretLine.length)}));
        const std::uint64_t col = sel.location - caretLine.location;
        std::uint64_t caret = sel.location;
        if (caretLineText.isEmpty() || col >= std::uint64_t(d)) {
            if (commenting)
                caret += std::uint64_t(mark.size());
            else
                caret =
                    caret >= caretLine.location + std::uint64_t(std::max<qsizetype>(removedOnFirstLine, 0))
                        ? caret - std::uint64_t(std::max<qsizetype>(removedOnFirstLine, 0))
                        : caretLine.location;
        }
        newSelection = {caret, 0};
    }
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result, newSelection);
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::toggleBlockComment(platform::Range block, QStringList lines) {
    const QString start = marker(&LXGrammarMarkers::multiLineCommentStart);
    const QString end = marker(&LXGrammarMarkers::multiLineCommentEnd);
    if (start.isEmpty() || end.isEmpty())
        return;
    auto stripped = [](const QString& line) {
        return LXStringByTrimmingLeadingCharactersInSet(line, isWhitespaceOrNewline);
    };
    QString result;
    platform::Range selection;
    if (stripped(lines.front()).startsWith(start)) {
        lines.front().remove(start + u' ');
        lines.front().remove(start);
        lines.back().remove(u' ' + end);
        lines.back().remove(end);
        if (lines.size() > 1 && lines.front().trimmed().isEmpty())
            lines.removeFirst();
        result = lines.join(u'\n');
        const QString kept = LXStringByTrimmingTrailingCharactersInSet(result, isWhitespaceOrNewline);
        selection = {block.location, std::uint64_t(kept.trimmed().isEmpty() ? 0 : kept.size())};
    } else {
        const QString body = textInRange({std::uint64_t(block.location), std::uint64_t(block.length)});
        if (lines.size() == 1) {
            qsizetype d = 0;
            while (d < lines.front().size() && isWhitespaceOrNewline(lines.front().at(d)))
                ++d;
            result = lines.front().left(d) + start + u' ' + lines.front().mid(d) + u' ' + end + u'\n';
        } else {
            result = start + u'\n' + body + (body.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + end +
                     u'\n';
        }
        selection = {block.location, std::uint64_t(result.size())};
    }
    lxReplaceCharactersInRangeWithStringAndSelectRange(block, result, selection);
    if (m_viewController)
        m_viewController->refresh();
}

void LXTextView::showFindIndicatorForRange(platform::Range range) {
    m_lastFlashedRange = range;
    // A short-lived mark over the character, as a find indicator would show it.
    QTextEdit::ExtraSelection flash;
    flash.cursor = QTextCursor(document());
    flash.cursor.setPosition(int(range.location));
    flash.cursor.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
    flash.format.setBackground(QColor(255, 235, 0));
    m_flashSelections = {flash};
    updateExtraSelections();
    QTimer::singleShot(400, this, [this] {
        m_flashSelections.clear();
        updateExtraSelections();
    });
}

void LXTextView::insertText(const QString& typed) {
    m_wasJustSpace = typed == u" ";
    if (typed.size() != 1) {
        insertTyped(typed);
        m_suppressCompletion = false;
        return;
    }
    const QChar c = typed.front();
    const platform::Range sel = selectedRange();
    if (m_isSelectionFromTrigger && sel.length > 0 && c != u',' && c != u')' && !c.isSpace()) {
        // A placeholder that is only a separator (", " for the parameters after self) stands
        // for what may follow it: what is typed goes after it.
        const QString placeholder = textInRange(sel);
        if (placeholder.contains(u',') && std::all_of(placeholder.cbegin(), placeholder.cend(),
                                                      [](QChar k) { return k == u',' || k == u' '; })) {
            m_isSelectionFromTrigger = false;
            setSelectedRange({sel.location + sel.length, 0});
            insertText(typed);
            return;
        }
    }
    const std::uint64_t loc = sel.location;
    const std::uint64_t e = loc + sel.length;
    const std::uint64_t length = textLength();
    // Read in place: only a closer or a quote needs the text before the caret.
    const QChar p = loc > 0 ? characterAtIndex(loc - 1) : QChar();
    const QChar q = e < length ? characterAtIndex(e) : QChar();
    const bool quote = isQuote(c);
    const QChar opener = quote ? c : partnerOpenerOf(c);
    QChar partner;
    bool flashed = false;

    if (opener != QChar()) {
        // The unclosed opener is looked for in the lines before the caret, from a line start up
        // to kOpenerReach characters back: a key costs the same anywhere in a large text.
        const std::uint64_t start = lineStartOfIndex(std::min(loc, e - std::min(e, kOpenerReach)));
        const QString text = textInRange({start, e - start});
        const platform::Range open = rangeOfUnterminatedOpenBraceInString(text);
        if (!open.isNotFound() && text.at(qsizetype(open.location)) == opener) {
            showFindIndicatorForRange({start + open.location, 1});
            flashed = true;
        }
        // A closer or quote the editor put in is stepped over; typed over a selection of the
        // user's own, it takes the selection's place as any character does.
        if (q == c && (quote || !open.isNotFound()) && (sel.length == 0 || m_isSelectionFromTrigger)) {
            setSelectedRange({e + 1, 0});
            if (!m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
                m_triggerStack.last().incrementNextRangeLocationBy(-1);
            return;
        }
        // A quote after a letter or digit (an apostrophe in a word), in a
        // comment or a string of the line, or in a string that began on an earlier line (a
        // docstring, as the highlighter saw it) is typed alone; after a whole string prefix (f, rb)
        // it opens a string and is paired, and so it is in the braces of an f-string of the line,
        // which hold code (the highlighter colours the whole f-string as one string).
        const LineContext context =
            quote ? lineContextAt(text, loc - start, marker(&LXGrammarMarkers::singleLineComment))
                  : LineContext::Code;
        if (quote && p != c &&
            (!p.isLetterOrNumber() || endsWithStringPrefix(text, qsizetype(loc - start))) &&
            (context == LineContext::FStringField ||
             (context == LineContext::Code &&
              !(m_viewController && m_viewController->isInsideStringAtIndex(loc)))))
            partner = c;
    } else if (closerOf(c) != QChar()) {
        // In a comment, or the text of a string (of the line, or begun on an earlier line: a
        // docstring), a bracket is typed alone, as a quote is: the text is what was typed, with
        // no closer left behind when the string's own quote is typed (`"("`). A brace that opens
        // an f-string's field, and the brackets inside one, are code and paired; a selection is
        // wrapped.
        const std::uint64_t lineStart = lineStartOfIndex(loc - std::min(loc, kOpenerReach));
        const QString before = textInRange({lineStart, loc - lineStart});
        const QString commentMarker = marker(&LXGrammarMarkers::singleLineComment);
        const LineContext context = lineContextAt(before, loc - lineStart, commentMarker);
        const bool stringText =
            context == LineContext::String && sel.length == 0 &&
            lineContextAt(before + c, loc - lineStart + 1, commentMarker) != LineContext::FStringField;
        if (context != LineContext::Comment && !stringText &&
            !(context == LineContext::Code && m_viewController &&
              m_viewController->isInsideStringAtIndex(loc)))
            partner = closerOf(c);
    }

    QString insertion = typed;
    enum { None, Between, Wrapped } after = None;
    if (partner != QChar()) {
        if (sel.length == 0) {
            if (partner == q) {
                // c alone
            } else if (quote) {
                const bool roomy = e == length || m_isSelectionFromTrigger || q == u')' || q == u']' ||
                                   q == u'}' || isWhitespaceOrNewline(q);
                if (!flashed && roomy) {
                    insertion += partner;
                    after = Between;
                }
            } else {
                insertion += partner;
                after = Between;
            }
        } else if (m_isSelectionFromTrigger) {
            if (!flashed) {
                insertion += partner;
                after = Between;
            }
        } else {
            insertion = c + textCursor().selectedText() + (flashed ? QString() : QString(partner));
            after = Wrapped;
        }
        if (insertion.size() > 1 && !m_triggerStack.isEmpty() && m_triggerStack.last().isLast())
            m_triggerStack.last().incrementNextRangeLocationBy(1);
    }
    m_isSelectionFromTrigger = false;
    insertTyped(insertion);
    if (after == Between) {
        setSelectedRange({selectedRange().location - 1, 0});
        didInsertPairedCloser(selectedRange().location);
    } else if (after == Wrapped)
        setSelectedRange({loc, std::uint64_t(insertion.size())});
    m_suppressCompletion = false;
}

void LXTextView::cut() {
    const LongLineScrollGuard settle(*this);
    m_suppressNextListAppear = true;
    QPlainTextEdit::cut();
    clearTriggerRendering();
}

void LXTextView::insertFromMimeData(const QMimeData* source) {
    // Text copied from the start of a file may begin with its byte-order mark, the file's
    // encoding mark and no character of its text: in code it would stand unseen, and Python
    // refuses it there.
    if (source && source->hasText() && source->text().startsWith(QChar(0xFEFF))) {
        QMimeData text;
        text.setText(source->text().mid(1));
        QPlainTextEdit::insertFromMimeData(&text);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void LXTextView::paste() {
    const LongLineScrollGuard settle(*this);
    m_suppressNextListAppear = true;
    QPlainTextEdit::paste();
    clearTriggerRendering();
}
