// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRRowCell.h"

#include <QRect>
#include <QSize>

// Draws the rows of the breakpoint list: a file row as its icon and the last component of its
// path, a breakpoint row as its "line 12" text without an icon. The text is 11 points, cut at
// its tail; on a selected row it is drawn in the highlighted text colour over a soft shadow.
class KVBreakpointCell : public ZRRowCell {
    Q_OBJECT

public:
    // What a row holds: a file row the stored path of its file, a breakpoint row its
    // LXBreakpoint. The file's icon, when its full path is known, is the decoration.
    static constexpr int PathRole = Qt::UserRole + 2;
    static constexpr int BreakpointRole = Qt::UserRole + 1;

    explicit KVBreakpointCell(QObject* parent = nullptr);

    static QSize preferredIconSize() { return {16, 16}; }
    static QRect imageRectForBounds(const QRect& bounds);
    static QRect titleRectForBounds(const QRect& bounds, bool hasImage);
    static TextStyle textStyle(const QPalette& palette, bool highlighted);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
