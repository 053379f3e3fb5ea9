// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVNavigatorOutlineView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// Turns a slow second click on a selected row into a rename and paints selected rows itself. A
// press decides whether it may lead to a rename, and its release on the same editable row starts a
// single-shot timer. When the timer runs out, the editor opens only if that row is still the
// current one and the view is idle. A new press, a double click or the loss of focus stops the
// timer before that. The index is persistent, so a row removed during the wait is no longer valid
// and nothing is edited.
KVNavigatorOutlineView::KVNavigatorOutlineView(QWidget* parent) : QTreeView(parent) {
    m_renameTimer.setSingleShot(true);
    connect(&m_renameTimer, &QTimer::timeout, this, [this] {
        if (m_renameIndex.isValid() && m_renameIndex == currentIndex() && state() == NoState)
            QTreeView::edit(QModelIndex(m_renameIndex));
    });
}

void KVNavigatorOutlineView::focusInEvent(QFocusEvent* event) {
    // Kept for the press that follows, which finds hasFocus() already true even when that same
    // click brought the focus.
    m_focusCameByClick = event->reason() == Qt::MouseFocusReason;
    QTreeView::focusInEvent(event);
}

// A slow click's rename waits for the double-click interval; when the keys go elsewhere in
// the meantime (Run gives them to the console), the rename is given up instead of taking them back.
void KVNavigatorOutlineView::focusOutEvent(QFocusEvent* event) {
    m_renameTimer.stop();
    QTreeView::focusOutEvent(event);
}

void KVNavigatorOutlineView::mousePressEvent(QMouseEvent* event) {
    m_renameTimer.stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    // The focus comes before the press that brought it.
    const bool hadFocus = hasFocus() && !m_focusCameByClick;
    m_focusCameByClick = false;
    // Worked out before the base class handles the press, which may itself select the row: asked
    // afterwards, a first click on an unselected row would pass for a second one.
    m_pressOnSelectedRow = !m_inDoubleClick && hadFocus && event->button() == Qt::LeftButton &&
                           event->modifiers() == Qt::NoModifier && index.isValid() && selectionModel() &&
                           selectionModel()->isSelected(index) && index == currentIndex();
    m_pressedIndex = index;
    QTreeView::mousePressEvent(event);
}

void KVNavigatorOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the base class handles the release, which ends the dragging state.
    const bool slowClick = m_pressOnSelectedRow && state() != DraggingState;
    m_pressOnSelectedRow = false;
    QTreeView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (slowClick && index.isValid() && index == m_pressedIndex &&
        (model()->flags(index) & Qt::ItemIsEditable)) {
        m_renameIndex = index;
        // With an interval of 400 ms, a second press after 250 ms stops the timer and no editor
        // opens.
        m_renameTimer.start(QApplication::doubleClickInterval());
    }
}

void KVNavigatorOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_renameTimer.stop();
    // The tree view may hand the double click on as a press of its own.
    m_inDoubleClick = true;
    QTreeView::mouseDoubleClickEvent(event);
    m_inDoubleClick = false;
    // The release that ends the double click must not find a slow click noted, or it would start
    // the timer again.
    m_pressOnSelectedRow = false;
}

KVNavigatorOutlineView::SelectionColors KVNavigatorOutlineView::selectionColors(bool windowIsKey,
                                                                                bool isFirstResponder) {
    if (!windowIsKey)
        return {QColor(0xC2C2C2), QColor(0x9C9C9C), QColor(0xA8A8A8)};
    if (isFirstResponder)
        return {QColor(0x9BB4CE), QColor(0x708AB4), QColor(0x94AEC3)};
    return {QColor(0xAFBED8), QColor(0x8296B9), QColor(0xA2AFCC)};
}

void KVNavigatorOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    if (!selectionModel() || !selectionModel()->isSelected(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const SelectionColors colors = selectionColors(isActiveWindow(), hasFocus());
    // Starts at x = 0 and takes the viewport's width, so the indentation left of the item is
    // filled too.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    QLinearGradient gradient(row.topLeft(), row.bottomLeft());
    gradient.setColorAt(0, colors.top);
    gradient.setColorAt(1, colors.bottom);
    painter->fillRect(row, gradient);
    painter->setPen(QPen(colors.line, 1));
    // The half pixel puts the one-pixel pen on the pixel's centre: a row with top 40 gets its line
    // at 40.5, which covers pixel row 40 alone.
    const qreal y = std::floor(qreal(row.top())) + 0.5;
    painter->drawLine(QPointF(std::floor(qreal(row.left())), y),
                      QPointF(std::ceil(qreal(row.right() + 1)), y));

    // The row's text and icon on top; the style's own selection fill is made see-through.
    QStyleOptionViewItem plain = option;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        plain.palette.setColor(group, QPalette::Highlight, Qt::transparent);
        plain.palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    QTreeView::drawRow(painter, plain, index);
}
