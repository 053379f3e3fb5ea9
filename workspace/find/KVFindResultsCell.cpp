// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindResultsCell.h"

#include "toolkit/utils/KVUtilities.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

KVFindResultsCell::KVFindResultsCell(QObject* parent) : QStyledItemDelegate(parent) {}

bool KVFindResultsCell::isFilePathCell(const QString& text) {
    return QFileInfo(text).suffix() == QLatin1String("py");
}

QRect KVFindResultsCell::checkboxRectForBounds(const QRect& bounds, const QString& text) {
    return QRect(bounds.x() + imageMarginLeft(text), bounds.y(), 16, 16);
}

QRect KVFindResultsCell::imageRectForBounds(const QRect& bounds, const QString& text) {
    return QRect(bounds.x() + imageMarginLeft(text), bounds.y(), 16, 16);
}

QRect KVFindResultsCell::titleRectForBounds(const QRect& bounds, const QString& text) {
    const int shift = isFilePathCell(text) ? imageMarginLeft(text) + 20 : 0;
    return QRect(bounds.x() + shift, bounds.y() - 1, bounds.width() - shift, bounds.height());
}

void KVFindResultsCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QVariant value = index.data(FormatRole);
    if (!value.canConvert<KVFindFormattedText>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    KVFindFormattedText text = value.value<KVFindFormattedText>();
    // The selection background comes from the style; the text is drawn by us.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    // Only the first line of the preview is shown.
    const qsizetype lineEnd = text.text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        text.text.truncate(lineEnd);
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : option.state & QStyle::State_Active   ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QList<QTextLayout::FormatRange> formats =
        KVFindRowFormats(text.formats, option.palette, group, option.state & QStyle::State_Selected);

    painter->save();
    // A file's icon sits in the indentation left of its cell. Here the outline's indentation holds
    // the disclosure arrow and nothing more, so the cell's geometry is taken from a frame moved
    // right by that margin: the icon follows the arrow and the title the icon, none of them cut.
    const int margin = -imageMarginLeft(text.text);
    const QRect frame = option.rect.adjusted(margin, 0, 0, 0);
    if (isFilePathCell(text.text)) {
        const QIcon icon = KVIconForFilePath(text.text);
        icon.paint(painter,
                   imageRectForBounds(frame, text.text).translated(0, (option.rect.height() - 16) / 2));
    }
    const QRect title = titleRectForBounds(frame, text.text);
    QTextLayout layout(text.text, option.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    painter->setClipRect(option.rect);
    const qreal y = title.y() + (title.height() - (line.isValid() ? line.height() : 0)) / 2;
    layout.draw(painter, QPointF(title.x() + 2, y));
    painter->restore();
}
