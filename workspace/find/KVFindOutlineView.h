// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QTreeWidget>

class KVFindOutlineView;

// What the results outline reports besides the standard selection changes.
class KVFindOutlineViewDelegate {
public:
    virtual ~KVFindOutlineViewDelegate() = default;
    // A mouse click ended on an existing row.
    virtual void findOutlineViewDidReceiveClickOnRow(KVFindOutlineView& outlineView, qint64 row) = 0;
    // Esc in the outline.
    virtual void findOutlineViewDidDidEscape(KVFindOutlineView& outlineView) = 0;
};

// The find pane's results: file rows with their hits below. Rows are counted over what is shown
// (the hits of a collapsed file row are not rows).
class KVFindOutlineView : public QTreeWidget {
    Q_OBJECT

public:
    explicit KVFindOutlineView(QWidget* parent = nullptr);

    void setFindDelegate(KVFindOutlineViewDelegate* delegate) { m_findDelegate = delegate; }
    KVFindOutlineViewDelegate* findDelegate() const { return m_findDelegate; }

    int numberOfRows() const;
    QTreeWidgetItem* itemAtRow(int row) const;
    // -1 for an item that is not shown.
    int rowForItem(const QTreeWidgetItem* item) const;
    // -1 when no row is selected.
    int selectedRow() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KVFindOutlineViewDelegate* m_findDelegate = nullptr;
};
