// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXHighlightRenderer.h"

#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXPlaceholderFlags.h"
#include "editor/themes/LXTextStyleFormat.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <vector>

// Styles the text by setting format ranges on each block's QTextLayout, leaving the document's own
// character formats alone. A render replaces the styles of one stretch, keeps those on either side
// and tags each format with its selector, which selectorAt reads back. An overlay lies on top
// until a render covers its place, and followEditInLine shifts a line's ranges after an edit
// inside it. Whatever restyles text reports the stretch through markRestyled, except
// followEditInLine. Runs must come in ascending order, their offsets counted from `base`.
void LXHighlightRenderer::render(std::uint64_t base, std::uint64_t start, std::uint64_t end,
                                 const LXHighlightRuns& runs, const std::optional<QColor>& viewBackground,
                                 std::optional<int> generation) {
    if (!m_document || start >= end)
        return;
    // One format per style of the highlight, shared by all its runs.
    const std::vector<LXHighlightRuns::Slot>& table = runs.styleTable();
    // Sized once and never grown, so the references formatFor hands out stay valid for the whole
    // render.
    std::vector<std::optional<QTextCharFormat>> formatOfSlot(table.size());
    const auto formatFor = [&](qsizetype i) -> const QTextCharFormat& {
        std::optional<QTextCharFormat>& format = formatOfSlot[runs.slotNumberAt(i)];
        if (!format) {
            format = LXLayoutFormatForStyle(table[runs.slotNumberAt(i)].style, viewBackground);
            format->setProperty(StyleSelectorProperty, table[runs.slotNumberAt(i)].selector);
        }
        return *format;
    };
    // The lines whose styles changed, marked in stretches of neighbours.
    int dirtyFrom = -1;
    int dirtyTo = -1;
    // Reports the open stretch, if there is one, and closes it; -1 in dirtyFrom means none is
    // open. Changed blocks at 0 to 10 and 10 to 25 give one call with 0 and 25.
    const auto markDirty = [&] {
        if (dirtyFrom < 0)
            return;
        markRestyled(dirtyFrom, dirtyTo - dirtyFrom);
        dirtyFrom = dirtyTo = -1;
    };
    qsizetype runIndex = 0;
    const qsizetype runCount = runs.size();
    QList<QTextLayout::FormatRange> formats;
    QList<QTextLayout::FormatRange> tails;
    for (QTextBlock block = m_document->findBlock(int(start)); block.isValid(); block = block.next()) {
        const auto blockStart = std::uint64_t(block.position());
        if (blockStart >= end)
            break;
        const std::uint64_t blockEnd = blockStart + std::uint64_t(block.length());
        // Offsets within the block from here on. With start 105 and end 130, a block at 100 of
        // length 20 gets 5 to 20, and the next, at 120 with length 15, gets 0 to 10.
        const std::uint64_t from = std::max(start, blockStart) - blockStart;
        const std::uint64_t to = std::min(end, blockEnd) - blockStart;
        QTextLayout* layout = block.layout();
        const QList<QTextLayout::FormatRange> old = layout->formats();
        formats.clear();
        tails.clear();
        // The block's styles outside the re-styled stretch stay: those before it, the new ones,
        // then those after it, so that a block's ranges in order stay in order.
        for (const QTextLayout::FormatRange& range : old) {
            const auto a = std::uint64_t(range.start);
            const auto b = a + std::uint64_t(range.length);
            // A range can give both a head and a tail: 2 to 20 around a stretch of 5 to 9 leaves 2
            // to 5 and 9 to 20.
            if (a < from) {
                QTextLayout::FormatRange head = range;
                head.length = int(std::min(b, from) - a);
                formats.append(head);
            }
            if (b > to) {
                QTextLayout::FormatRange tail = range;
                tail.start = int(std::max(a, to));
                tail.length = int(b - std::max(a, to));
                tails.append(tail);
            }
        }
        // Passes the runs that end at or before this block for good. The loop below counts with
        // its own index, because a run reaching into the next block is needed again there.
        while (runIndex < runCount && base + runs.offsetAt(runIndex) + runs.lengthAt(runIndex) <= blockStart)
            ++runIndex;
        // Runs of one style that touch share a range: a line of a hundred thousand brackets is
        // a few ranges for the layout, not one per bracket.
        std::uint32_t lastSlot = std::uint32_t(-1);
        for (qsizetype i = runIndex; i < runCount; ++i) {
            const std::uint64_t runStart = base + runs.offsetAt(i);
            if (runStart >= blockStart + to)
                break;
            const std::uint64_t a = std::max(runStart, blockStart + from) - blockStart;
            const std::uint64_t b = std::min(runStart + runs.lengthAt(i), blockStart + to) - blockStart;
            // The run touches only the part of the block before the stretch, whose styles were
            // kept above.
            if (b <= a)
                continue;
            const std::uint32_t slot = runs.slotNumberAt(i);
            // lastSlot starts afresh in each block with a value no slot has, so formats.last() is
            // a run's range here, never a kept head. Runs at 4 to 5 and 5 to 6 of one slot become
            // a single range, 4 to 6.
            if (slot == lastSlot && std::uint64_t(formats.last().start + formats.last().length) == a) {
                formats.last().length = int(b) - formats.last().start;
                continue;
            }
            lastSlot = slot;
            QTextLayout::FormatRange range;
            range.start = int(a);
            range.length = int(b - a);
            range.format = formatFor(i);
            formats.append(range);
        }
        formats.append(tails);
        // Sorting a long line's thousands of ranges at every key cost more than styling them;
        // only ranges drawn over others (appended after them) leave the order to be put right.
        const auto byStart = [](const auto& x, const auto& y) { return x.start < y.start; };
        // Stable, so that of two ranges with the same start the one added later is still drawn on
        // top.
        if (!std::is_sorted(formats.begin(), formats.end(), byStart))
            std::stable_sort(formats.begin(), formats.end(), byStart);
        // Only a block styled from its start to its end takes the generation. Its length counts
        // the paragraph separator, which the stretch may leave out: ten characters make a length
        // of 11, and `to` of 10 is enough. This comes before the comparison below, so a line whose
        // styles stay the same is stamped too.
        if (generation && from == 0 && to + 1 >= std::uint64_t(block.length()))
            block.setUserState(*generation);
        // An unchanged block keeps its layout as it is and ends the stretch of changed neighbours.
        if (formats == old) {
            markDirty();
            continue;
        }
        layout->setFormats(formats);
        if (dirtyFrom < 0)
            dirtyFrom = int(blockStart);
        dirtyTo = int(blockEnd);
    }
    markDirty();
}

// Replaces every block's ranges with a single one, so earlier highlights, their selectors and
// overlays are gone.
void LXHighlightRenderer::renderEverywhere(const QTextCharFormat& format) {
    if (!m_document)
        return;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = block.length();
        range.format = format;
        block.layout()->setFormats({range});
    }
    markRestyled(0, m_document->characterCount());
}

void LXHighlightRenderer::overlay(platform::Range range, const QTextCharFormat& format) {
    if (!m_document)
        return;
    const auto n = std::uint64_t(m_document->characterCount());
    if (range.location == std::uint64_t(platform::NotFound) || range.length == 0 || range.location >= n)
        return;
    // Cut to the document's end, so a range reaching past it still styles what is there.
    const std::uint64_t end = std::min(range.location + range.length, n);
    for (QTextBlock block = m_document->findBlock(int(range.location)); block.isValid();
         block = block.next()) {
        const auto blockStart = std::uint64_t(block.position());
        if (blockStart >= end)
            break;
        const std::uint64_t from = std::max(range.location, blockStart) - blockStart;
        const std::uint64_t to = std::min(end, blockStart + std::uint64_t(block.length())) - blockStart;
        QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        QTextLayout::FormatRange over;
        over.start = int(from);
        over.length = int(to - from);
        over.format = format;
        formats.append(over); // later ranges are drawn over earlier ones
        block.layout()->setFormats(formats);
    }
    markRestyled(int(range.location), int(end - range.location));
}

// Keeps a line's colours on their characters until it is rendered again. Only the block at
// `position` is mapped, so the edit must stay within one line; the block's own start then does not
// move and serves as the base before and after.
void LXHighlightRenderer::followEditInLine(std::uint64_t position, std::uint64_t removed,
                                           std::uint64_t added) {
    if (!m_document)
        return;
    const QTextBlock block = m_document->findBlock(int(position));
    if (!block.isValid() || !block.layout())
        return;
    const auto base = std::uint64_t(block.position());
    QList<QTextLayout::FormatRange> formats;
    for (QTextLayout::FormatRange range : block.layout()->formats()) {
        const std::uint64_t a =
            LXPlaceholderFlags::mappedPosition(base + std::uint64_t(range.start), position, removed, added);
        const std::uint64_t b = LXPlaceholderFlags::mappedPosition(
            base + std::uint64_t(range.start + range.length), position, removed, added);
        // Nothing is left of this range after the edit, so it is dropped.
        if (b <= a)
            continue;
        range.start = int(a - base);
        range.length = int(b - a);
        formats.append(range);
    }
    block.layout()->setFormats(formats);
}

QString LXHighlightRenderer::selectorAt(std::uint64_t index) const {
    if (!m_document || index >= std::uint64_t(m_document->characterCount()))
        return {};
    const QTextBlock block = m_document->findBlock(int(index));
    if (!block.isValid() || !block.layout())
        return {};
    const auto offset = qsizetype(index - std::uint64_t(block.position()));
    // The first range holding the offset answers, so a highlight's range wins over an overlay
    // appended after it. A place without a range, or with a format that carries no selector, gives
    // an empty string.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            return range.format.property(StyleSelectorProperty).toString();
    }
    return {};
}

void LXHighlightRenderer::markRestyled(int from, int length) {
    LXLongLineDocumentLayout::markStylesChanged(m_document, from, length);
}
