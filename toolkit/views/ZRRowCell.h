// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

// What the navigators' row cells draw alike: the row's background and selection as the view's
// style draws them, and a row's title in 11 points, cut at its tail, drawn in the highlighted
// text colour over a soft shadow on a selected row. A cell draws its icon and places its title.
class ZRRowCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct TextStyle {
        QFont font;
        QColor color;
        bool shadow = false; // black at 40%, one point below the text
    };

    explicit ZRRowCell(QObject* parent = nullptr);

    static TextStyle textStyle(const QPalette& palette, bool bold, bool highlighted);

protected:
    // The row without its text and icon, as the view's style draws it.
    void paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const;
    // `text` in `rect`, at its top left, cut to its width.
    static void drawTitle(QPainter* painter, const QRect& rect, const QString& text, const TextStyle& style);
};
