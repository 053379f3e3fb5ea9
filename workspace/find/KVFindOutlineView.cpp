// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindOutlineView.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Shows a two-column tree without a header, where one row at a time can be selected, and turns
// finished left clicks and Esc into delegate calls. Row numbers are not stored: each lookup walks
// the shown items down from the first top-level one, so a number holds only until rows are added,
// removed, expanded or collapsed. Without a delegate neither event is reported.
KVFindOutlineView::KVFindOutlineView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
}

int KVFindOutlineView::numberOfRows() const {
    int rows = 0;
    for (QTreeWidgetItem* item = topLevelItemCount() ? topLevelItem(0) : nullptr; item;
         item = itemBelow(item))
        ++rows;
    return rows;
}

QTreeWidgetItem* KVFindOutlineView::itemAtRow(int row) const {
    if (row < 0)
        return nullptr;
    QTreeWidgetItem* item = topLevelItemCount() ? topLevelItem(0) : nullptr;
    for (int i = 0; item && i < row; ++i)
        item = itemBelow(item);
    return item;
}

int KVFindOutlineView::rowForItem(const QTreeWidgetItem* wanted) const {
    int row = 0;
    for (QTreeWidgetItem* item = topLevelItemCount() ? topLevelItem(0) : nullptr; item;
         item = itemBelow(item), ++row)
        if (item == wanted)
            return row;
    return -1;
}

int KVFindOutlineView::selectedRow() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : rowForItem(items.first());
}

// The base class handles the release first, so the row is looked up in the tree as that leaves it.
// A release below the last row finds no item and is not reported.
void KVFindOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_findDelegate)
        return;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    const int row = item ? rowForItem(item) : -1;
    if (row >= 0 && row < numberOfRows())
        m_findDelegate->findOutlineViewDidReceiveClickOnRow(*this, row);
}

void KVFindOutlineView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_findDelegate)
            m_findDelegate->findOutlineViewDidDidEscape(*this);
        // Esc ends here even without a delegate; the base class does not see it.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
