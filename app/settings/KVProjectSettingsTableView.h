// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QColor>
#include <QTableWidget>

// The actions table of the project settings page. Its selected rows are filled with a gradient
// with a line along their top edge, in colours that tell whether the window is active and
// whether the table has the focus.
class KVProjectSettingsTableView : public QTableWidget {
    Q_OBJECT
public:
    struct SelectionColors {
        QColor top;
        QColor bottom;
        QColor line;
    };

    explicit KVProjectSettingsTableView(QWidget* parent = nullptr);

    static SelectionColors selectionColors(bool windowIsKey, bool isFirstResponder);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the selected rows' backgrounds inside `clip` (viewport coordinates).
    void highlightSelectionInClipRect(QPainter& painter, const QRect& clip) const;
};
