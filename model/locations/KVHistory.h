// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>

#include <optional>

// A back/forward list with a cursor: `cursor` counts the items up to and including the current
// one (0: no current item), so the current item is at index cursor − 1. Used with file locations
// for the tabs and the back/forward menus and with command strings for the shell's history.
template <typename Item> class KVHistory {
public:
    KVHistory() = default;

    void clear() {
        m_cursor = 0;
        m_list.clear();
    }
    void fastForward() { m_cursor = quint64(m_list.size()); }

    bool canGoBack() const { return m_cursor > 1; }
    bool canGoForward() const { return !m_list.isEmpty() && m_cursor < quint64(m_list.size()); }

    // The current item, or null when the cursor is 0. Valid until the history next changes.
    const Item* current() const { return m_cursor == 0 ? nullptr : &m_list.at(qsizetype(m_cursor - 1)); }
    Item* current() { return m_cursor == 0 ? nullptr : &m_list[qsizetype(m_cursor - 1)]; }

    // Drops the items after the current one, then appends `item` as the new current one (also
    // when it equals the current one).
    void insert(const Item& item) {
        if (m_cursor < quint64(m_list.size()))
            m_list.erase(m_list.begin() + qsizetype(m_cursor), m_list.end());
        m_list.append(item);
        ++m_cursor;
    }

    // Moves back up to `steps` items (as far as possible) and answers the item reached; nothing
    // when no step was possible or `steps` is 0.
    std::optional<Item> goBackBy(quint64 steps) {
        std::optional<Item> result;
        for (quint64 i = 0; i < steps && canGoBack(); ++i) {
            --m_cursor;
            result = m_list.at(qsizetype(m_cursor - 1));
        }
        return result;
    }

    // Moves forward up to `steps` items and answers the item reached; nothing when no step was
    // possible or `steps` is 0.
    std::optional<Item> goForwardBy(quint64 steps) {
        std::optional<Item> result;
        for (quint64 i = 0; i < steps && canGoForward(); ++i) {
            result = m_list.at(qsizetype(m_cursor));
            ++m_cursor;
        }
        return result;
    }

    // The items before the current one, nearest first; nothing (not an empty list) when the
    // cursor is below 2. The back menu numbers them from 1 and entry n goes back by n.
    std::optional<QList<Item>> backList() const {
        if (m_cursor < 2)
            return std::nullopt;
        QList<Item> items;
        for (quint64 i = m_cursor - 1; i > 0; --i)
            items.append(m_list.at(qsizetype(i - 1)));
        return items;
    }

    // The items after the current one, in order; nothing when there are none.
    std::optional<QList<Item>> forwardList() const {
        if (!canGoForward())
            return std::nullopt;
        return m_list.mid(qsizetype(m_cursor));
    }

    quint64 cursor() const { return m_cursor; }
    // Clamped to the number of items, so the current item always exists when the cursor is set.
    void setCursor(quint64 cursor) { m_cursor = qMin(cursor, quint64(m_list.size())); }
    const QList<Item>& list() const { return m_list; }
    void setList(const QList<Item>& list) {
        m_list = list;
        m_cursor = qMin(m_cursor, quint64(m_list.size()));
    }

private:
    quint64 m_cursor = 0;
    QList<Item> m_list;
};
