// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemItemCell.h"

#include "model/locations/KVFileLocation.h"
#include "platform/Images.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QStyle>

// Paints one row of the navigator and places its rename editor, using rectangles that are fixed
// offsets from the row's bounds. paint() reads the row's value, takes the project or the file
// layout from whether that value is an absolute path, and then draws background, icon and title in
// that order. The editor's place is derived from the file title's rectangle, so moving that title
// moves the editor with it.
KVFilesystemItemCell::KVFilesystemItemCell(QObject* parent) : ZRRowCell(parent) {}

QRect KVFilesystemItemCell::imageRectForBounds(const QRect& bounds) {
    return QRect(bounds.x() + 5, bounds.y(), 16, 16);
}

// In the 28-point project row this leaves 3 points above and 3 below the 22-point icon.
QRect KVFilesystemItemCell::projectImageRectForBounds(const QRect& bounds) {
    return QRect(bounds.x() + 5, bounds.y() + 3, 22, 22);
}

// 25 is the icon's 5-point inset, its 16 points and a 4-point gap. Bounds of (0, 0, 200, 18) give
// (25, 2, 175, 15).
QRect KVFilesystemItemCell::titleRectForBounds(const QRect& bounds) {
    return QRect(bounds.x() + 25, bounds.y() + 2, bounds.width() - 25, bounds.height() - 3);
}

// 31 is the same sum with the wider icon: 5 + 22 + 4.
QRect KVFilesystemItemCell::projectTitleRectForBounds(const QRect& bounds) {
    return QRect(bounds.x() + 31, bounds.y() + 7, bounds.width() - 31, bounds.height() - 3);
}

// Only the left edge moves, 2 points outwards, so the editor's frame starts before the text; the
// right edge stays.
QRect KVFilesystemItemCell::editRectForBounds(const QRect& bounds) {
    return titleRectForBounds(bounds).adjusted(-2, 0, 0, 0);
}

void KVFilesystemItemCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The row's background as the view draws it (the navigator draws its own selection).
    paintRowBackground(painter, option, index);

    const QString value = index.data(ObjectValueRole).toString();
    // A row without a value keeps its background and gets neither icon nor title.
    if (value.isEmpty())
        return;
    const QRect frame = option.rect;
    const bool highlighted = option.state & QStyle::State_Selected;
    const bool projectRow = !QDir::isAbsolutePath(value);
    QIcon icon;
    QRect iconRect;
    QRect titleRect;
    if (projectRow) {
        icon = QIcon(platform::imageNamed(QStringLiteral("korvanedoc")));
        iconRect = projectImageRectForBounds(frame);
        titleRect = projectTitleRectForBounds(frame);
    } else {
        // The model's icon already says whether the file has unsaved changes.
        icon = index.data(Qt::DecorationRole).value<QIcon>();
        iconRect = imageRectForBounds(frame);
        titleRect = titleRectForBounds(frame);
    }
    if (!icon.isNull())
        icon.paint(painter, iconRect);

    drawTitle(painter, titleRect, KVLastPathComponent(value),
              textStyle(option.palette, projectRow, highlighted));
}

QSize KVFilesystemItemCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The model answers this role for the project row only; other rows are measured by the style
    // below.
    if (const QVariant size = index.data(Qt::SizeHintRole); size.isValid())
        return size.toSize();
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    // Set after initStyleOption(), which fills these fields from the row's own data and would undo
    // them.
    row.features |= QStyleOptionViewItem::HasDecoration;
    row.decorationSize = preferredIconSize();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), option.widget);
}

void KVFilesystemItemCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    Q_UNUSED(index);
    // The name is edited where it is drawn.
    const QRect rect = editRectForBounds(option.rect);
    // Only x and width come from the title; the editor takes the row's full height.
    editor->setGeometry(rect.x(), option.rect.y(), rect.width(), option.rect.height());
}
