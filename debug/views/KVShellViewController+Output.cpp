// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The shell's output: what is appended at the transcript's end, as a terminal shows it (line
// ends, carriage returns, long lines cut into rows, the control characters it does not draw).
#include "debug/views/KVShellViewController.h"

#include "debug/views/KVShellTextView.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/support/LXLineEnds.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

void KVShellViewController::append(const QString& string) {
    if (!m_textView)
        return;
    QString s = string;
    while (s.size() >= 4 && s.startsWith(QLatin1String("\r\n\r\n")))
        s.remove(0, 2);
    if (!s.isEmpty() && (s.at(0) == u'\r' || s.at(0) == u'\n') && lastCharacter() == u'\n') {
        qsizetype i = 0;
        while (i < s.size() && LXIsLineEnd(s.at(i)))
            ++i;
        s.remove(0, i);
    }
    appendText(s, false);
}

void KVShellViewController::appendOutput(const QString& string) {
    appendText(string, true);
}

void KVShellViewController::appendSentCommand(const QString& command) {
    if (!m_textView)
        return;
    appendText(command, false);
    std::uint64_t lastStart = 0;
    lastLineText(&lastStart);
    m_sentLineStart = lastStart;
}

QString KVShellViewController::overwrittenLine(QString line, qsizetype* column, QStringView text) {
    // As a terminal does: a carriage return takes the column back to the line's start, and
    // what follows writes over the characters there.
    qsizetype at = *column;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', from);
        const QStringView part = text.mid(from, cr < 0 ? text.size() - from : cr - from);
        if (!part.isEmpty()) {
            line.replace(at, std::min<qsizetype>(part.size(), line.size() - at), part.toString());
            at += part.size();
        }
        if (cr < 0)
            break;
        at = 0;
        from = cr + 1;
    }
    *column = at;
    return line;
}

QString KVShellViewController::withoutUndrawnControls(const QString& text, bool* bell) {
    // Tab and the line ends are drawn as a terminal draws them; the other C0 characters
    // (BEL, NUL, the form feed …) are not drawn at all.
    const auto undrawn = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != 0x0b && u != 0x0c;
    };
    if (std::none_of(text.begin(), text.end(), undrawn))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0x07 && bell)
            *bell = true;
        if (!undrawn(c))
            out += c;
    }
    return out;
}

void KVShellViewController::appendText(const QString& string, bool programOutput) {
    if (!m_textView)
        return;
    bool bell = false;
    QString s = withoutUndrawnControls(string, &bell);
    // The bell a program rings rings the desktop's.
    if (bell)
        platform::Presenter::instance().beep();
    const QChar last = lastCharacter();
    // The terminal does not echo commands, so the first output after one has no line end of
    // its own in front: it starts a line of its own rather than running on from the command.
    // A program's own line end there is a blank line it printed, so it gets one in front too.
    if (m_sentLineStart && !s.isEmpty() && (programOutput || !LXIsLineEnd(s.at(0))) && !last.isNull() &&
        !LXIsLineEnd(last))
        s.prepend(u'\n');
    // The document keeps lines apart by blocks: a terminal's CR LF is one line break.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextDocument* document = m_textView->document();
    // The output goes in at the end, or before the input the user is typing on the last line.
    const std::uint64_t insertionPoint = outputInsertionPoint();
    const bool beforeTyping = insertionPoint < std::uint64_t(std::max(0, document->characterCount() - 1));
    // A carriage return the last output left pending applies while nothing else changed the
    // last line since.
    const QTextBlock lastBlock = document->lastBlock();
    const qsizetype lastOutputLength = qsizetype(insertionPoint) - lastBlock.position();
    std::optional<qsizetype> column;
    if (m_outputColumn && m_outputColumn->revision == document->revision() &&
        m_outputColumn->column <= lastOutputLength)
        column = m_outputColumn->column;
    m_outputColumn.reset();
    // Output only adds at the end: the lines before the one it starts on keep their styles,
    // so a long run is not highlighted again from its first line at every piece.
    const int firstChangedBlock = std::max(0, document->blockCount() - 1);
    if (!s.isEmpty()) {
        const QTextCharFormat format =
            m_highlighter && !m_grammarName.isEmpty()
                ? LXCharFormatForStyle(m_highlighter->defaultAttributesForGrammarNamed(m_grammarName))
                : QTextCharFormat();
        QTextCursor cursor(document);
        cursor.setPosition(int(insertionPoint));
        std::vector<bool> rowBreaks;
        if (!s.contains(u'\r') && !column) {
            const QString rows = wrappedRows(s, lastOutputLength, longestRow, &rowBreaks);
            editAsOutput([&] { cursor.insertText(rows, format); });
        } else {
            // The last line and what follows it, each line written as a terminal writes it.
            qsizetype at = column.value_or(lastOutputLength);
            QString text;
            qsizetype from = 0;
            QString line = lastBlock.text().left(lastOutputLength);
            for (;;) {
                const qsizetype lf = s.indexOf(u'\n', from);
                const QStringView segment = QStringView(s).mid(from, lf < 0 ? s.size() - from : lf - from);
                line = overwrittenLine(line, &at, segment);
                if (lf < 0)
                    break;
                text += line;
                text += u'\n';
                line.clear();
                at = 0;
                from = lf + 1;
            }
            text += line;
            const QString rows = wrappedRows(text, 0, longestRow, &rowBreaks);
            cursor.setPosition(lastBlock.position(), QTextCursor::KeepAnchor);
            editAsOutput([&] { cursor.insertText(rows, format); });
            // A carriage return left pending goes back to the start of the last row, while the
            // line was not cut into rows.
            if (at < line.size() && (rowBreaks.empty() || !rowBreaks.back()))
                m_outputColumn = OutputColumn{document->revision(), at};
        }
        // The input being typed follows the output: typing still begins after it.
        if (beforeTyping)
            m_outputEnd = std::uint64_t(cursor.position());
        markRowBreaks(rowBreaks);
    }
    // Output, and whatever was typed before it, cannot be undone.
    document->clearUndoRedoStacks();
    refreshStartingAtBlock(firstChangedBlock);
    scrollToEndLater();
}

QString KVShellViewController::wrappedRows(QStringView text, qsizetype rowLength, qsizetype width,
                                           std::vector<bool>* rowBreaks, qsizetype lastRow) {
    rowBreaks->clear();
    width = std::max<qsizetype>(width, 1);
    QString out;
    out.reserve(text.size() + text.size() / width + 1);
    qsizetype row = rowLength;
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', from);
        QStringView line = text.mid(from, lf < 0 ? text.size() - from : lf - from);
        while (row + line.size() > width) {
            // Text short enough for a row starts a row of its own, so that a prompt arriving in
            // a piece of its own stays whole; longer text first fills the row it continues.
            qsizetype take = row > 0 && line.size() <= width ? 0 : std::max<qsizetype>(0, width - row);
            // The last row keeps at least a prompt's worth of the text.
            const qsizetype rest = line.size() - take;
            if (rest <= width && rest < lastRow)
                take = std::max<qsizetype>(0, line.size() - lastRow);
            // Never between the two halves of a surrogate pair.
            if (take > 0 && line.at(take - 1).isHighSurrogate() && line.at(take).isLowSurrogate())
                --take;
            // A row of its own always takes something, so the cutting ends.
            if (take == 0 && row == 0)
                take = line.size() > 1 && line.at(0).isHighSurrogate() && line.at(1).isLowSurrogate() ? 2 : 1;
            out += line.left(take);
            line = line.mid(take);
            if (line.isEmpty()) {
                row += take;
                break;
            }
            out += u'\n';
            rowBreaks->push_back(true);
            row = 0;
        }
        out += line;
        row += line.size();
        if (lf < 0)
            break;
        out += u'\n';
        rowBreaks->push_back(false);
        row = 0;
        from = lf + 1;
    }
    return out;
}

void KVShellViewController::markRowBreaks(const std::vector<bool>& rowBreaks) {
    // The blocks the breaks began are the last ones, in order (the oldest lines may have gone
    // at the front under the scroll-back limit).
    QTextBlock block = m_textView->document()->lastBlock();
    for (auto it = rowBreaks.crbegin(); it != rowBreaks.crend() && block.isValid();
         ++it, block = block.previous())
        KVShellTextView::setContinuesRow(block, *it);
}

void KVShellViewController::scrollToEndLater() {
    QPointer<KVShellTextView> textView = m_textView;
    platform::runOnMainQueueAfter(0, this, [textView] {
        if (textView)
            textView->verticalScrollBar()->setValue(textView->verticalScrollBar()->maximum());
    });
}
