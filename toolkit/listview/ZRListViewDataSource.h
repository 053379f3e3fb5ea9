// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <cstdint>

class ZRListItem;
class ZRListView;

// Supplies a ZRListView with its item count and its item views.
class ZRListViewDataSource {
public:
    virtual ~ZRListViewDataSource() = default;

    virtual std::uint64_t numberOfItemsInListView(ZRListView& listView) = 0;
    // The item to show for `index`, filled for display. Take it from
    // listView.dequeueReusableItemWithIdentifier() first and make a new one only when none
    // comes back. Never null.
    virtual ZRListItem* listViewItemAtIndex(ZRListView& listView, std::uint64_t index) = 0;

    // Names the data source in the list view's failure reports.
    virtual QString listViewDataSourceDescription() const;
};
