// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberView.h"

#include "toolkit/split/IDEUberViewPane.h"
#include "toolkit/split/IDEUberViewSplitView.h"
#include "toolkit/split/IDEUberViewSplitViewDelegateInternal.h"

#include "platform/SettingsStore.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Builds and runs a container with a middle pane and panes on its four sides that can be opened
// and closed. A vertical split view holds the left column, a horizontal split view and the right
// column; the horizontal one holds the top row, the middle and the bottom row, and each column has
// a split of its own for two sub-panes. Opening adds a pane to its split view, sorts it into place
// with the comparison functions and restores the divider; closing takes it out but keeps the pane
// for the next opening. The open flags and the split views' contents have to be changed together.
int compareMembers(QWidget* a, QWidget* b, QWidget* first, QWidget* last) {
    // Only the two outer members are named. The middle one is recognised by being neither: it
    // comes after the first and before the last.
    if (a == first)
        return -1;
    if (a == last)
        return 1;
    if (b == first)
        return 1;
    return -1;
}

} // namespace

int IDEUberViewCompareColumnPanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->leftSuperview(), uberView->rightSuperview());
}

int IDEUberViewCompareRowPanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->topSuperview(), uberView->bottomSuperview());
}

int IDEUberViewCompareLeftSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->leftTopSuperview(), uberView->leftBottomSuperview());
}

int IDEUberViewCompareRightSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->rightTopSuperview(), uberView->rightBottomSuperview());
}

namespace {

// The parent owns the pane in Qt's way. Being a child of a split view does not yet make the pane
// one of its subviews; that takes a call of addSubview.
IDEUberViewPane* makePane(const QRect& frame, QWidget* parent, bool shown) {
    auto* pane = new IDEUberViewPane(frame, parent);
    pane->setVisible(shown);
    return pane;
}

} // namespace

// Without settings passed in, the shared store is read. The same choice is made again in the
// constructor this one delegates to, so both use one store.
IDEUberView::IDEUberView(const QRect& frame, QWidget* parent, platform::SettingsStore* settings)
    : IDEUberView(frame,
                  (settings ? *settings : platform::SettingsStore::instance())
                          .boolValue(QStringLiteral("IDEUberViewSplitViewDividerStyle"))
                      ? IDEUberViewSplitView::Thin
                      : IDEUberViewSplitView::Thick,
                  parent, settings) {}

IDEUberView::IDEUberView(const QRect& frame, int dividerStyle, QWidget* parent,
                         platform::SettingsStore* settings)
    : QWidget(parent), m_splitViewDividerStyle(dividerStyle),
      m_settings(settings ? settings : &platform::SettingsStore::instance()) {
    setGeometry(frame);
    // The left divider snaps to the left column's alternate width too; the right column keeps
    // one that nothing reads.
    m_left.alternateExtent = 0;
    m_right.alternateExtent = 0;
    m_mid.open = true;
    const QRect bounds(QPoint(0, 0), frame.size());
    m_verticalSplitView = new IDEUberViewSplitView(bounds, this, true, dividerStyle, this);
    m_verticalSplitView->setDelegate(this);
    // The left and right panes are created here but not added to the split view, so the container
    // starts with its columns closed. openColumn adds them.
    m_left.pane = makePane(QRect(0, 0, int(m_left.preferredExtent), 10000), m_verticalSplitView, false);
    // Nesting the horizontal split inside the vertical one lets the columns take the full height,
    // while the top and bottom rows span only the space between the columns.
    m_horizontalSplitView = new IDEUberViewSplitView(bounds, this, false, dividerStyle, m_verticalSplitView);
    m_horizontalSplitView->setDelegate(this);
    m_verticalSplitView->addSubview(m_horizontalSplitView);
    m_right.pane =
        makePane(QRect(int(m_verticalSplitView->width() - m_left.preferredExtent - m_right.preferredExtent),
                       0, int(m_right.preferredExtent), 10000),
                 m_verticalSplitView, false);

    m_top.pane = makePane(QRect(0, 0, 10000, int(m_top.preferredExtent)), m_horizontalSplitView, false);
    m_mid.pane = makePane(bounds, m_horizontalSplitView, true);
    m_horizontalSplitView->addSubview(m_mid.pane);
    m_bottom.pane = makePane(QRect(0, 0, 10000, int(m_bottom.preferredExtent)), m_horizontalSplitView, false);

    // Must exist before makeColumn runs, which hands it to each column's split view as the
    // delegate.
    m_internalDelegate = std::make_unique<IDEUberViewSplitViewDelegateInternal>(this);
    makeColumn(m_left, bounds);
    makeColumn(m_right, bounds);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { timerFired(); });
    resetCapturing();
}

// Needs column.pane to be set, because the split view becomes its child. Neither sub-pane is added
// to the split here; openColumn does that.
void IDEUberView::makeColumn(IDEUberViewRegion& column, const QRect& bounds) {
    column.split = new IDEUberViewSplitView(bounds, this, false, m_splitViewDividerStyle, column.pane);
    column.split->setDelegate(m_internalDelegate.get());
    IDEUberViewFillWithChildren(*column.pane);
    column.top.pane = makePane(QRect(0, 0, int(column.preferredBottomExtent), 10000), column.split, false);
    column.bottom.pane = makePane(QRect(0, 0, int(column.preferredExtent), 10000), column.split, false);
}

IDEUberView::~IDEUberView() {
    m_timer.stop();
    // The split views lose their links to the container before the children go.
    for (IDEUberViewSplitView* split : {m_verticalSplitView.data(), m_horizontalSplitView.data(),
                                        m_left.split.data(), m_right.split.data()}) {
        // The child widgets are deleted by the QWidget destructor, which runs after the members of
        // this class are gone. A split view still holding a pointer to the container or to
        // m_internalDelegate could then use it on its way out. The null check covers split views
        // that no longer exist.
        if (split) {
            split->setDelegate(nullptr);
            split->setUberView(nullptr);
        }
    }
    if (m_internalDelegate)
        m_internalDelegate->setUberView(nullptr);
    m_delegate = nullptr;
}

void IDEUberView::setSplitViewDividerStyle(int style) {
    m_splitViewDividerStyle = style;
    update();
    for (IDEUberViewSplitView* split : {m_verticalSplitView.data(), m_horizontalSplitView.data(),
                                        m_left.split.data(), m_right.split.data()})
        split->update();
}

void IDEUberView::resetCapturing() {
    m_columnDragStart.reset();
    m_rowDragStart.reset();
}

// The sender's "representedObject" property comes first, and a QAction's data is used only when
// that is not set. Openers compare the result with the stored identifier, so two senders that have
// neither count as the same.
QString IDEUberView::identifierForSender(const QObject* sender) {
    if (!sender)
        return {};
    QVariant represented = sender->property("representedObject");
    if (!represented.isValid()) {
        if (const auto* action = qobject_cast<const QAction*>(sender))
            represented = action->data();
    }
    return represented.isValid() ? represented.toString() : QString();
}

const IDEUberViewRegion& IDEUberView::region(IDEUberViewRegion::Side side) const {
    switch (side) {
    case IDEUberViewRegion::Side::Left:
        return m_left;
    case IDEUberViewRegion::Side::Right:
        return m_right;
    case IDEUberViewRegion::Side::Top:
        return m_top;
    case IDEUberViewRegion::Side::Bottom:
        break;
    }
    return m_bottom;
}

// Null means the split view is one of the two main ones, or not part of this container.
const IDEUberViewRegion* IDEUberView::columnWithSplitView(const IDEUberViewSplitView& splitView) const {
    if (&splitView == m_left.split)
        return &m_left;
    if (&splitView == m_right.split)
        return &m_right;
    return nullptr;
}

void IDEUberView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}

void IDEUberView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    IDEUberViewFillWithChildren(*this);
}

void IDEUberView::setClientView(IDEUberViewClientPane& slot, QWidget* view) {
    if (view == slot.view)
        return;
    if (slot.view) {
        // Taking the old view out of the pane ends the pane's ownership, so it is not deleted
        // along with the container and someone else has to delete it. It is hidden first because a
        // widget without a parent is a window of its own.
        slot.view->hide();
        slot.view->setParent(nullptr);
    }
    slot.view = view;
    if (!view)
        return;
    view->setParent(slot.pane);
    view->setGeometry(slot.pane->rect());
    // setParent hides a widget, so the new view has to be shown explicitly.
    view->show();
}

void IDEUberView::toggleRegion(IDEUberViewRegion& region, QObject* sender) {
    // The flag is flipped before the open function runs, yet its early return does not trigger:
    // closing took the pane out of its split view, and that return also asks for the pane to be
    // there.
    region.open = !region.open;
    if (region.isColumn())
        region.open ? openColumn(region, sender) : closeColumn(region);
    else
        region.open ? openRow(region, sender) : closeRow(region);
}

void IDEUberView::toggleSubpane(IDEUberViewRegion& column, IDEUberViewClientPane& subpane, QObject* sender) {
    subpane.open = !subpane.open;
    subpane.open ? openSubpane(column, subpane, sender) : closeSubpane(column, subpane);
}

// Asks for both sub-panes in the split, whatever their own open flags say. A column with one
// sub-pane closed is therefore not fully shown, and openColumn goes on to add the missing one.
bool IDEUberView::isColumnShown(const IDEUberViewRegion& column) const {
    return column.open && m_verticalSplitView->hasSubview(column.pane) &&
           column.split->hasSubview(column.top.pane) && column.split->hasSubview(column.bottom.pane);
}

void IDEUberView::openColumn(IDEUberViewRegion& column, QObject* sender) {
    // Opening a column that is shown under the same identifier changes nothing: restoring its
    // width again would take it from the middle once more at every call.
    if (isColumnShown(column) && identifierForSender(sender) == column.identifier)
        return;
    column.open = true;
    if (!m_verticalSplitView->hasSubview(column.pane)) {
        m_verticalSplitView->addSubview(column.pane);
        m_verticalSplitView->sortSubviews(IDEUberViewCompareColumnPanes);
    }
    const auto subpaneOrder =
        column.isLeading() ? IDEUberViewCompareLeftSubpanes : IDEUberViewCompareRightSubpanes;
    for (IDEUberViewPane* subpane : {column.top.pane.data(), column.bottom.pane.data()}) {
        if (!column.split->hasSubview(subpane)) {
            column.split->addSubview(subpane);
            column.split->sortSubviews(subpaneOrder);
        }
    }
    // Stored only after the check on top has compared the old value. A column that is already
    // shown but is opened under another identifier therefore gets its width restored again.
    column.identifier = identifierForSender(sender);
    column.isLeading() ? restoreLeftSplitPosition() : restoreRightSplitPosition();
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    column.split->update();
    update();
}

// The sub-panes stay in the column's own split and keep their open flags, so openColumn finds them
// as they were.
void IDEUberView::closeColumn(IDEUberViewRegion& column) {
    column.open = false;
    if (m_verticalSplitView->hasSubview(column.pane))
        m_verticalSplitView->removeSubview(column.pane);
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    update();
}

void IDEUberView::openSubpane(IDEUberViewRegion& column, IDEUberViewClientPane& subpane, QObject* sender) {
    // An open sub-pane stays as it is.
    if (subpane.open && column.open && m_verticalSplitView->hasSubview(column.pane) &&
        column.split->hasSubview(subpane.pane) && identifierForSender(sender) == column.identifier)
        return;
    // Set before the other sub-pane is dealt with: closeSubpane closes the whole column when the
    // remaining sub-pane is not open, and here that remaining one is the sub-pane being opened.
    subpane.open = true;
    openColumn(column, sender);
    if (!column.split->hasSubview(subpane.pane)) {
        column.split->addSubview(subpane.pane);
        column.split->sortSubviews(column.isLeading() ? IDEUberViewCompareLeftSubpanes
                                                      : IDEUberViewCompareRightSubpanes);
    }
    // openColumn adds both sub-panes whichever of them is open. If the other one is meant to be
    // closed, it is taken out again here; if both are open, the divider between them is restored
    // instead.
    IDEUberViewClientPane& other = column.otherSubpane(subpane);
    if (other.open)
        restoreSubpanePosition(column);
    else
        closeSubpane(column, other);
    column.split->update();
    update();
}

void IDEUberView::closeSubpane(IDEUberViewRegion& column, IDEUberViewClientPane& subpane) {
    subpane.open = false;
    if (column.split->hasSubview(subpane.pane))
        column.split->removeSubview(subpane.pane);
    column.split->update();
    // A column does not stay open with both sub-panes closed: closing the second closes the column
    // as well.
    if (!column.otherSubpane(subpane).open)
        closeColumn(column);
    update();
}

void IDEUberView::openRow(IDEUberViewRegion& row, QObject* sender) {
    // An open row stays at its height.
    if (row.open && m_horizontalSplitView->hasSubview(row.pane) &&
        identifierForSender(sender) == row.identifier)
        return;
    row.open = true;
    if (!m_horizontalSplitView->hasSubview(row.pane)) {
        m_horizontalSplitView->addSubview(row.pane);
        m_horizontalSplitView->sortSubviews(IDEUberViewCompareRowPanes);
    }
    // An open row called under a different identifier gets this far too: it takes the new
    // identifier and has its height restored, though its pane is not added a second time.
    row.identifier = identifierForSender(sender);
    if (row.isLeading()) {
        restoreTopSplitPosition();
    } else {
        restoreBottomSplitPosition();
        row.pane->update();
    }
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    update();
}

// The row's identifier is kept. Opening the row again under the same one still works, because
// openRow also checks the flag and the pane's place in the split view.
void IDEUberView::closeRow(IDEUberViewRegion& row) {
    row.open = false;
    if (m_horizontalSplitView->hasSubview(row.pane))
        m_horizontalSplitView->removeSubview(row.pane);
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    update();
}
