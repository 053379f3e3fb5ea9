// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/combo/ZRComboField.h"

#include "platform/Images.h"
#include "toolkit/combo/ZRComboFieldDataSource.h"
#include "toolkit/combo/ZRComboFieldDelegate.h"
#include "toolkit/combo/ZRComboFieldListItem.h"
#include "toolkit/combo/ZRComboFieldListView.h"
#include "toolkit/combo/ZRComboFieldTextView.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QPalette>

// Runs a text field with a drop-down list of rows from a data source, drawn through a cell. Typing
// reaches textDidChange, which tells the delegate, selects row 0, reloads and resizes the list;
// the arrow handlers go through movedToIndex, which copies the chosen row into the editor. The
// part of the text the user did not type is kept selected, so that the next key replaces it. The
// editor, list view and list window are made on first use. The list window is a child of the
// field's top-level window while shown and has no parent while hidden, so the parent is the
// visibility state.
ZRComboField::ZRComboField(QWidget* parent) : ZRView(parent), m_cell(std::make_unique<ZRComboFieldCell>()) {
    setFocusPolicy(Qt::StrongFocus);
    // The field's own line edit is always its editor, so the keyboard rules hold everywhere.
    ZRComboFieldTextView* editor = fieldEditor();
    setFocusProxy(editor);
    // QLineEdit sends textEdited for the user's edits but not for setText, so text placed by the
    // field's own code does not come back here. The first edit of a session reports the beginning
    // and then the change; m_editing keeps the beginning from being reported again until
    // editingFinished clears it.
    connect(editor, &QLineEdit::textEdited, this, [this] {
        if (!m_editing) {
            m_editing = true;
            textDidBeginEditing();
        }
        textDidChange();
    });
    connect(editor, &QLineEdit::editingFinished, this, [this] {
        if (m_editing) {
            m_editing = false;
            textDidEndEditing();
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            applicationDidResignActive();
    });
}

ZRComboField::~ZRComboField() {
    // The editor goes after this part of the field: it must not report back to it.
    if (m_fieldEditor) {
        m_fieldEditor->disconnect(this);
        m_fieldEditor->setComboField(nullptr);
    }
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    // Must run while m_delegate is still set, so that a delegate hears of the dismissal if the
    // list is open.
    removeListWindow();
    m_dataSource = nullptr;
    m_delegate = nullptr;
    // With its parent taken away above, no other widget would delete the list window. The list
    // view goes with it as its child.
    delete m_listWindow.data();
    qDeleteAll(m_buttons);
    m_buttons.clear();
}

void ZRComboField::awakeFromNib() {
    m_buttons.clear();
    // The image is picked from m_isRounded as it stands at this call.
    m_progressImage =
        platform::imageDataNamed(m_isRounded ? QStringLiteral("location_field_progress_indicator_rounded")
                                             : QStringLiteral("combo_field_progress_indicator"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    setFont(font);
    fieldEditor()->setFont(font);
}

// Being const, this does not make the editor; until there is one the value is an empty string.
QString ZRComboField::stringValue() const {
    return m_fieldEditor ? m_fieldEditor->text() : QString();
}

void ZRComboField::setStringValue(const QString& text) {
    fieldEditor()->setText(text);
}

ZRComboFieldTextView* ZRComboField::fieldEditor() {
    if (!m_fieldEditor) {
        auto* editor = new ZRComboFieldTextView(this);
        editor->setComboField(this);
        editor->setFrame(false);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        editor->setPalette(palette);
        editor->setAutoFillBackground(false);
        // Stored before the layout call, because layoutFieldEditor returns at once while
        // m_fieldEditor is null.
        m_fieldEditor = editor;
        layoutFieldEditor();
    }
    return m_fieldEditor.data();
}

// This and listWindow() each make the other. Whichever is called first stores its own pointer
// before calling the other, so the nested call finds it set and the recursion ends there. Either
// entry leaves both made, with the view inside the window.
ZRListView* ZRComboField::listView() {
    if (!m_listView) {
        auto* view = new ZRComboFieldListView(listViewRectForBounds(QRectF(rect())).toRect());
        view->setAutoresizingMask(ZRListView::WidthSizable);
        view->setDataSource(this);
        view->setDelegate(this);
        view->setAllowsMultipleSelection(false);
        m_listView = view;
        listWindow();
    }
    return m_listView.data();
}

QWidget* ZRComboField::listWindow() {
    if (!m_listWindow) {
        auto* overlay = new QWidget;
        overlay->setObjectName(QStringLiteral("ZRComboFieldListWindow"));
        overlay->setFocusPolicy(Qt::NoFocus);
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        // The list must not take activation from the window being typed in; together with NoFocus
        // this leaves the keyboard with the editor.
        overlay->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* shadow = new QGraphicsDropShadowEffect(overlay);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 90));
        overlay->setGraphicsEffect(shadow);
        overlay->hide();
        m_listWindow = overlay;
        overlay->setGeometry(listWindowRectForBounds(QRectF(rect())).toRect());
        listView()->setParent(overlay);
        m_listView->move(0, 0);
        // Giving a widget a new parent hides it, so the view has to be shown again explicitly.
        m_listView->show();
    }
    return m_listWindow.data();
}

// Tests the parent, not QWidget's own visible flag. Asking also makes the list window if needed,
// which is why addListWindow can use m_listWindow directly after this call.
bool ZRComboField::isListVisible() {
    return listWindow()->parentWidget() != nullptr;
}

void ZRComboField::addListWindow() {
    if (isListVisible())
        return;
    QWidget* top = window();
    if (!top || top == this)
        return; // a field that is its own window has nowhere to show the list
    // The list becomes a child of the top-level window so that it can extend below the field
    // without being clipped by it. setParent hides it, so show() has to come after.
    m_listWindow->setParent(top);
    m_listWindow->raise();
    m_listWindow->show();
}

void ZRComboField::removeListWindow() {
    if (!m_listWindow || !isListVisible())
        return;
    if (m_delegate && m_delegate->answers(ZRComboFieldDelegate::WillDismissPopUp))
        m_delegate->comboFieldWillDismissPopUp(*this);
    // Checked again because the delegate has just run and may itself have closed the list.
    if (m_listWindow && m_listWindow->parentWidget()) {
        m_listWindow->hide();
        m_listWindow->setParent(nullptr);
    }
}

// An empty field shows no list. Otherwise the geometry is worked out afresh, since the height
// follows the number of items, which may have changed with the text.
void ZRComboField::resizeListWindow() {
    if (stringValue().isEmpty()) {
        removeListWindow();
        return;
    }
    addListWindow();
    const QRectF bounds(rect());
    listView()->setGeometry(listViewRectForBounds(bounds).toRect());
    listWindow()->setGeometry(listWindowRectForBounds(bounds).toRect());
    listWindow()->update();
    listView()->reloadData();
}

void ZRComboField::reloadData() {
    listView()->reloadData();
}

std::uint64_t ZRComboField::numberOfItems() {
    return m_dataSource ? m_dataSource->numberOfItemsInComboField(*this) : 0;
}

std::uint64_t ZRComboField::indexOfSelectedItem() {
    const std::optional<ZRIndexSet>& selection = listView()->selectionIndexes();
    return selection && !selection->isEmpty() ? selection->firstIndex() : ZRNotFoundIndex;
}

// Clears the whole selection whatever the index; the list allows one selected row at most.
void ZRComboField::deselectItemAtIndex(std::uint64_t index) {
    Q_UNUSED(index);
    listView()->setSelectionIndexes(std::nullopt);
}

QRectF ZRComboField::listViewRectForBounds(const QRectF& bounds) {
    return QRectF(0, 0, bounds.width(),
                  static_cast<double>(numberOfItems()) * ZRComboFieldListItem::defaultHeight());
}

// The result is in the top-level window's coordinates, matching the parent addListWindow gives the
// list. The list starts 2 pixels under the field: for a field 22 high, at y = 24 in the field,
// then mapped to the window. A field that is its own window keeps its own coordinates.
QRectF ZRComboField::listWindowRectForBounds(const QRectF& bounds) {
    const QRectF list = listViewRectForBounds(bounds);
    QPointF origin(bounds.left(), bounds.bottom() + 2);
    if (QWidget* top = window(); top && top != this)
        origin = mapTo(top, origin.toPoint());
    return QRectF(origin, list.size());
}

QRectF ZRComboField::scrollViewRectForBounds(const QRectF& bounds) {
    QRectF rect = listViewRectForBounds(bounds);
    if (rect.height() > 40)
        rect.setHeight(40);
    return rect;
}

// Row 0 is selected even when there are no items, so code that reads the selection has to check it
// against numberOfItems().
void ZRComboField::selectFirstRow() {
    listView()->setSelectionIndexes(ZRIndexSet{0});
}

void ZRComboField::textDidBeginEditing() {
    if (m_delegate && m_delegate->answers(ZRComboFieldDelegate::ControlTextDidBeginEditing))
        m_delegate->controlTextDidBeginEditing(*this);
    selectFirstRow();
    resizeListWindow();
}

void ZRComboField::textDidChange() {
    // The delegate goes first, so that any change it makes to the items is seen by the reload and
    // the resize below.
    if (m_delegate && m_delegate->answers(ZRComboFieldDelegate::ControlTextDidChange))
        m_delegate->controlTextDidChange(*this);
    selectFirstRow();
    reloadData();
    resizeListWindow();
}

void ZRComboField::textDidEndEditing() {
    if (m_delegate && m_delegate->answers(ZRComboFieldDelegate::ControlTextDidEndEditing))
        m_delegate->controlTextDidEndEditing(*this);
    removeListWindow();
}

// Selects everything after the first "from" characters. With text "window" and from = 3, "dow" is
// selected and typing replaces it. If the text is no longer than "from", there is nothing to
// select and the caret goes to the end.
void ZRComboField::placeTextSelectingFrom(const QString& text, qsizetype from) {
    ZRComboFieldTextView* editor = fieldEditor();
    editor->setText(text);
    if (text.size() > from)
        editor->setSelection(static_cast<int>(from), static_cast<int>(text.size() - from));
    else
        editor->setCursorPosition(static_cast<int>(text.size()));
}

void ZRComboField::textWasInserted(const QString& text) {
    Q_UNUSED(text);
    if (!m_dataSource || !m_dataSource->answers(ZRComboFieldDataSource::CompletedString))
        return;
    // Taken before the completion replaces the text, because its length marks where the selected,
    // untyped part begins.
    const QString typed = stringValue();
    const std::optional<QString> completed = m_dataSource->comboFieldCompletedString(*this, typed);
    if (completed)
        placeTextSelectingFrom(*completed, typed.size());
}

// Cuts the text at the start of the selection, or at the caret when nothing is selected, so
// whatever follows that point goes too. "window" with "dow" selected becomes "win".
void ZRComboField::removeTextFieldSelection() {
    ZRComboFieldTextView* editor = fieldEditor();
    const int start = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    editor->setText(editor->text().left(start));
}

void ZRComboField::moveUp() {
    // Drops the previous row's completion first, so that the length measured in
    // addTextFieldSelectionFromListSelection is that of the text before it.
    removeTextFieldSelection();
    // With the list closed, an earlier selection is forgotten and the move starts at row 0.
    if (!isListVisible())
        listView()->setSelectionIndexes(std::nullopt);
    const std::uint64_t selected = indexOfSelectedItem();
    // Row 0 is tested apart because the index is unsigned and 0 - 1 would wrap to a huge number.
    // From row 3 this gives 2; from row 0 it stays at 0.
    movedToIndex(selected == ZRNotFoundIndex || selected == 0 ? 0 : selected - 1);
}

void ZRComboField::moveDown() {
    removeTextFieldSelection();
    if (!isListVisible())
        listView()->setSelectionIndexes(std::nullopt);
    const std::uint64_t selected = indexOfSelectedItem();
    const std::uint64_t count = numberOfItems();
    std::uint64_t row = 0;
    // Stops at the last row without wrapping round. With 3 items, no selection gives row 0, row 0
    // gives 1, and row 2 stays at 2.
    if (selected != ZRNotFoundIndex)
        row = selected + 1 < count ? selected + 1 : selected;
    movedToIndex(row);
}

void ZRComboField::movedToIndex(std::uint64_t index) {
    listView()->setSelectionIndexes(ZRIndexSet{index});
    reloadData();
    // With no items the text stays as it was trimmed and the list is not opened.
    if (numberOfItems() > 0) {
        addTextFieldSelectionFromListSelection();
        addListWindow();
    }
}

void ZRComboField::addTextFieldSelectionFromListSelection() {
    const std::uint64_t index = indexOfSelectedItem();
    // A selection left over from a longer list names no row.
    if (!m_dataSource || index == ZRNotFoundIndex || index >= numberOfItems())
        return;
    const QString row = m_dataSource->comboFieldObjectAtIndex(*this, index);
    if (row.isEmpty())
        return;
    placeTextSelectingFrom(row, stringValue().size());
}

// Works in two steps: with the list open, it closes the list and drops the completion, and the
// delegate is not told of an escape. With the list closed, the delegate gets it.
void ZRComboField::escape() {
    if (isListVisible()) {
        removeListWindow();
        removeTextFieldSelection();
        return;
    }
    if (m_delegate && m_delegate->answers(ZRComboFieldDelegate::DidEscape))
        m_delegate->comboFieldDidEscape(*this);
}

void ZRComboField::applicationDidResignActive() {
    removeListWindow();
}

void ZRComboField::windowDidResize(QWidget* resized) {
    if (resized && resized == window())
        removeListWindow();
}

std::uint64_t ZRComboField::numberOfItemsInListView(ZRListView&) {
    return numberOfItems();
}

ZRListItem* ZRComboField::listViewItemAtIndex(ZRListView& list, std::uint64_t index) {
    // The cast gives null both when there is no row to reuse and when the row is of another type;
    // a new one is made in either case. A reused row still carries its old state, so everything
    // that depends on the index is set again below.
    auto* row = qobject_cast<ZRComboFieldListItem*>(
        list.dequeueReusableItemWithIdentifier(ZRComboFieldListItem::reuseIdentifier()));
    if (!row) {
        row = new ZRComboFieldListItem;
        if (!image().isNull())
            row->setLabelMarginLeft(m_cell->imageFrameForCellFrame(QRectF(rect())).width());
    }
    const std::uint64_t count = numberOfItems();
    const std::optional<ZRIndexSet>& selection = list.selectionIndexes();
    row->setFirst(index == 0);
    // The count is checked first because count - 1 would wrap for an empty list.
    row->setLast(count > 0 && index == count - 1);
    row->setSelected(selection && selection->contains(index));
    row->setLabelText(m_dataSource && index < count ? m_dataSource->comboFieldObjectAtIndex(*this, index)
                                                    : QString());
    row->update();
    return row;
}

double ZRComboField::listViewExtentForItemAtIndex(ZRListView&, std::uint64_t) {
    return ZRComboFieldListItem::defaultHeight();
}

void ZRComboField::setImage(const QPixmap& image) {
    // Compares what the cell holds before and after, not the argument, so imageChanged is sent
    // only if the cell's image really became another one.
    const qint64 before = m_cell->image().cacheKey();
    m_cell->setImage(image, this);
    // The editor's frame comes from the cell, so it is worked out again after the cell's image is
    // set.
    layoutFieldEditor();
    if (m_cell->image().cacheKey() != before)
        Q_EMIT imageChanged();
}

void ZRComboField::showDefaultIcon() {
    setImage(platform::imageNamed(QStringLiteral("default_favicon")));
}

void ZRComboField::setProgress(double progress) {
    m_progress = progress;
    update();
}

void ZRComboField::setIsRounded(bool rounded) {
    m_isRounded = rounded;
    layoutFieldEditor();
    update();
}

void ZRComboField::viewWillMoveToSuperview(QWidget* newSuperview) {
    ZRView::viewWillMoveToSuperview(newSuperview);
    // Called for its side effect of closing the list, which is a child of the top-level window and
    // would not move along with the field.
    resizeSubviewsWithOldSize(QSize());
}

void ZRComboField::viewDidMoveToWindow() {
    ZRView::viewDidMoveToWindow();
    QWidget* top = window();
    if (top != m_watchedWindow.data()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        // A field that is its own window watches nothing. The old window's filter is removed
        // above, so resizes there no longer reach this field.
        m_watchedWindow = top != this ? top : nullptr;
        if (m_watchedWindow)
            m_watchedWindow->installEventFilter(this);
    }
    resizeSubviewsWithOldSize(QSize());
    if (image().isNull())
        showDefaultIcon();
}

void ZRComboField::resizeSubviewsWithOldSize(const QSize& oldSize) {
    // The open list was placed for the old geometry, so it is closed and not moved.
    removeListWindow();
    ZRView::resizeSubviewsWithOldSize(oldSize);
    // Trailing buttons keep their distance from the right edge and their vertical centre.
    for (QPushButton* button : std::as_const(m_buttons)) {
        // The margin runs from the field's right edge to the button's left edge, so it includes
        // the button's width. In a field 200 wide and 22 high, a margin of 20 puts a button 16
        // high at x = 180, y = 3.
        const int margin = button->property("ZRComboFieldRightMargin").toInt();
        button->move(width() - margin, (height() - button->height()) / 2);
    }
    layoutFieldEditor();
}

bool ZRComboField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow.data() && event->type() == QEvent::Resize)
        windowDidResize(m_watchedWindow.data());
    // The resize is observed, not consumed; the base class decides whether the event goes on.
    return ZRView::eventFilter(watched, event);
}

void ZRComboField::layoutFieldEditor() {
    if (!m_fieldEditor)
        return;
    const QRectF frame = m_cell->editingFrameForCellFrame(QRectF(rect()), buttonFrame(), m_isRounded);
    // toAlignedRect rounds outwards to whole pixels, so the result is clipped to keep the editor
    // inside the field.
    m_fieldEditor->setGeometry(frame.toAlignedRect().intersected(rect()));
}

QSize ZRComboField::sizeHint() const {
    // The editor is not made just to be measured; 100 by 22 stands in for it. The final height is
    // at least 22 in either case.
    const QSize text = m_fieldEditor ? m_fieldEditor->sizeHint() : QSize(100, 22);
    return m_cell->cellSizeForTextSize(QSizeF(text)).toSize().expandedTo(QSize(0, 22));
}
