// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/KVTabBarButtonCell.h"

#include <QPainterPath>

// The file navigator's button: a folder icon.
class KVTabBarFilesystemButtonCell : public KVTabBarButtonCell {
public:
    // The folder's parts for a button frame: body, tab and the outline with its right step.
    struct FolderShape {
        QRectF body;
        QRectF tab;
        double stepY = 0;
        QPainterPath outline;
    };
    static FolderShape folderShapeForFrame(const QPainter& painter, const QRectF& frame);

    void drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    // The same with the window's main state given.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, bool main) const;
};
