// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVBreakpointListViewController.h"

#include "debug/navigators/KVBreakpointCell.h"
#include "debug/navigators/KVNavigatorContainerView.h"
#include "debug/navigators/KVTabBarBreakpointButtonCell.h"
#include "model/locations/KVFileLocation.h"
#include "model/notifications/KVNotifications.h"
#include "model/support/KVPaths.h"
#include "platform/MainQueue.h"
#include "platform/MainWindowState.h"
#include "platform/PropertyList.h"
#include "toolkit/tabbar/KVNavTabBarItem.h"
#include "toolkit/utils/KVUtilities.h"
#include "toolkit/views/ZRView.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Shows the collection's breakpoints as a two-column tree and turns presses, check boxes and menu
// commands into changes of that collection. An edit goes to the collection first, then
// fireBreakpointsDidChange posts the notification whose observer calls reloadData, which rebuilds
// the whole tree. Rows carry copies of their breakpoints, so the collection stays the source of
// truth and rows are never patched in place. Two flags keep this loop in order: m_reloading
// silences the row handlers during a rebuild, and m_changingItem puts a rebuild off while the
// outline is still reporting a change.
constexpr int kIconColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kBreakpointRole = KVBreakpointCell::BreakpointRole;
constexpr int kPathRole = KVBreakpointCell::PathRole;

} // namespace

KVBreakpointListViewController::KVBreakpointListViewController(QObject* parent)
    : ZRViewController(QStringLiteral("KVBreakpointListView"), parent) {
    const QString title = tr("Breakpoints");
    setTitle(title);
    setTabBarItem(
        KVNavTabBarItem::makeNavigatorItem(title, std::make_unique<KVTabBarBreakpointButtonCell>()));
}

KVBreakpointListViewController::~KVBreakpointListViewController() {
    m_breakpointsObserver.reset();
    // A reload put off by reloadData may still be queued and captures this object, so it must not
    // outlive it.
    platform::cancelMainQueueJobs(this);
    m_delegate = nullptr;
}

void KVBreakpointListViewController::setCollection(KVBreakpointCollection* collection) {
    m_collection = collection;
    // Asking for the outline would create the view just to fill it; a view loaded later is filled
    // by viewDidLoad.
    if (isViewLoaded())
        reloadData();
}

void KVBreakpointListViewController::setDocument(QObject* document) {
    m_document = document;
    // Dropped before the null check, so a page set to no document stops listening to the old one.
    m_breakpointsObserver.reset();
    if (document)
        m_breakpointsObserver = platform::NotificationCenter::instance().addObserver(
            KVBreakpointsDidChangeNotification, document, this,
            [this](const platform::Notification&) { reloadData(); });
}

std::unique_ptr<QWidget> KVBreakpointListViewController::newView() {
    auto container = std::make_unique<KVNavigatorContainerView>(0);
    auto* outline = new QTreeWidget;
    outline->setColumnCount(2);
    outline->setHeaderHidden(true);
    outline->setUniformRowHeights(true);
    outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    outline->setContextMenuPolicy(Qt::CustomContextMenu);
    outline->header()->setStretchLastSection(true);
    outline->setColumnWidth(kIconColumn, 44);
    // Puts the indentation and expand arrows in the name column, leaving the first column to the
    // check boxes.
    outline->setTreePosition(kNameColumn);
    outline->setTextElideMode(Qt::ElideRight);
    // Set for the name column alone, so the check boxes keep the standard drawing. The outline is
    // the delegate's parent because a view does not take ownership of its delegates.
    outline->setItemDelegateForColumn(kNameColumn, new KVBreakpointCell(outline));
    QFont font = outline->font();
    font.setPixelSize(11);
    outline->setFont(font);
    m_outlineView = outline;
    // The current item is null when the tree has none, and a rebuild must not activate a
    // breakpoint by itself, hence both checks.
    connect(outline, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && !m_reloading)
            outlineViewShouldSelectItem(current);
    });
    // Handles file rows only. A breakpoint row is left to the current-item handler above; handling
    // it here as well would activate it twice when a press also makes it current.
    connect(outline, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item) {
        if (!breakpointForItem(item))
            outlineViewShouldSelectItem(item);
    });
    // The signal reports a change of any data in any column, but only the first column holds the
    // check state.
    connect(outline, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_reloading || column != kIconColumn)
            return;
        // The reload this change causes must wait: the outline still uses the item.
        m_changingItem = true;
        outlineViewSetEnabledForItem(item, item->checkState(kIconColumn) == Qt::Checked);
        m_changingItem = false;
    });
    connect(outline, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { displayContextMenu(position); });
    // Delete and Backspace remove the selected breakpoints, as the context menu's Delete does.
    auto* remove = new QAction(tr("Delete"), outline);
    remove->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // Limits the keys to the outline while it has the focus, so that Backspace typed in another
    // widget never deletes breakpoints.
    remove->setShortcutContext(Qt::WidgetShortcut);
    // Without selected breakpoints menuDelete would still announce a change and cause a needless
    // reload.
    connect(remove, &QAction::triggered, this, [this] {
        if (!selectedBreakpoints().isEmpty())
            menuDelete();
    });
    outline->addAction(remove);
    container->setScrollView(outline);
    container->setStatusBar(new QWidget);
    return container;
}

// Calls view() first because m_outlineView is null until newView has run.
QTreeWidget* KVBreakpointListViewController::outlineView() {
    view();
    return m_outlineView;
}

// Built on first use and kept. Each item carries its tag as action data, which is how
// contextMenuItemWithTag finds it, and the items are brought up to date each time the menu is
// about to show.
QMenu* KVBreakpointListViewController::contextMenu() {
    if (!m_contextMenu) {
        m_contextMenu = std::make_unique<QMenu>();
        QAction* toggle = m_contextMenu->addAction(tr("Disable"), this, [this] { menuToggleEnabled(); });
        toggle->setData(kToggleEnabledTag);
        m_contextMenu->addSeparator()->setData(kSeparatorTag);
        m_contextMenu->addAction(tr("Delete"), this, [this] { menuDelete(); })->setData(kDeleteTag);
        connect(m_contextMenu.get(), &QMenu::aboutToShow, this, [this] { contextMenuNeedsUpdate(); });
    }
    return m_contextMenu.get();
}

QAction* KVBreakpointListViewController::contextMenuItemWithTag(int tag) {
    for (QAction* action : contextMenu()->actions())
        if (action->data().toInt() == tag)
            return action;
    return nullptr;
}

void KVBreakpointListViewController::viewDidLoad() {
    reloadData();
}

void KVBreakpointListViewController::viewWillAppear(bool animated) {
    Q_UNUSED(animated);
    reloadData();
}

void KVBreakpointListViewController::viewDidMoveToWindow() {
    auto* zrView = qobject_cast<ZRView*>(view());
    QWidget* window = zrView ? zrView->hostWindow() : nullptr;
    // The same window is observed only once, however often the view moves. The pointer is a
    // QPointer, so it turns null when the window is destroyed and a later window is not mistaken
    // for it.
    if (!window || m_observedWindow == window)
        return;
    m_observedWindow = window;
    // Ends the observation of the former window, which would otherwise go on reloading this page.
    m_mainStateObservers.clear();
    platform::observeMainState(m_mainStateObservers, window, this,
                               [this](const platform::Notification& notice) {
                                   if (notice.name == platform::WindowDidBecomeMainNotification)
                                       windowDidBecomeMain();
                               });
}

void KVBreakpointListViewController::windowDidBecomeMain() {
    reloadData();
}

// Gives an empty array for a null item, and also when the breakpoint cannot be written as a
// property list.
QByteArray KVBreakpointListViewController::outlineViewPersistentObjectForItem(const QTreeWidgetItem* item) {
    if (const std::optional<LXBreakpoint> breakpoint = breakpointForItem(item)) {
        platform::Result<QByteArray> data = platform::propertyListToXml(breakpoint->asPlist());
        return data ? *data : QByteArray();
    }
    return item ? item->data(kNameColumn, kPathRole).toString().toUtf8() : QByteArray();
}

// Tells the two forms apart by trying to parse: what does not read as a property list is taken as
// a path. For a breakpoint the result is the property list value, not an LXBreakpoint.
QVariant KVBreakpointListViewController::outlineViewItemForPersistentObject(const QByteArray& data) {
    // A breakpoint was saved as a property list; a file path as its plain text.
    if (platform::Result<QVariant> object = platform::propertyListFromXml(data))
        return *object;
    return QString::fromUtf8(data);
}

// A row counts as a breakpoint row exactly when it holds valid data under kBreakpointRole; file
// rows have only kPathRole. The result is a copy, so changing it alters neither the row nor the
// collection.
std::optional<LXBreakpoint> KVBreakpointListViewController::breakpointForItem(const QTreeWidgetItem* item) {
    if (!item || !item->data(kNameColumn, kBreakpointRole).isValid())
        return std::nullopt;
    return item->data(kNameColumn, kBreakpointRole).value<LXBreakpoint>();
}

void KVBreakpointListViewController::reloadData() {
    if (m_changingItem) {
        // Cancelling first merges several requests into one reload, which runs from the main queue
        // after the outline has finished with the item.
        platform::cancelMainQueueJobs(this);
        platform::runOnMainQueueAfterCancellable(0, this, [this] { reloadData(); });
        return;
    }
    QTreeWidget* outline = outlineView();
    m_reloading = true;
    outline->clear();
    if (m_collection) {
        const QStringList files = m_collection->allFiles();
        // Full paths where they resolve, so files of one name are told apart by their folders.
        QStringList fullPaths;
        QList<bool> resolved;
        for (const QString& file : files) {
            // A file that does not resolve keeps its stored path for the name comparison below and
            // gets no icon.
            const QString full =
                m_delegate ? m_delegate->absoluteSourceFilePathForRelativeSourceFilePath(file) : QString();
            fullPaths.append(full.isEmpty() ? file : full);
            resolved.append(!full.isEmpty());
        }
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString& file = files.at(i);
            const QString name = KVLastPathComponent(file);
            // Collects the full paths of the other files with the same last component. For
            // "a/main.cpp", "b/main.cpp" and "a/util.cpp", the first file gets the path of
            // "b/main.cpp" alone, and the third gets an empty list.
            QStringList others;
            for (qsizetype j = 0; j < files.size(); ++j)
                if (j != i && KVLastPathComponent(files.at(j)) == name)
                    others.append(fullPaths.at(j));
            const QString folders = KVDistinguishingFolders(fullPaths.at(i), others);
            auto* fileItem = new QTreeWidgetItem;
            // When the distinguishing folders come back as "a", the row reads "main.cpp — a"; when
            // they are empty, it is the bare name.
            fileItem->setText(kNameColumn,
                              folders.isEmpty() ? name : QStringLiteral("%1 — %2").arg(name, folders));
            // Keeps the path as the collection stores it, not the resolved one, since this is what
            // gets saved for the row.
            fileItem->setData(kNameColumn, kPathRole, file);
            fileItem->setToolTip(kNameColumn, file);
            fileItem->setFlags(Qt::ItemIsEnabled); // not selectable
            if (resolved.at(i))
                fileItem->setIcon(kNameColumn, KVIconForFilePath(fullPaths.at(i)));
            for (const LXBreakpoint& breakpoint : m_collection->sortedBreakpointsForFile(file)) {
                // Passing the file item as parent makes it own the row; the outline in turn takes
                // over the file item below, so the next clear() frees them all.
                auto* item = new QTreeWidgetItem(fileItem);
                item->setText(kNameColumn, breakpoint.displayString());
                item->setData(kNameColumn, kBreakpointRole, QVariant::fromValue(breakpoint));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(kIconColumn, breakpoint.enabled() ? Qt::Checked : Qt::Unchecked);
            }
            outline->addTopLevelItem(fileItem);
        }
    }
    // Clearing the tree also lost which rows were open, so each reload opens every file again.
    outline->expandAll();
    m_reloading = false;
}

// With a document set, the reload comes through the observer from setDocument. Without one, or
// once it has been destroyed, nobody would be told, so the page reloads itself.
void KVBreakpointListViewController::fireBreakpointsDidChange() {
    if (m_document)
        platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, m_document.data());
    else
        reloadData();
}

bool KVBreakpointListViewController::outlineViewShouldSelectItem(QTreeWidgetItem* item) {
    const std::optional<LXBreakpoint> breakpoint = breakpointForItem(item);
    if (!breakpoint) {
        setHasSelection(false);
        return false;
    }
    if (m_delegate)
        m_delegate->breakpointListViewControllerDidActivateFileAtPathLineNumber(this, breakpoint->file(),
                                                                                breakpoint->lineNumber());
    setHasSelection(true);
    return true;
}

void KVBreakpointListViewController::outlineViewSetEnabledForItem(QTreeWidgetItem* item, bool enabled) {
    const std::optional<LXBreakpoint> breakpoint = breakpointForItem(item);
    if (!breakpoint || !m_collection)
        return;
    // Changes the collection, not the row; the row's own copy of the breakpoint stays as it was
    // until the reload replaces it.
    m_collection->setBreakpointEnabled(*breakpoint, enabled);
    fireBreakpointsDidChange();
}

// Walks the rows from top to bottom. A row's copy may be older than the collection, so the
// collection's equal breakpoint is preferred, and the copy serves only when there is none.
QList<LXBreakpoint> KVBreakpointListViewController::selectedBreakpoints() {
    QList<LXBreakpoint> selected;
    QTreeWidget* outline = outlineView();
    for (QTreeWidgetItemIterator it(outline); *it; ++it)
        if ((*it)->isSelected())
            if (std::optional<LXBreakpoint> breakpoint = breakpointForItem(*it))
                selected.append(m_collection
                                    ? m_collection->breakpointEqualTo(*breakpoint).value_or(*breakpoint)
                                    : *breakpoint);
    return selected;
}

std::optional<LXBreakpoint> KVBreakpointListViewController::selectedBreakpoint() {
    const QList<LXBreakpoint> selected = selectedBreakpoints();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first();
}

// One enabled breakpoint is enough. With one enabled and two disabled selected, the menu offers
// Disable and all three end up disabled; the next time none is enabled, so it offers Enable for
// all three.
bool KVBreakpointListViewController::selectionWantsDisable() {
    for (const LXBreakpoint& breakpoint : selectedBreakpoints())
        if (breakpoint.enabled())
            return true;
    return false;
}

void KVBreakpointListViewController::contextMenuNeedsUpdate() {
    const bool anySelected = !outlineView()->selectedItems().isEmpty();
    for (int tag : {kToggleEnabledTag, kSeparatorTag, kDeleteTag})
        if (QAction* action = contextMenuItemWithTag(tag))
            action->setVisible(anySelected);
    if (QAction* toggle = contextMenuItemWithTag(kToggleEnabledTag))
        toggle->setText(selectionWantsDisable() ? tr("Disable") : tr("Enable"));
}

void KVBreakpointListViewController::menuToggleEnabled() {
    if (!m_collection)
        return;
    // Decided once before the loop: the answer is read from the collection, so asking again after
    // the first change could flip it midway.
    const bool disable = selectionWantsDisable();
    for (const LXBreakpoint& breakpoint : selectedBreakpoints())
        m_collection->setBreakpointEnabled(breakpoint, !disable);
    fireBreakpointsDidChange();
}

void KVBreakpointListViewController::menuDelete() {
    if (!m_collection)
        return;
    // The loop runs over a list built beforehand, so removing from the collection does not disturb
    // it. The change is announced once, after the last removal, because a reload in between would
    // rebuild the rows.
    for (const LXBreakpoint& breakpoint : selectedBreakpoints())
        m_collection->removeBreakpoint(breakpoint);
    fireBreakpointsDidChange();
    outlineView()->clearSelection();
}

void KVBreakpointListViewController::displayContextMenu(const QPoint& position) {
    QTreeWidget* outline = outlineView();
    outline->setFocus();
    // A right click outside the selection replaces it, so the menu acts on the row under the
    // pointer; one inside a multiple selection keeps it whole. On empty space itemAt gives null
    // and the selection stays.
    if (QTreeWidgetItem* item = outline->itemAt(position); item && !item->isSelected()) {
        outline->clearSelection();
        item->setSelected(true);
    }
    contextMenuNeedsUpdate();
    // The position is relative to the viewport, not to the outline, so the viewport must do the
    // mapping.
    contextMenu()->popup(outline->viewport()->mapToGlobal(position));
}
