// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QRect>
#include <QTableView>

// The Themes pane's rules table: a selected row is marked by a line along its top and one along
// its bottom in the grid colour, so the theme's own colours stay visible under the selection.
class KVThemeRulesTableView : public QTableView {
    Q_OBJECT

public:
    explicit KVThemeRulesTableView(QWidget* parent = nullptr);

    // The table's background colour (the viewport's base colour).
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);

    // The colour of the selection lines and of the colour swatches' outlines.
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color);

    // The two lines of every selected row inside `clip`, in viewport coordinates.
    void highlightSelectionInClipRect(QPainter& painter, const QRect& clip) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_gridColor = Qt::gray;
};
