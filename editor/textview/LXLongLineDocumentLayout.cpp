// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXLongLineDocumentLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <utility>

LXLongLineDocumentLayout::LXLongLineDocumentLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document) {
    m_blockCount = document->blockCount();
}

bool LXLongLineDocumentLayout::isLongLine(const QTextBlock& block) {
    return block.isValid() && block.length() > kLongLineLength;
}

bool LXLongLineDocumentLayout::hasLongLine() const {
    const QTextDocument* doc = document();
    if (doc->characterCount() <= kLongLineLength)
        return false;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        if (isLongLine(block))
            return true;
    }
    return false;
}

void LXLongLineDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    // Every long line the change touches keeps its glyphs once laid out; a line edited down
    // to an ordinary one forgets them again, as every ordinary line does. (No other line is
    // given a layout object it does not have yet.)
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (isLongLine(block))
            block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
    if (first == last && !isLongLine(first) && first.length() + charsRemoved > kLongLineLength)
        first.layout()->setCacheEnabled(false);
    if (first == last && blockCount == m_blockCount && isLongLine(first)) {
        // A change inside one long line, its line count kept: the plain-text layout would lay
        // the line out again at once. Its old layout is dropped instead; the next question
        // about the line lays it out (and keeps the widest-line figure), and the view repaints.
        QTextBlock block = first;
        block.clearLayout();
        Q_EMIT update();
        return;
    }
    m_blockCount = blockCount;
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void LXLongLineDocumentLayout::setDefersLongLines(bool defers) {
    if (m_defersLongLines == defers)
        return;
    m_defersLongLines = defers;
    if (!defers && std::exchange(m_answeredUnlaidLine, false)) {
        // The lines answered from the font's height are laid out now, at their next question.
        Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update();
    }
}

qreal LXLongLineDocumentLayout::lineHeight() const {
    QTextLayout sample(QStringLiteral("x"), document()->defaultFont());
    sample.setCacheEnabled(true);
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1000);
    sample.endLayout();
    qreal height = line.height();
    if (line.leading() < 0)
        height += std::ceil(line.leading());
    return height;
}

QRectF LXLongLineDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    if (m_defersLongLines && isLongLine(block) && block.isVisible() && block.layout()->lineCount() == 0) {
        m_answeredUnlaidLine = true;
        qreal height = lineHeight();
        if (!block.next().isValid())
            height += document()->documentMargin();
        return QRectF(0, 0, 0, height);
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}
