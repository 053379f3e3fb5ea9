// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/find/KVFindAttributes.h"

#include <QSize>
#include <QStyledItemDelegate>

// Draws the title of a result row from its formatted text (a KVFindFormattedText as role FormatRole): a file
// row with the file's icon in the outline's indentation, or a hit's preview line.
class KVFindResultsCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int FormatRole = Qt::UserRole + 10;

    explicit KVFindResultsCell(QObject* parent = nullptr);

    static QSize preferredIconSize() { return QSize(16, 16); }
    // Whether the text names a Python file (it then gets an icon and a shifted title).
    static bool isFilePathCell(const QString& text);
    static int imageMarginLeft(const QString& text) { return isFilePathCell(text) ? -38 : 0; }
    static QRect checkboxRectForBounds(const QRect& bounds, const QString& text);
    static QRect imageRectForBounds(const QRect& bounds, const QString& text);
    // The standard title rectangle shifted left (and widened) by 18 for a file-path cell.
    static QRect titleRectForBounds(const QRect& bounds, const QString& text);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
