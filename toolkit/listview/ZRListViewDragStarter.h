// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <Qt>

#include <memory>

class QMimeData;
class ZRListView;

// How a drag that a list view started ended: the operation and the pointer on the screen.
struct ZRDragOutcome {
    Qt::DropAction operation = Qt::IgnoreAction;
    QPointF screenPoint;
};

// Runs the dragging session of a list view. The real one runs a QDrag; tests put in one that
// delivers drag events of their own.
class ZRListViewDragStarter {
public:
    virtual ~ZRListViewDragStarter() = default;
    // Returns when the drag is over.
    virtual ZRDragOutcome runDrag(ZRListView& source, std::unique_ptr<QMimeData> mimeData,
                                  const QImage& image, QPoint hotSpot, Qt::DropActions allowed) = 0;
};

// The session of the windowing system, through QDrag.
class ZRListViewQDragStarter final : public ZRListViewDragStarter {
public:
    ZRDragOutcome runDrag(ZRListView& source, std::unique_ptr<QMimeData> mimeData, const QImage& image,
                          QPoint hotSpot, Qt::DropActions allowed) override;
};
