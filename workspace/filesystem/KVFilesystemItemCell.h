// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRRowCell.h"

#include <QRect>
#include <QSize>

// Draws a row of the file navigator. A file or folder row is its 16-point icon (darkened while
// the file has unsaved changes) and its name; the project row is the project document's
// 22-point icon and the project's name in bold, in a taller row. Names are 11 points, cut at
// their tail, and drawn in the highlighted text colour over a soft shadow on a selected row.
// Renaming edits the name in the name's place.
class KVFilesystemItemCell : public ZRRowCell {
    Q_OBJECT

public:
    // The row's value: the full path of a file or folder, the project's name for the project
    // row (which is how the two are told apart: only the first is an absolute path).
    static constexpr int ObjectValueRole = Qt::UserRole + 10;

    explicit KVFilesystemItemCell(QObject* parent = nullptr);

    static QSize preferredIconSize() { return {16, 16}; }
    static QSize projectIconSize() { return {22, 22}; }
    static int projectItemCellHeight() { return 28; }

    static QRect imageRectForBounds(const QRect& bounds);
    static QRect projectImageRectForBounds(const QRect& bounds);
    static QRect titleRectForBounds(const QRect& bounds);
    static QRect projectTitleRectForBounds(const QRect& bounds);
    static QRect editRectForBounds(const QRect& bounds);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Every row stands as tall as one with its 16-point icon, also one that has no icon.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
