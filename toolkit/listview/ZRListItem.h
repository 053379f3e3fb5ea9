// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/listview/ZRIndexSet.h"
#include "toolkit/views/ZRView.h"

#include <QImage>
#include <QString>

#include <cstdint>

// The base of every item view a ZRListView shows. The list view sets the item's index and
// frame at layout; an item with a reuse identifier goes back to the list's pool when it
// scrolls out of sight, so a data source can fill it again for another index.
class ZRListItem : public ZRView {
    Q_OBJECT
public:
    explicit ZRListItem(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);
    ZRListItem(const QRect& frame, const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString& identifier) { m_reuseIdentifier = identifier; }

    // The data index the item shows now.
    std::uint64_t index() const { return m_index; }
    void setIndex(std::uint64_t index) { m_index = index; }

    // True only while the item renders its own drag image.
    bool drawingDragImage() const { return m_drawingDragImage; }
    void setDrawingDragImage(bool drawing) { m_drawingDragImage = drawing; }

    bool isFlipped() const override { return true; }

    // Called on an item taken back from the pool, before the data source fills it.
    virtual void prepareForReuse() {}

    // The item rendered into an image; a null image when the item has no area.
    QImage draggingImage();

private:
    QString m_reuseIdentifier;
    std::uint64_t m_index = ZRNotFoundIndex;
    bool m_drawingDragImage = false;
};
