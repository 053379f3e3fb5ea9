// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVThemeRulesTableView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Draws cells as usual but never as selected: the table marks selection itself.
class KVUnhighlightedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The option is const, so the flags are cleared on a copy; the others, such as the enabled
        // state, still reach the style.
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

KVThemeRulesTableView::KVThemeRulesTableView(QWidget* parent) : QTableView(parent) {
    // The view does not take ownership of a delegate; passing this as its parent gets it deleted
    // with the table.
    setItemDelegate(new KVUnhighlightedItemDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    verticalHeader()->hide();
    // The style fills a selected row's panel with the highlight colour; keep it see-through.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    // Selected text takes the normal text colour, as no highlight fill lies behind it.
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    setPalette(palette);
}

void KVThemeRulesTableView::setGridColor(const QColor& color) {
    m_gridColor = color;
    viewport()->update();
}

QColor KVThemeRulesTableView::backgroundColor() const {
    return viewport()->palette().color(QPalette::Base);
}

void KVThemeRulesTableView::setBackgroundColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, color);
    // The check boxes draw their marks in the text colour: black on a dark theme's background
    // would hide which styles are bold, italic or underlined.
    const QColor marks = color.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    // Lightness runs from 0 to 255, so 127 gives white marks and 128 black. HighlightedText has to
    // follow, or selected rows would keep the earlier colour.
    palette.setColor(QPalette::Text, marks);
    palette.setColor(QPalette::HighlightedText, marks);
    setPalette(palette);
    // backgroundColor() reads the viewport's palette, so the viewport must get the new one too.
    viewport()->setPalette(palette);
    viewport()->update();
}

void KVThemeRulesTableView::highlightSelectionInClipRect(QPainter& painter, const QRect& clip) const {
    if (!selectionModel() || !model())
        return;
    const int lastColumn = model()->columnCount() - 1;
    // A model without columns gives -1 here and has no last cell to measure.
    if (lastColumn < 0)
        return;
    painter.save();
    painter.setPen(QPen(gridColor(), 1.0));
    const auto rows = selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        const QRect first = visualRect(index);
        // Uniting the first and last cells gives the row's full width in viewport coordinates, so
        // the lines follow horizontal scrolling.
        const QRect last = visualRect(model()->index(index.row(), lastColumn));
        const QRectF row = QRectF(first).united(QRectF(last));
        if (!row.intersects(QRectF(clip)))
            continue;
        const double left = std::floor(row.left()), right = std::ceil(row.right());
        // The half pixel centres the 1-wide pen on a pixel row. A row at y 40 with height 20 gets
        // lines at 40.5 and 59.5, both inside it and clear of its neighbours.
        const double top = std::floor(row.top()) + 0.5;
        const double bottom = std::ceil(row.bottom()) - 0.5;
        painter.drawLine(QPointF(left, top), QPointF(right, top));
        painter.drawLine(QPointF(left, bottom), QPointF(right, bottom));
    }
    painter.restore();
}

void KVThemeRulesTableView::paintEvent(QPaintEvent* event) {
    // The cells are painted first, because their backgrounds would otherwise cover the lines.
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    highlightSelectionInClipRect(painter, event->rect());
}
