// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXHighlightRuns.h"

// Packs each run into an 8-byte entry and unpacks it on reading, with selectors and styles held
// once in a table that entries refer to by index. A value too big for its field is replaced by
// that field's highest value, a marker that sends the reader to a hash keyed by run index. Changes
// made through the list go through `detach()`, which gives it data of its own first, so copies
// keep their runs. The reading methods do not check the index: it must be below `size()`.
LXHighlightRuns::LXHighlightRuns(std::initializer_list<LXHighlightRun> runs) {
    reserve(qsizetype(runs.size()));
    for (const LXHighlightRun& run : runs)
        append(run);
}

std::uint64_t LXHighlightRuns::offsetAt(qsizetype i) const {
    const Entry& entry = m_data->entries[std::size_t(i)];
    if (entry.offset == UINT32_MAX)
        return m_data->wideOffsets.value(i, entry.offset);
    return entry.offset;
}

std::uint64_t LXHighlightRuns::lengthAt(qsizetype i) const {
    const std::uint32_t length = m_data->entries[std::size_t(i)].lengthAndSlot >> 8;
    // A length of 20000000 is stored as 0xFFFFFF and read from the hash; a length of exactly
    // 0xFFFFFF is kept there too, since the field alone could not tell it from the marker.
    if (length == wideLength)
        return m_data->wideLengths.value(i, length);
    return length;
}

std::uint32_t LXHighlightRuns::slotNumberAt(qsizetype i) const {
    const std::uint32_t slot = m_data->entries[std::size_t(i)].lengthAndSlot & 0xFF;
    if (slot == wideSlot)
        return m_data->wideSlots.value(i, slot);
    return slot;
}

const std::vector<LXHighlightRuns::Slot>& LXHighlightRuns::styleTable() const {
    // A list without data still has to return a reference that outlives the call.
    static const std::vector<Slot> none;
    return m_data ? m_data->styleSlots : none;
}

const LXHighlightRuns::Slot& LXHighlightRuns::slotAt(qsizetype i) const {
    return m_data->styleSlots[slotNumberAt(i)];
}

LXHighlightRun LXHighlightRuns::at(qsizetype i) const {
    const Slot& slot = slotAt(i);
    return {offsetAt(i), lengthAt(i), slot.selector, slot.style};
}

void LXHighlightRuns::setEntry(Data& data, qsizetype i, std::uint64_t offset, std::uint64_t length,
                               std::uint32_t slot) {
    Entry& entry = data.entries[std::size_t(i)];
    // The short path is taken only while all three hashes are empty; otherwise an earlier value
    // for this index could stay behind. Offset 10, length 5 and slot 2 pack to 5 << 8 | 2 = 1282.
    if (offset < UINT32_MAX && length < wideLength && slot < wideSlot && data.wideOffsets.isEmpty() &&
        data.wideLengths.isEmpty() && data.wideSlots.isEmpty()) {
        entry = {std::uint32_t(offset), std::uint32_t(length) << 8 | slot};
        return;
    }
    entry.offset = offset < UINT32_MAX ? std::uint32_t(offset) : UINT32_MAX;
    if (offset >= UINT32_MAX)
        data.wideOffsets.insert(i, offset);
    else if (!data.wideOffsets.isEmpty())
        data.wideOffsets.remove(i);
    const std::uint32_t storedLength = length < wideLength ? std::uint32_t(length) : wideLength;
    if (length >= wideLength)
        data.wideLengths.insert(i, length);
    else if (!data.wideLengths.isEmpty())
        data.wideLengths.remove(i);
    const std::uint32_t storedSlot = slot < wideSlot ? slot : wideSlot;
    if (slot >= wideSlot)
        data.wideSlots.insert(i, slot);
    else if (!data.wideSlots.isEmpty())
        data.wideSlots.remove(i);
    entry.lengthAndSlot = storedLength << 8 | storedSlot;
}

LXHighlightRuns::Data& LXHighlightRuns::detach() {
    // The returned data belongs to this list alone, so callers may write to it without changing a
    // copy.
    if (!m_data)
        m_data = std::make_shared<Data>();
    else if (m_data.use_count() > 1)
        m_data = std::make_shared<Data>(*m_data);
    return *m_data;
}

std::uint32_t LXHighlightRuns::slotIndex(Data& data, const QString& selector, const LXTextStylePtr& style) {
    // Few styles, and runs of one style come together: the last ones are tried first.
    for (std::size_t i = data.styleSlots.size(); i > 0; --i) {
        const Slot& slot = data.styleSlots[i - 1];
        if (slot.style == style && slot.selector == selector)
            return std::uint32_t(i - 1);
    }
    data.styleSlots.push_back({selector, style});
    return std::uint32_t(data.styleSlots.size() - 1);
}

void LXHighlightRuns::append(const LXHighlightRun& run) {
    Data& data = detach();
    const std::uint32_t slot = slotIndex(data, run.selector, run.style);
    // `setEntry()` writes to an existing entry, so the place is made first.
    data.entries.push_back({});
    setEntry(data, qsizetype(data.entries.size() - 1), run.offset, run.length, slot);
}

void LXHighlightRuns::reserve(qsizetype n) {
    detach().entries.reserve(std::size_t(n));
}

std::size_t LXHighlightRuns::memoryUsed() const {
    if (!m_data)
        return 0;
    // The entries in use: the highlighter reserves room for a run per character and hands the
    // pages it did not fill back to the system, so the room past them holds no memory.
    return m_data->entries.size() * sizeof(Entry) + m_data->styleSlots.capacity() * sizeof(Slot) +
           std::size_t(m_data->wideLengths.size() + m_data->wideSlots.size() + m_data->wideOffsets.size()) *
               32;
}

std::shared_ptr<LXHighlightRuns::Data> LXHighlightRuns::takeUnsharedData() {
    // The list ends up empty either way: a sole owner gives its data away with the contents still
    // in it, a sharer only lets go of its share.
    if (m_data && m_data.use_count() == 1)
        return std::move(m_data);
    m_data.reset();
    return nullptr;
}

bool operator==(const LXHighlightRuns& a, const LXHighlightRuns& b) {
    if (a.size() != b.size())
        return false;
    // Runs are compared by selector and style, not by slot number, so lists whose tables are
    // ordered differently can still be equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}
