// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QColor>
#include <QTreeView>

// The navigator's tree view: selected rows are drawn with a gradient and a one-pixel top line
// whose colours follow whether the window is active and the view has the keyboard focus.
class KVNavigatorOutlineView : public QTreeView {
    Q_OBJECT

public:
    struct SelectionColors {
        QColor top;
        QColor bottom;
        QColor line;
    };

    explicit KVNavigatorOutlineView(QWidget* parent = nullptr);

    static SelectionColors selectionColors(bool windowIsKey, bool isFirstResponder);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
