// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXTextStyle.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// One styled stretch of highlighted text: where it lies, the selector whose style it takes,
// and that style.
struct LXHighlightRun {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    QString selector;
    LXTextStylePtr style;

    friend bool operator==(const LXHighlightRun& a, const LXHighlightRun& b) {
        return a.offset == b.offset && a.length == b.length && a.selector == b.selector && a.style == b.style;
    }
};

// An ordered list of runs, kept small: a highlight makes a run for nearly every token, so each
// run is 8 bytes (offset, length and the index of its selector and style in a table the list
// keeps once), not the 56 of a run with its own selector and style. Reading a run answers an
// LXHighlightRun by value. Copies share the runs until one of them is changed.
class LXHighlightRuns {
public:
    // A run as stored: offsets and lengths past 32 and 24 bits, and style indexes past 8 bits,
    // are kept aside (texts of more than 16 million characters in one token, themes of more
    // than 255 styles), so the common run stays 8 bytes.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t lengthAndSlot; // length << 8 | slot
    };
    static constexpr std::uint32_t wideLength = 0xFFFFFF;
    static constexpr std::uint32_t wideSlot = 0xFF;
    struct Slot {
        QString selector;
        LXTextStylePtr style;
    };

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LXHighlightRun;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = LXHighlightRun;
        const_iterator() = default;
        const_iterator(const LXHighlightRuns* runs, qsizetype index) : m_runs(runs), m_index(index) {}
        LXHighlightRun operator*() const { return m_runs->at(m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        const_iterator& operator--() {
            --m_index;
            return *this;
        }
        const_iterator& operator+=(difference_type n) {
            m_index += n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return {m_runs, m_index + n}; }
        difference_type operator-(const const_iterator& other) const { return m_index - other.m_index; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_index == b.m_index;
        }

    private:
        const LXHighlightRuns* m_runs = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;

    LXHighlightRuns() = default;
    LXHighlightRuns(std::initializer_list<LXHighlightRun> runs);

    qsizetype size() const { return m_data ? qsizetype(m_data->entries.size()) : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }
    LXHighlightRun at(qsizetype i) const;
    LXHighlightRun operator[](qsizetype i) const { return at(i); }
    LXHighlightRun first() const { return at(0); }
    LXHighlightRun last() const { return at(size() - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Run i's fields without making the run.
    std::uint64_t offsetAt(qsizetype i) const;
    std::uint64_t lengthAt(qsizetype i) const;
    const Slot& slotAt(qsizetype i) const;
    // The index of run i's selector and style in `styleTable()`.
    std::uint32_t slotNumberAt(qsizetype i) const;
    const std::vector<Slot>& styleTable() const;

    void append(const LXHighlightRun& run);
    void reserve(qsizetype n);
    void clear() { m_data.reset(); }

    // Bytes the runs take (the entries in use, the table, and what is kept aside).
    std::size_t memoryUsed() const;

    friend bool operator==(const LXHighlightRuns& a, const LXHighlightRuns& b);

    // The highlighter hands over runs it has gathered as entries in order over a table of style slots.
    struct Data {
        std::vector<Entry> entries;
        std::vector<Slot> styleSlots;
        QHash<qsizetype, std::uint64_t> wideLengths;
        QHash<qsizetype, std::uint32_t> wideSlots;
        QHash<qsizetype, std::uint64_t> wideOffsets;
    };
    explicit LXHighlightRuns(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    // The data when no other copy shares it (the highlighter then fills it again).
    std::shared_ptr<Data> takeUnsharedData();
    static void setEntry(Data& data, qsizetype i, std::uint64_t offset, std::uint64_t length,
                         std::uint32_t slot);

private:
    Data& detach();
    std::uint32_t slotIndex(Data& data, const QString& selector, const LXTextStylePtr& style);

    std::shared_ptr<Data> m_data;
};
