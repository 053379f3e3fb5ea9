// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

// The navigator's tree view: selected rows are drawn with a gradient and a one-pixel top line
// whose colours follow whether the window is active and the view has the keyboard focus.
// A slow second click on the selected row renames it: one click on a row already selected
// while the navigator has the keyboard, not followed by a second click within the double-click
// time. A double click never renames, nor does the click that brings the keyboard here.
class KVNavigatorOutlineView : public QTreeView {
    Q_OBJECT

public:
    struct SelectionColors {
        QColor top;
        QColor bottom;
        QColor line;
    };

    explicit KVNavigatorOutlineView(QWidget* parent = nullptr);

    static SelectionColors selectionColors(bool windowIsKey, bool isFirstResponder);

    // A click has asked for a rename that starts when the double-click time has passed.
    bool isRenamePending() const { return m_renameTimer.isActive(); }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTimer m_renameTimer;
    QPersistentModelIndex m_renameIndex;
    QPersistentModelIndex m_pressedIndex;
    bool m_pressOnSelectedRow = false;
    bool m_focusCameByClick = false;
    bool m_inDoubleClick = false;
};
