// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextCharFormat>

// A text with one set of attributes over all of it: colours, font, underline.
struct KVAttributedText {
    QString text;
    QTextCharFormat format;
};
Q_DECLARE_METATYPE(KVAttributedText)

// Draws a rule's name (a KVAttributedText as the cell's Qt::UserRole value) in its own font and
// colours: the background it carries behind the cell, the text itself without a background.
class KVThemeRulesNameTableCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The bounds moved 3 right and 3 narrower.
    static QRectF titleRectForBounds(const QRectF& bounds);
    // The frame without its top line.
    static QRectF backgroundRectForBounds(const QRectF& frame);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
