// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// A set of token kinds for predictions, tested in constant time however long it is (the
// Python grammar predicts some alternatives with hundreds of kinds).
class GMKindSet {
public:
    GMKindSet() = default;
    GMKindSet(std::initializer_list<std::int64_t> kinds) {
        for (std::int64_t k : kinds)
            insert(k);
    }

    void insert(std::int64_t kind) {
        if (kind == -1) {
            m_hasEOF = true;
            return;
        }
        if (kind < 0)
            return;
        const auto word = std::size_t(kind) / 64;
        if (word >= m_bits.size())
            m_bits.resize(word + 1, 0);
        m_bits[word] |= std::uint64_t(1) << (std::size_t(kind) % 64);
    }
    void insert(const GMKindSet& other) {
        m_hasEOF = m_hasEOF || other.m_hasEOF;
        if (other.m_bits.size() > m_bits.size())
            m_bits.resize(other.m_bits.size(), 0);
        for (std::size_t i = 0; i < other.m_bits.size(); ++i)
            m_bits[i] |= other.m_bits[i];
    }
    bool contains(std::int64_t kind) const {
        if (kind == -1)
            return m_hasEOF;
        if (kind < 0)
            return false;
        const auto word = std::size_t(kind) / 64;
        return word < m_bits.size() && (m_bits[word] >> (std::size_t(kind) % 64) & 1u);
    }

private:
    std::vector<std::uint64_t> m_bits;
    bool m_hasEOF = false;
};
