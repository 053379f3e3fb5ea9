// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Tab and the three kinds of line break: Return with the line's indentation (a step in after a
// block's start, out after its end, under an open bracket), Ctrl+Return with the statement's
// terminator, and Alt+Return, which leaves a snippet's arguments.
#include "editor/textview/LXTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/support/LXLineEnds.h"
#include "editor/textview/LXTextViewCharacters.h"
#include "parsing/tokenizer/GMToken.h"
#include "platform/SettingsStore.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace LXTextViewCharacters;

namespace {
// A header split over lines is looked for this many lines (and characters) above the caret.
constexpr int kStatementLineReach = 50;
constexpr std::uint64_t kStatementReach = 16384;

// Whether the statement before the caret (its comment taken off) ends a Python block (a pass,
// continue or break statement at its end, or a return or raise statement), so that Return steps
// the next line out. Whole words only: `compass` is a name.
bool endsPythonBlock(const QString& p) {
    const auto endsWithWord = [&p](QStringView word) {
        return p.endsWith(word) &&
               (p.size() == word.size() || !isIdentifierCharacter(p.at(p.size() - word.size() - 1)));
    };
    if (endsWithWord(u"pass") || endsWithWord(u"continue") || endsWithWord(u"break"))
        return true;
    const QString statement = p.trimmed();
    const auto beginsWithWord = [&statement](QStringView word) {
        return statement.startsWith(word) &&
               (statement.size() == word.size() || !isIdentifierCharacter(statement.at(word.size())));
    };
    return beginsWithWord(u"return") || beginsWithWord(u"raise");
}
} // namespace

void LXTextView::insertTab() {
    if (acceptCompletion() || fireCurrentTrigger())
        return;
    // Tab on a selection of several lines indents them, as Shift+Tab outdents.
    if (countNewlines(textCursor().selectedText()) > 0) {
        increseIndentOnSelectedLines();
        return;
    }
    if (platform::SettingsStore::instance().integerValue(QStringLiteral("LXConvertTabsToSpaces")) != 0)
        insertTyped(QString(qsizetype(tabWidth()), u' '));
    else
        insertTyped(QStringLiteral("\t"));
}

QString LXTextView::whitespacePrefixOnLineAtRange(platform::Range range) const {
    if (range.length == 0)
        return {};
    const QString lineText =
        LXTrimmingLineEnds(textInRange({std::uint64_t(range.location), std::uint64_t(range.length)}));
    qsizetype n = 0;
    while (n < lineText.size() && cIsSpace(lineText.at(n)))
        ++n;
    return n == 0 ? QString() : lineText.left(n);
}

std::pair<QStringList, QStringList> LXTextView::bracePairs() const {
    const QStringList parts = marker(&LXGrammarMarkers::braces)
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList openers, closers;
    if (parts.size() % 2 != 0)
        return {};
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        openers << parts.at(i);
        closers << parts.at(i + 1);
    }
    return {openers, closers};
}

platform::Range LXTextView::rangeOfUnterminatedOpenBraceInString(const QString& text) const {
    const platform::Range none{kNotFound, 0};
    if (text.isEmpty())
        return none;
    const auto [openers, closers] = bracePairs();
    if (openers.isEmpty())
        return none;
    const std::vector<Token> tokens = tokensOfString(text);
    std::vector<std::uint64_t> stack;
    for (const Token& token : tokens) {
        if (openers.contains(token.text))
            stack.push_back(token.offset);
        else if (closers.contains(token.text) && !stack.empty())
            stack.pop_back();
    }
    if (!stack.empty())
        return {stack.back(), 1};
    if (!tokens.empty()) {
        // A string still open at the end of the text. A prefixed string (f"…", rb'…') is read
        // as a delimited string; its opening quote is the one after the prefix. A triple-quoted
        // string is a token only when it is closed.
        const Token& last = tokens.back();
        if (last.type == GMTokenTypeQuotedString || last.type == GMTokenTypeDelimitedString) {
            qsizetype quoteAt = 0;
            while (quoteAt < last.text.size() && quoteAt < 2 && last.text.at(quoteAt).isLetter())
                ++quoteAt;
            const QStringView body = QStringView(last.text).mid(quoteAt);
            const bool triple = body.size() >= 3 && body.at(1) == body.front() && body.at(2) == body.front();
            if (!body.isEmpty() && isQuote(body.front()) && !triple && body.size() > 1 &&
                body.front() != body.back())
                return {last.offset + std::uint64_t(quoteAt), 1};
        }
    }
    return none;
}

std::uint64_t LXTextView::statementStartOfLine(std::uint64_t lineStart, std::uint64_t loc) const {
    // Named copies rather than a structured binding: the lambda below captures them.
    const auto pairs = bracePairs();
    const QStringList& openers = pairs.first;
    const QStringList& closers = pairs.second;
    // How many closers of the text close a bracket opened before it.
    const auto unmatchedClosers = [&](std::uint64_t from) {
        int depth = 0;
        int unmatched = 0;
        for (const Token& token : tokensOfString(textInRange({from, loc - from}))) {
            if (openers.contains(token.text))
                ++depth;
            else if (closers.contains(token.text))
                depth > 0 ? --depth : ++unmatched;
        }
        return unmatched;
    };
    std::uint64_t start = lineStart;
    for (int lines = 0; lines <= kStatementLineReach && loc - start <= kStatementReach; ++lines) {
        if (unmatchedClosers(start) == 0)
            return start;
        if (start == 0)
            break;
        start = lineStartOfIndex(start - 1);
    }
    return lineStart;
}

QString LXTextView::textWithoutTrailingComment(const QString& text) const {
    if (!m_tokenizer)
        return LXStringByTrimmingTrailingCharactersInSet(text, isWhitespaceOrNewline);
    const std::vector<Token> tokens = tokensOfString(text);
    auto last = tokens.rbegin();
    while (last != tokens.rend() && (last->type == GMTokenTypeWhitespace || last->type == GMTokenTypeComment))
        ++last;
    return last == tokens.rend() ? QString() : text.left(qsizetype(last->end()));
}

void LXTextView::insertNewline() {
    if (acceptCompletion())
        return;
    if (!m_triggerStack.isEmpty()) {
        // Return runs the innermost snippet through its remaining placeholders to its end.
        const qsizetype depth = m_triggerStack.size();
        bool fired = false;
        bool failed = false;
        while (m_triggerStack.size() == depth && m_triggerStack.last().hasMoreRanges()) {
            if (!fireCurrentTrigger()) {
                failed = true;
                break;
            }
            fired = true;
        }
        if (fired && !failed) {
            m_isSelectionFromTrigger = false;
            return;
        }
    }
    // Only the caret's line is read: a key never copies the whole text.
    const std::uint64_t L = textLength();
    const platform::Range sel = selectedRange();
    const std::uint64_t loc = sel.location;
    const bool skipIndent = L == 0 || sel.length != 0 || (loc > 0 && isNewline(characterAtIndex(loc - 1)));

    QString indentation;
    bool dedent = false;
    bool blockStart = false;
    bool blockEnd = false;
    const std::uint64_t lineStart = lineStartOfIndex(loc);
    const QString P = skipIndent ? QString() : textInRange({lineStart, loc - lineStart});
    // A line break inside a triple-quoted string: its quotes, brackets and colons are text that
    // opens nothing, so the new line keeps the line's own indentation. The string is one this
    // line opens, or one the line began in as the text was last highlighted (the highlighter
    // sees a docstring that began lines before).
    const bool inString =
        !skipIndent && m_viewController && m_viewController->grammarName() == u"py" &&
        (opensTripleQuotedString(P) || (lineStart > 0 && m_viewController->isInsideStringAtIndex(lineStart) &&
                                        !P.contains(u"\"\"\"") && !P.contains(u"'''")));
    if (inString) {
        indentation = whitespacePrefixOnLineAtRange(fullLinesRange({lineStart, 0}));
    } else if (!skipIndent) {
        const platform::Range open = rangeOfUnterminatedOpenBraceInString(P);
        // The statement the line ends: from the line that opened the brackets this line closes
        // (a header split over lines), up to the caret, without a comment at its end.
        const std::uint64_t statementStart =
            open.isNotFound() ? statementStartOfLine(lineStart, loc) : lineStart;
        const QString statement =
            statementStart == lineStart ? P : textInRange({statementStart, loc - statementStart});
        const QString code = textWithoutTrailingComment(statement);
        // A return or raise whose brackets are still open goes on: its next line is no step out.
        dedent = open.isNotFound() && m_viewController && m_viewController->grammarName() == u"py" &&
                 endsPythonBlock(code);
        if (!open.isNotFound()) {
            // Under the bracket: the line's own leading blanks (its tabs), then spaces.
            qsizetype lead = 0;
            while (lead < qsizetype(open.location) && isBlank(P.at(lead)))
                ++lead;
            indentation = P.left(lead) + QString(qsizetype(open.location + 1) - lead, u' ');
        } else {
            const platform::Range line = fullLinesRange({statementStart, 0});
            indentation = whitespacePrefixOnLineAtRange(line);
            const QString bs = marker(&LXGrammarMarkers::blockStart);
            const QString comment = marker(&LXGrammarMarkers::singleLineComment);
            if (!bs.isEmpty() && std::uint64_t(bs.size()) < L && loc >= std::uint64_t(bs.size())) {
                if (m_tokenizer)
                    blockStart = code.endsWith(bs); // `if x:  # note` opens a block; `# note:` does not
                else
                    blockStart =
                        textInRange({loc - std::uint64_t(bs.size()), std::uint64_t(bs.size())}) == bs &&
                        (comment.isEmpty() || !P.contains(comment));
            }
            const QString be = marker(&LXGrammarMarkers::blockEnd);
            blockEnd = !be.isEmpty() && loc > 0 && textInRange({loc, std::uint64_t(be.size())}) == be;
        }
    }

    QTextCursor block(document());
    block.beginEditBlock();
    insertTyped(QStringLiteral("\n"));
    if (!indentation.isEmpty()) {
        // One step out: a tab when the line is indented with tabs, else tabWidth spaces.
        if (dedent && indentation.endsWith(u'\t'))
            indentation.chop(1);
        else if (dedent && std::uint64_t(indentation.size()) >= tabWidth())
            indentation.remove(0, qsizetype(tabWidth()));
        if (!indentation.isEmpty())
            insertTyped(indentation);
    }
    if (blockStart) {
        // One step in, after the line's own indentation: a tab when that ends with a tab (spaces
        // before it would make an indentation Python refuses as inconsistent), else what Tab
        // inserts.
        if (indentation.endsWith(u'\t'))
            insertTyped(QStringLiteral("\t"));
        else
            insertTab();
    }
    if (blockEnd) {
        // The closing marker goes on a line of its own, the caret on the empty line between.
        insertTyped(QStringLiteral("\n"));
        const std::uint64_t back = selectedRange().location - 1;
        if (!indentation.isEmpty())
            insertTyped(indentation);
        setSelectedRange({back, 0});
    }
    if (skipIndent) {
        QTextCursor c = textCursor();
        if (c.block().text().trimmed().isEmpty()) {
            c.movePosition(QTextCursor::EndOfBlock);
            setTextCursor(c);
        }
    }
    block.endEditBlock();
}

void LXTextView::insertTerminatorAndNewline() {
    closeList();
    clearTriggerStack();
    const platform::Range lines = fullLinesRange(selectedRange());
    const QString lineText = LXStringByTrimmingTrailingCharactersInSet(
        LXTrimmingLineEnds(textInRange({std::uint64_t(lines.location), std::uint64_t(lines.length)})),
        isWhitespaceOrNewline);
    const auto n = std::uint64_t(lineText.size());
    QTextCursor c = textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::EndOfBlock);
    setTextCursor(c);
    const QString terminator = marker(&LXGrammarMarkers::statementTerminator);
    if ((m_currentModifiers & Qt::ShiftModifier) && !terminator.isEmpty() && !lineText.endsWith(terminator)) {
        const std::uint64_t at = lines.location + n;
        lxReplaceCharactersInRangeWithStringAndSelectRange({at, 0}, terminator,
                                                           {at + std::uint64_t(terminator.size()), 0});
    }
    insertNewline();
}

void LXTextView::insertNewlineIgnoringFieldEditor() {
    closeList();
    if (m_triggerStack.isEmpty()) {
        insertTyped(QStringLiteral("\n"));
        return;
    }
    m_triggerStack.removeLast();
    const QString text = string();
    std::uint64_t a = selectedRange().location;
    if (a >= 2 && text.mid(qsizetype(a - 2), 2) == u", ")
        a -= 2;
    std::uint64_t end = a;
    while (end < std::uint64_t(text.size()) && text.at(qsizetype(end)) != u')' &&
           !isNewline(text.at(qsizetype(end))))
        ++end;
    QTextCursor c = textCursor();
    c.setPosition(int(a));
    c.setPosition(int(end), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
    setSelectedRange({a + 1, 0});
    m_isSelectionFromTrigger = false;
    clearTriggerRendering();
}
