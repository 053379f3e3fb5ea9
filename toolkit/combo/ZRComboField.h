// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/combo/ZRComboFieldCell.h"
#include "toolkit/listview/ZRListViewDataSource.h"
#include "toolkit/listview/ZRListViewDelegate.h"
#include "toolkit/views/ZRView.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <memory>

class QMimeData;
class ZRComboFieldDataSource;
class ZRComboFieldDelegate;
class ZRComboFieldTextView;
class ZRListView;

// A one-line location field: a leading image (the page's icon), a drop-down of suggestions
// right under it, inline completion while typing, Up and Down through the suggestions, a
// progress bar inside the field, optional trailing buttons, and the location dragged out by
// its icon. The drop-down is an overlay of the top-level window, 2 below the field, that
// never takes the keyboard focus; it closes on Escape, caret moves, end of editing, an empty
// text, a resize of the window or the field, and when the application goes inactive.
// Neither the data source nor the delegate is owned; clear them before they go.
class ZRComboField : public ZRView, public ZRListViewDataSource, public ZRListViewDelegate {
    Q_OBJECT
    // The leading image, for hosts that follow it.
    Q_PROPERTY(QPixmap image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit ZRComboField(QWidget* parent = nullptr);
    ~ZRComboField() override;

    bool isFlipped() const override { return true; }

    // The set-up of a field placed by a form: an empty button list, the progress picture and
    // the 12-pixel control font.
    void awakeFromNib();

    ZRComboFieldDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(ZRComboFieldDataSource* dataSource) { m_dataSource = dataSource; }
    ZRComboFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZRComboFieldDelegate* delegate) { m_delegate = delegate; }

    QString stringValue() const;
    void setStringValue(const QString& text);

    ZRComboFieldCell& cell() { return *m_cell; }
    // The parts, made on first use.
    ZRListView* listView();
    QWidget* listWindow();
    ZRComboFieldTextView* fieldEditor();

    // The drop-down.
    bool isListVisible();
    void addListWindow();
    void removeListWindow();
    void resizeListWindow();
    void reloadData();
    std::uint64_t numberOfItems();
    std::uint64_t indexOfSelectedItem();
    // Clears the whole selection, whatever the index.
    void deselectItemAtIndex(std::uint64_t index);
    QRectF listViewRectForBounds(const QRectF& bounds);
    // In the coordinates of the top-level window.
    QRectF listWindowRectForBounds(const QRectF& bounds);
    QRectF scrollViewRectForBounds(const QRectF& bounds);

    // Editing, as the field editor reports it.
    void textDidBeginEditing();
    void textDidChange();
    void textDidEndEditing();
    void textWasInserted(const QString& text);
    void moveUp();
    void moveDown();
    void moveLeft() { removeListWindow(); }
    void moveRight() { removeListWindow(); }
    void escape();
    void movedToIndex(std::uint64_t index);
    void removeTextFieldSelection();
    void addTextFieldSelectionFromListSelection();

    void applicationDidResignActive();
    void windowDidResize(QWidget* window);

    // The drop-down's rows.
    std::uint64_t numberOfItemsInListView(ZRListView& listView) override;
    ZRListItem* listViewItemAtIndex(ZRListView& listView, std::uint64_t index) override;
    Operations answeredOperations() const override { return ExtentForItemAtIndex; }
    double listViewExtentForItemAtIndex(ZRListView& listView, std::uint64_t index) override;

    // Image, progress and buttons.
    const QPixmap& image() const { return m_cell->image(); }
    void setImage(const QPixmap& image);
    void showDefaultIcon();
    double progress() const { return m_progress; }
    void setProgress(double progress);
    const QImage& progressImage() const { return m_progressImage; }
    void setProgressImage(const QImage& image) { m_progressImage = image; }
    bool isRounded() const { return m_isRounded; }
    void setIsRounded(bool rounded);
    const QList<QPushButton*>& buttons() const { return m_buttons; }
    QPushButton* addButtonWithSize(const QSize& size);
    QPushButton* buttonWithTag(std::int64_t tag) const;
    void removeButton(QPushButton* button);
    // The union of the buttons' frames; empty without buttons.
    QRectF buttonFrame() const;
    // The bar's area and its clip for the bounds, as drawn when progress is above 0.1.
    QRectF progressBarRectForBounds(const QRectF& bounds) const;
    QRectF progressClipRectForBounds(const QRectF& bounds) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void imageChanged();

protected:
    void viewWillMoveToSuperview(QWidget* newSuperview) override;
    void viewDidMoveToWindow() override;
    void resizeSubviewsWithOldSize(const QSize& oldSize) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Runs the drag of the location; tests replace it.
    virtual void beginImageDrag(const QImage& image, std::unique_ptr<QMimeData> data, const QPointF& hotSpot);

private:
    void layoutFieldEditor();
    void placeTextSelectingFrom(const QString& text, qsizetype from);
    void selectFirstRow();

    ZRComboFieldDataSource* m_dataSource = nullptr;
    ZRComboFieldDelegate* m_delegate = nullptr;
    std::unique_ptr<ZRComboFieldCell> m_cell;
    QPointer<ZRListView> m_listView;
    QPointer<QWidget> m_listWindow;
    QPointer<ZRComboFieldTextView> m_fieldEditor;
    QPointer<QWidget> m_watchedWindow;
    QList<QPushButton*> m_buttons;
    QImage m_progressImage;
    double m_progress = 0;
    bool m_isRounded = false;
    bool m_editing = false;
    bool m_dragFlag = false;
};
