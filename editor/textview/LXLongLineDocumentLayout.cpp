// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXLongLineDocumentLayout.h"

#include "editor/textview/LXLongLineGeometry.h"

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
    // Connected before the text view's own listeners, whose restyle widens the change.
    connect(document, &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        m_toldEdit = Edit{position, removed, added};
    });
}

LXLongLineDocumentLayout::~LXLongLineDocumentLayout() = default;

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

qreal LXLongLineDocumentLayout::textOrigin() const {
    return document()->documentMargin();
}

const LXLongLineGeometry& LXLongLineDocumentLayout::geometry(const QTextBlock& block) const {
    const QTextDocument* doc = document();
    const QFont font = doc->defaultFont();
    const qreal tabs = doc->defaultTextOption().tabStopDistance();
    Measured& known = m_geometries[block.blockNumber()];
    if (!known.geometry || known.revision != block.revision() ||
        known.geometry->length() != block.length() - 1 || known.geometry->font() != font ||
        known.geometry->tabDistance() != tabs) {
        known.geometry = std::make_shared<LXLongLineGeometry>(block.text(), font, tabs, textOrigin());
        known.revision = block.revision();
    }
    return *known.geometry;
}

void LXLongLineDocumentLayout::markStylesChanged(QTextDocument* document, int from, int length) {
    auto* layout = qobject_cast<LXLongLineDocumentLayout*>(document->documentLayout());
    const bool was = layout && std::exchange(layout->m_restyling, true);
    document->markContentsDirty(from, length);
    if (layout)
        layout->m_restyling = was;
}

void LXLongLineDocumentLayout::followEdit(const QTextBlock& block, int from, int removed, int added) {
    // A key typed into a line of megabytes measures the characters around it, not the line.
    constexpr int kLongestFollowed = 4096;
    const auto known = m_geometries.find(block.blockNumber());
    if (known == m_geometries.end())
        return;
    bool followed = false;
    if (known->geometry && added <= kLongestFollowed && removed <= block.length()) {
        const QTextDocument* doc = document();
        QString inserted;
        inserted.reserve(added);
        for (int i = from; i < from + added; ++i)
            inserted += doc->characterAt(i);
        followed = known->geometry->followEdit(from - block.position(), removed, inserted) &&
                   known->geometry->length() == block.length() - 1;
    }
    if (followed)
        known->revision = block.revision();
    else
        m_geometries.erase(known);
}

void LXLongLineDocumentLayout::forgetGeometries() {
    m_geometries.clear();
    m_widestLongLine = -1;
}

void LXLongLineDocumentLayout::restyled(int from, int length) {
    // Styles never move a long line's characters: its geometry stays and the text system is
    // never asked to lay it out (it would analyse the whole line). The short lines around it
    // are laid out again by the plain-text layout, each run of them told as a change of its own.
    const QTextDocument* doc = document();
    const int end = std::min(from + length, doc->characterCount());
    int runStart = -1;
    const auto tellRun = [&](int runEnd) {
        if (runStart >= 0 && runEnd > runStart)
            QPlainTextDocumentLayout::documentChanged(runStart, 0, runEnd - runStart);
        runStart = -1;
    };
    bool longLine = false;
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < end;
         block = block.next()) {
        if (isLongLine(block)) {
            tellRun(block.position());
            longLine = true;
        } else if (runStart < 0) {
            runStart = std::max(from, block.position());
        }
    }
    tellRun(end);
    if (longLine)
        Q_EMIT update();
}

void LXLongLineDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    if (m_restyling) {
        // Told by markContentsDirty as `charsAdded` characters removed and added again.
        restyled(from, charsAdded);
        return;
    }
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const std::optional<Edit> told = std::exchange(m_toldEdit, std::nullopt);
    const QTextBlock first = doc->findBlock(from);
    // The lines the new text lies in; with the line count kept, the text replaced lay in them too.
    // (The removed count is no guide: a restyle in the same edit widens both counts to the line,
    // and after a deletion the removed count then reaches past the line's end.)
    const QTextBlock last = doc->findBlock(std::max(0, from + std::max(charsAdded, 1) - 1));
    if (first == last && blockCount == m_blockCount && isLongLine(first)) {
        // A change inside one long line, its line count kept: its geometry follows the edit as
        // the document told of it (or is measured again at the next question), and the scroll
        // range follows its width.
        if (told && told->position >= from && told->position + told->added <= from + charsAdded)
            followEdit(first, told->position, told->removed, told->added);
        else
            followEdit(first, from, charsRemoved, charsAdded);
        if (first.layout()->lineCount() > 0) {
            QTextBlock grown = first; // laid out while it was short
            grown.clearLayout();
        }
        const qreal before = m_widestLongLine;
        m_widestLongLine = -1;
        if (widestLongLine() != before)
            Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update();
        return;
    }
    // The plain-text layout takes a change as reaching `charsRemoved + charsAdded` characters
    // from its start, into the lines after the changed one when text was removed or restyled, and
    // then lays out and repaints the whole view. A change whose new text lies in one line, the
    // line count kept, is told as a change of that line alone: a typed key repaints its line.
    int removed = charsRemoved;
    int added = charsAdded;
    if (blockCount == m_blockCount && first == doc->findBlock(from + std::max(charsAdded, 1) - 1)) {
        removed = 0;
        added = std::max(charsAdded, 1);
    }
    // Lines came or went (their numbers moved), or a line changed to or from a long one.
    bool touchesLongLine = false;
    for (QTextBlock block = first; block.isValid() && !touchesLongLine; block = block.next()) {
        touchesLongLine = isLongLine(block);
        if (block == last)
            break;
    }
    const qreal widestBefore = m_widestLongLine;
    if (touchesLongLine || !m_geometries.isEmpty() || m_widestLongLine < 0)
        forgetGeometries();
    m_blockCount = blockCount;
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
    // The plain-text layout tells of widths it measured; a long line's coming or going is told
    // here.
    if (widestBefore != 0 && widestLongLine() != widestBefore)
        Q_EMIT documentSizeChanged(documentSize());
    // A long line is never laid out by the text system: one it had laid out while it was short
    // forgets those lines.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (isLongLine(block) && block.layout()->lineCount() > 0)
            block.clearLayout();
        if (block == last)
            break;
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

qreal LXLongLineDocumentLayout::widestLongLine() const {
    if (m_widestLongLine >= 0)
        return m_widestLongLine;
    m_widestLongLine = 0;
    const QTextDocument* doc = document();
    if (doc->characterCount() <= kLongLineLength)
        return 0;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        if (isLongLine(block) && block.isVisible())
            m_widestLongLine = std::max(m_widestLongLine, geometry(block).width() + 2 * textOrigin());
    }
    return m_widestLongLine;
}

QRectF LXLongLineDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!isLongLine(block) || !block.isVisible())
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    qreal height = lineHeight();
    if (!block.next().isValid())
        height += document()->documentMargin();
    return QRectF(0, 0, geometry(block).width() + 2 * textOrigin(), height);
}

QSizeF LXLongLineDocumentLayout::documentSize() const {
    QSizeF size = QPlainTextDocumentLayout::documentSize();
    size.setWidth(std::max(size.width(), widestLongLine()));
    return size;
}
