// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemViewController.h"

#include "model/support/KVPaths.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "toolkit/tabbar/KVNavTabBarItem.h"
#include "toolkit/tabbar/KVTabBarFilesystemButtonCell.h"
#include "toolkit/utils/KVUtilities.h"
#include "workspace/filesystem/KVFileManager.h"
#include "workspace/filesystem/KVFileOperations.h"
#include "workspace/filesystem/KVFilesystemContainerView.h"
#include "workspace/filesystem/KVFilesystemItemCell.h"
#include "workspace/filesystem/KVFilesystemNavBar.h"
#include "workspace/filesystem/KVFilesystemTrash.h"
#include "workspace/filesystem/KVFilesystemViewControllerDelegate.h"
#include "workspace/filesystem/KVNavigatorOutlineView.h"
#include "workspace/filesystem/KVNavigatorPlaces.h"
#include "workspace/filesystem/KVOpenWithMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// Runs the file navigator: it builds the outline, answers its model as the host, and turns menu
// choices, renames and drops into changes on disk. Three items steer it: the source folder, the
// folder shown now as top row, and a hidden root whose only child is that folder. changeDir() sets
// them and has to come first. After a change on disk the code forgets the old listings, resets the
// model, then opens folders and selects again, since a reset loses both. Work that would disturb a
// running view event waits for a later turn of the main queue.
Q_LOGGING_CATEGORY(korvaneFilesystemLog, "korvane.workspace.filesystem")

namespace {

// Fills the "%@" places of a format in order (the formats keep the system's own placeholders).
QString withArguments(QString format, const QStringList& arguments) {
    // The search goes on behind the text just inserted, so a file name containing "%@" is not
    // filled in turn. "%@ to %@" with "a%@" and "b" gives "a%@ to b": after the first step the
    // search starts at 3. Spare arguments are dropped and spare places stay as they are.
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        format.replace(at, 2, argument);
        from = at + argument.size();
    }
    return format;
}

} // namespace

KVFilesystemViewController::KVFilesystemViewController(QObject* parent)
    : ZRViewController(QStringLiteral("KVFilesystemView"), parent) {
    setTitle(tr("Project"));
    setTabBarItem(
        KVNavTabBarItem::makeNavigatorItem(title(), std::make_unique<KVTabBarFilesystemButtonCell>()));

    // Both menus are made without a parent, so the destructor deletes them. They exist before the
    // view does, and newView() only attaches them to its buttons.
    m_actionPopUpButtonMenu = new QMenu();
    auto add = [this](const QString& text, int tag, void (KVFilesystemViewController::*action)()) {
        QAction* item = m_actionPopUpButtonMenu->addAction(text);
        // actionPopUpButtonMenuNeedsUpdate() picks what to show by this number. An entry with 0,
        // or with a number that method does not list, is shown whatever is selected.
        item->setProperty("tag", tag);
        connect(item, &QAction::triggered, this, action);
    };
    add(tr("New File…"), 0, &KVFilesystemViewController::menuNewFile);
    add(tr("New Folder"), 0, &KVFilesystemViewController::menuNewFolder);
    m_actionPopUpButtonMenu->addSeparator();
    // Open and Reveal act on any row (the project row stands for the source folder); renaming
    // and deleting the top row itself (the project row, or the folder chosen) are not offered.
    add(tr("Open"), 1005, &KVFilesystemViewController::menuOpen);
    // The menu gets functions and not values, because the outline does not exist yet and the
    // selection changes between openings.
    m_openWithMenu = new KVOpenWithMenu([this] { return selectedFilePath(); },
                                        [this] { return m_outlineView ? m_outlineView->window() : nullptr; },
                                        m_actionPopUpButtonMenu);
    m_openWithMenu->menuAction()->setProperty("tag", 1020);
    m_openWithMenu->menuAction()->setObjectName(QStringLiteral("menuOpenWith:"));
    m_actionPopUpButtonMenu->addMenu(m_openWithMenu);
    add(tr("Rename"), 1010, &KVFilesystemViewController::menuRename);
    m_actionPopUpButtonMenu->addSeparator()->setProperty("tag", 1030);
    add(tr("Show in File Manager"), 1040, &KVFilesystemViewController::menuRevealInFinder);
    m_actionPopUpButtonMenu->addSeparator()->setProperty("tag", 1045);
    add(tr("Delete"), 1050, &KVFilesystemViewController::menuDelete);

    m_navPopUpButtonMenu = new QMenu();
    // Connected to the menu and not to its entries, which are thrown away and made again whenever
    // the menu is updated.
    connect(m_navPopUpButtonMenu, &QMenu::triggered, this, &KVFilesystemViewController::menuNavigate);
}

KVFilesystemViewController::~KVFilesystemViewController() {
    // Queued jobs capture this controller and use its members, so they are cancelled before
    // anything is torn down.
    platform::cancelMainQueueJobs(this);
    delete m_actionPopUpButtonMenu;
    delete m_navPopUpButtonMenu;
    m_delegate = nullptr;
}

void KVFilesystemViewController::viewDidMoveToWindow() {
    // The old window is let go first, so that a view moved to another window does not react to the
    // activation of both.
    if (m_window)
        m_window->removeEventFilter(this);
    // A widget outside any window is its own window(); that case counts as having none.
    m_window = view()->window() != view() ? view()->window() : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
}

// Two objects are watched: the window for coming forward, and the rows' viewport, which matters
// only while a reload is waiting for a click to end. The event is passed on to the base class in
// either case.
bool KVFilesystemViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowActivate) {
        windowDidComeForward();
    } else if (m_reloadAfterClick && m_outlineView && watched == m_outlineView->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A new press stops the waiting reload, so rows are not replaced between press and
            // release; the release starts the wait again.
            m_activationReload.cancel();
            break;
        case QEvent::MouseButtonRelease:
            // A double click the click begins lands on the same rows.
            m_activationReload.cancel();
            // The interval is in milliseconds and the queue takes seconds, so 400 becomes 0.4. A
            // second click within that time cancels the job before it runs.
            m_activationReload = platform::runOnMainQueueAfterCancellable(
                QApplication::doubleClickInterval() / 1000.0, this, [this] { reloadAfterActivation(); });
            break;
        case QEvent::Leave:
            // Once the pointer has left, no click can land on the old rows. The timer is stopped
            // first, or the same reload would run twice.
            m_activationReload.cancel();
            reloadAfterActivation();
            break;
        default:
            break;
        }
    }
    return ZRViewController::eventFilter(watched, event);
}

void KVFilesystemViewController::windowDidComeForward() {
    // Changes made on disk elsewhere appear whenever the window comes to the front. When it comes
    // forward with the pointer on the rows, the click that brought it lands on the rows the user
    // saw and aimed at: they are listed again once that click is over, or the pointer leaves them.
    m_activationReload.cancel();
    QWidget* rows = m_outlineView ? m_outlineView->viewport() : nullptr;
    // With no outline, hidden rows or the pointer elsewhere, the reload runs at once. Otherwise
    // the flag makes eventFilter() watch the viewport, and the reload waits for a release or for
    // the pointer to leave.
    m_reloadAfterClick =
        rows && rows->isVisible() && rows->rect().contains(rows->mapFromGlobal(QCursor::pos()));
    if (!m_reloadAfterClick)
        reloadData();
}

void KVFilesystemViewController::reloadAfterActivation() {
    // Cleared before the reload, so later clicks on the rows no longer schedule one.
    m_reloadAfterClick = false;
    reloadData();
}

// Shows the entries that suit the selected row, by tag. With no selection only the untagged and
// 0-tagged ones remain, such as New File, which then work on the current folder.
void KVFilesystemViewController::actionPopUpButtonMenuNeedsUpdate(QMenu* menu) {
    const KVFilesystemItemRef selected = selectedFilesystemItem();
    const bool none = !selected;
    const bool project = selected && isTopOrSourceFolder(selected.get());
    const bool folder = selected && !selected->isLeaf();
    for (QAction* action : menu->actions()) {
        switch (action->property("tag").toInt()) {
        case 1005:
        case 1040:
            action->setVisible(!none);
            break;
        // The separators 1030 and 1045 go with Rename and Delete, so that no two lines stand
        // together when those are hidden.
        case 1010:
        case 1030:
        case 1045:
        case 1050:
            action->setVisible(!none && !project);
            break;
        // Only a leaf below the top row can be opened with another application.
        case 1020:
            action->setVisible(!none && !project && !folder);
            break;
        default:
            action->setVisible(true);
            break;
        }
    }
}

void KVFilesystemViewController::displayContextMenu(const QPoint& position) {
    if (!m_outlineView)
        return;
    m_outlineView->setFocus();
    const QModelIndex index = m_outlineView->indexAt(position);
    // A click on empty space drops the selection, so the menu's New File and New Folder act on the
    // current folder and not on a row chosen earlier.
    if (!index.isValid()) {
        m_outlineView->clearSelection();
    } else {
        KVFilesystemItem* item = m_model->itemForIndex(index);
        // A row already selected is left alone. selectItem() does not tell the delegate, so
        // opening the file needs the call of its own below.
        if (!m_outlineView->selectionModel()->isSelected(index))
            selectItem(item->shared_from_this());
        // A right click on a file also opens it.
        if (item->isLeaf() && m_delegate)
            m_delegate->filesystemViewControllerDidActivateItemAtPath(this, item->fullPath());
    }
    actionPopUpButtonMenuNeedsUpdate(m_actionPopUpButtonMenu);
    m_actionPopUpButtonMenu->popup(m_outlineView->viewport()->mapToGlobal(position));
}

// Builds the folder menu anew. The current folder has to be the first entry, because
// updateNavBar() takes the button's text and icon from there.
void KVFilesystemViewController::navPopUpButtonMenuNeedsUpdate(QMenu* menu) {
    if (!menu || !m_pwdItem)
        return;
    menu->clear();
    auto add = [menu](int tag, const QString& title, const QIcon& icon, const QString& path) {
        QAction* entry = menu->addAction(icon, title);
        entry->setProperty("tag", tag);
        // The path travels with the entry, and menuNavigate() reads it back when the entry is
        // chosen.
        entry->setData(path);
    };
    // The file-system root is the computer, as entry 10 names it; it has no name of its own.
    const QString current = QDir::cleanPath(m_pwdItem->fullPath());
    const bool atComputer = current == QLatin1String("/");
    // The name can be empty, for instance when the relative path is "lib/"; then the last part of
    // the cleaned full path, "lib", is used.
    const QString name = QFileInfo(m_pwdItem->relativePath()).fileName();
    add(1, atComputer ? tr("Computer") : (name.isEmpty() ? QFileInfo(current).fileName() : name),
        atComputer ? KVNavigatorPlaces::computerIcon() : KVNavigatorPlaces::smallIconForPath(current),
        m_pwdItem->fullPath());
    menu->addSeparator();
    if (m_sourceDirItem)
        add(5, m_sourceDirItem->relativePath(), KVNavigatorPlaces::smallIconForPath(current),
            m_sourceDirItem->fullPath());
    for (const KVNavigatorPlaces::Place& place : KVNavigatorPlaces::places())
        add(place.tag, place.title, place.icon, place.path);
}

void KVFilesystemViewController::updateNavBar() {
    if (!m_pwdItem)
        return;
    // The menu is rebuilt even before the view exists. The button is filled only once newView()
    // has made it, which is why viewDidLoad() calls this again.
    navPopUpButtonMenuNeedsUpdate(m_navPopUpButtonMenu);
    // The pop-up shows its selected entry: the current folder.
    if (m_navPopUpButton && !m_navPopUpButtonMenu->actions().isEmpty()) {
        const QAction* current = m_navPopUpButtonMenu->actions().first();
        m_navPopUpButton->setText(current->text());
        m_navPopUpButton->setIcon(current->icon());
    }
}

void KVFilesystemViewController::menuNavigate(QAction* entry) {
    // An entry that carries no path does nothing.
    if (!entry || entry->data().toString().isEmpty())
        return;
    QString path = entry->data().toString();
    // Only the user's own home is expanded: "~/Documents" becomes the home path plus "/Documents",
    // while a path such as "~name" is passed on as it is.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    changeDir(path);
}

// Empty for a folder and when nothing is selected, so Open With has a path only for a leaf.
QString KVFilesystemViewController::selectedFilePath() const {
    const KVFilesystemItemRef item = selectedFilesystemItem();
    return item && item->isLeaf() ? item->fullPath() : QString();
}

void KVFilesystemViewController::menuOpenWith() {
    m_openWithMenu->chooseApplication(selectedFilePath());
}

// Builds the pane and wires it up. The outline and the model are made here together, so other
// methods that find an outline may take the model to be there as well.
std::unique_ptr<QWidget> KVFilesystemViewController::newView() {
    auto view = std::make_unique<KVFilesystemContainerView>();
    // The pane's body: the bar with the two pop-ups above the outline.
    auto* body = new QWidget(view.get());
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto* bar = new KVFilesystemNavBar(body);
    // Called by hand, as the bar gets its colours only here.
    bar->awakeFromNib();
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 4, 1);
    auto* navButton = new QToolButton(bar);
    navButton->setObjectName(QStringLiteral("navPopUpButton"));
    navButton->setMenu(m_navPopUpButtonMenu);
    navButton->setPopupMode(QToolButton::InstantPopup);
    navButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    navButton->setAutoRaise(true);
    navButton->setIconSize(QSize(16, 16));
    auto* actionButton = new QToolButton(bar);
    actionButton->setObjectName(QStringLiteral("actionPopUpButton"));
    actionButton->setMenu(m_actionPopUpButtonMenu);
    actionButton->setPopupMode(QToolButton::InstantPopup);
    actionButton->setAutoRaise(true);
    actionButton->setText(QStringLiteral("\u2699"));
    actionButton->setToolTip(tr("Action"));
    // The entries are brought up to date just before the menu is shown, so they match the row
    // selected at that moment.
    connect(m_actionPopUpButtonMenu, &QMenu::aboutToShow, this,
            [this] { actionPopUpButtonMenuNeedsUpdate(m_actionPopUpButtonMenu); });
    barLayout->addWidget(navButton);
    barLayout->addStretch(1);
    barLayout->addWidget(actionButton);
    bodyLayout->addWidget(bar);
    m_navBar = bar;
    m_navPopUpButton = navButton;
    m_actionPopUpButton = actionButton;

    auto* outline = new KVNavigatorOutlineView(body);
    bodyLayout->addWidget(outline);
    outline->setObjectName(QStringLiteral("outlineView"));
    // A view does not take over its delegate, so the outline is given as parent and deletes the
    // cell with itself.
    outline->setItemDelegate(new KVFilesystemItemCell(outline));
    outline->setHeaderHidden(true);
    outline->setSelectionMode(QAbstractItemView::SingleSelection);
    // Clicks rename through the outline's own slow-click rule, which a double click cancels.
    outline->setEditTriggers(QAbstractItemView::EditKeyPressed);
    outline->setDragDropMode(QAbstractItemView::DragDrop);
    outline->setDefaultDropAction(Qt::MoveAction);
    outline->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* statusBar = new QWidget(view.get());
    view->setScrollView(body);
    view->setStatusBar(statusBar);
    // The menu opens on the next turn, after the click has been fully handled.
    connect(outline, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        platform::runOnMainQueueAfter(0, this, [this, position] { displayContextMenu(position); });
    });
    m_outlineView = outline;
    // Lets eventFilter() see presses, releases and the pointer leaving the rows. These mouse
    // events go to the viewport and not to the outline itself.
    outline->viewport()->installEventFilter(this);
    // The controller is both the model's host and its parent, so the model does not go away with
    // the outline.
    m_model = new KVFilesystemOutlineModel(*this, this);
    outline->setModel(m_model);
    // Has to follow setModel(), which gives the outline a new selection model; a connection made
    // earlier would be to the old one.
    connect(outline->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // selectItem() raises this flag so that a selection made by the code opens
                // nothing. An invalid index, as after a reset, is passed over too.
                if (!m_selectingQuietly && current.isValid())
                    outlineViewShouldSelectItem(m_model->itemForIndex(current));
            });
    return view;
}

void KVFilesystemViewController::viewDidLoad() {
    updateNavBar();
    if (m_outlineView && m_pwdItem)
        m_outlineView->expand(m_model->indexForItem(m_pwdItem));
    // Restoring comes before the two connections. Opening the top row just above would otherwise
    // save a list of that one row over the stored one before it has been read.
    restoreExpandedItems();
    connect(m_outlineView, &QTreeView::expanded, this, &KVFilesystemViewController::saveExpandedItems);
    connect(m_outlineView, &QTreeView::collapsed, this, &KVFilesystemViewController::saveExpandedItems);
}

QString KVFilesystemViewController::expandedItemsKey() {
    return QStringLiteral("KVFilesystemOutlineView Expanded Items");
}

// The stored form is the item's archive, whose "fullPath" entry is all that
// itemForPersistentObject() reads back.
QVariant KVFilesystemViewController::persistentObjectForItem(const KVFilesystemItem& item) const {
    return item.encode();
}

KVFilesystemItemRef KVFilesystemViewController::itemForPersistentObject(const QVariant& object) const {
    if (!m_pwdItem)
        return nullptr;
    // The path is looked up below the current folder, so a folder that has gone, or lies
    // elsewhere, gives null, which expandItem() ignores.
    const QString path = object.toMap().value(QStringLiteral("fullPath")).toString();
    return path.isEmpty() ? nullptr : m_pwdItem->descendantAtFullPath(path);
}

void KVFilesystemViewController::saveExpandedItems() {
    // What is kept is the project's tree, not that of a folder visited through the pop-up.
    if (m_restoring || !m_model || m_pwdItem != m_sourceDirItem)
        return;
    QVariantList saved;
    // The item is a temporary made for its archived form alone and does not enter the cache. Paths
    // come with each folder before those inside it.
    for (const QString& path : expandedPaths())
        saved.append(persistentObjectForItem(KVFilesystemItem(path)));
    platform::SettingsStore::instance().setValue(expandedItemsKey(), saved);
}

void KVFilesystemViewController::restoreExpandedItems() {
    if (!m_model || !m_outlineView)
        return;
    // Opening rows makes the view signal each one. The flag keeps saveExpandedItems() from storing
    // a tree that is only half open again.
    m_restoring = true;
    for (const QVariant& object : platform::SettingsStore::instance().value(expandedItemsKey()).toList())
        expandItem(itemForPersistentObject(object));
    m_restoring = false;
}

bool KVFilesystemViewController::isItemDirtyAtPath(const QString& path) const {
    // The sender handed over is null here, unlike in the other calls, so the delegate's answer
    // must not depend on it.
    return m_delegate && m_delegate->filesystemViewControllerIsItemDirtyAtPath(nullptr, path);
}

QString KVFilesystemViewController::projectTitle() const {
    if (!m_delegate)
        return m_sourceDirItem ? m_sourceDirItem->relativePath() : QString();
    // Only the last suffix is cut off: a project file "my.app.korvane" is titled "my.app". Without
    // a delegate the source folder's name stands in.
    return QFileInfo(m_delegate->projectFilePathForFilesystemViewController(
                         const_cast<KVFilesystemViewController*>(this)))
        .completeBaseName();
}

// Makes a folder the top row. The first call also settles which folder is the source folder; later
// calls compare with that one.
void KVFilesystemViewController::changeDir(const QString& path) {
    const KVFilesystemItemRef previous = m_pwdItem;
    KVFilesystemItemRef next = KVFilesystemItem::itemWithFullPath(path);
    if (!m_sourceDirItem) {
        m_sourceDirItem = next;
        // The cache makes a new item for this path at each request, so the hidden root is fetched
        // once and kept.
        m_projItem = KVFilesystemItem::itemWithFullPath(KVFilesystemItem::ProjectSettingsPath);
    } else if (QDir::cleanPath(next->fullPath()) == QDir::cleanPath(m_sourceDirItem->fullPath())) {
        // The cache goes by the exact string, so "/p/src/" and "/p/src" may be two objects. Taking
        // the source item itself keeps the pointer comparisons with m_sourceDirItem true in both
        // cases.
        next = m_sourceDirItem;
    }
    // The folders open in the project's tree open again when the navigator comes back to it.
    if (previous == m_sourceDirItem && next != previous)
        m_sourceExpandedPaths = expandedPaths();
    // Switched only after the open folders were read, because expandedPaths() walks the tree that
    // starts at this item.
    m_pwdItem = next;
    // The tree shows the current folder as its one top row: the project row for the source folder.
    m_projItem->setChildren(std::make_shared<KVFilesystemItemList>(KVFilesystemItemList{m_pwdItem}));
    updateNavBar();
    // The folder already shown keeps its rows: the window comes back here whenever it opens a
    // file, and rows made anew in the middle of a click lose the press that would start a drag.
    if (previous == m_pwdItem)
        return;
    if (isViewLoaded() && m_model) {
        m_model->reload();
        // A folder other than the source folder starts with nothing but its top row open.
        expandPaths(m_pwdItem == m_sourceDirItem ? m_sourceExpandedPaths : QStringList());
        m_outlineView->expand(m_model->indexForItem(m_pwdItem));
        m_outlineView->scrollToTop();
    }
}

// Walks the open rows from the top, noting each folder before its contents. Closed rows are not
// entered, so their folders need not be read from disk, and a folder left open inside a closed one
// is not noted.
QStringList KVFilesystemViewController::expandedPaths() const {
    QStringList paths;
    if (!m_outlineView || !m_model)
        return paths;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (m_outlineView->isExpanded(index)) {
                paths.append(m_model->itemForIndex(index)->fullPath());
                walk(index);
            }
        }
    };
    walk(QModelIndex());
    return paths;
}

// Opens the folders found for the paths, then saves once for all of them. Paths that lead to no
// item below the current folder are passed over.
void KVFilesystemViewController::expandPaths(const QStringList& paths) {
    if (!m_pwdItem)
        return;
    // The earlier value is put back, not simply false, so a call made during a restore does not
    // end it; the save that follows then does nothing.
    const bool wasRestoring = m_restoring;
    m_restoring = true;
    for (const QString& path : paths)
        expandItem(m_pwdItem->descendantAtFullPath(path));
    m_restoring = wasRestoring;
    saveExpandedItems();
}

void KVFilesystemViewController::expandItem(const KVFilesystemItemRef& item) {
    if (!item || !m_outlineView)
        return;
    // Every folder on the way is expanded.
    QList<QModelIndex> chain;
    // Climbing gives the innermost row first, and prepending turns that round. For "/p/src/lib/x"
    // under the top "/p/src", the rows are opened in the order src, lib, x. The item itself is
    // opened too, not only the folders above it.
    for (QModelIndex index = m_model->indexForItem(item); index.isValid(); index = index.parent())
        chain.prepend(index);
    for (const QModelIndex& index : chain)
        m_outlineView->expand(index);
}

// Selects a row without opening its file: the flag silences the currentChanged handler. An item
// that has no row, null included, clears the selection instead.
void KVFilesystemViewController::selectItem(const KVFilesystemItemRef& item) {
    if (!m_outlineView)
        return;
    const QModelIndex index = m_model->indexForItem(item);
    m_selectingQuietly = true;
    if (index.isValid())
        m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_outlineView->clearSelection();
    m_selectingQuietly = false;
}

// Compares objects, not paths. Rename, Delete and editing in the row all rely on this test to
// leave these items alone.
bool KVFilesystemViewController::isTopOrSourceFolder(const KVFilesystemItem* item) const {
    return item && (item == m_projItem.get() || item == m_pwdItem.get() || item == m_sourceDirItem.get());
}

// Returns the object the tree uses even when the current folder's path is spelled differently.
// Forgetting the listing of a second object for the same folder would leave the visible rows
// unchanged.
KVFilesystemItemRef KVFilesystemViewController::folderItem(const QString& path) const {
    if (m_pwdItem && QDir::cleanPath(m_pwdItem->fullPath()) == QDir::cleanPath(path))
        return m_pwdItem;
    return KVFilesystemItem::itemWithFullPath(path);
}

// Brings back the source folder if another one is shown, and returns whether there is a path to go
// on with. An empty path only clears the selection. Both folder items must be set, so callers test
// m_sourceDirItem first.
bool KVFilesystemViewController::returnToSourceFolderForPath(const QString& path) {
    if (path.isEmpty()) {
        if (m_outlineView)
            m_outlineView->clearSelection();
        return false;
    }
    // Compared by path, so an equal folder held as another object does not cause a change.
    if (!(*m_pwdItem == *m_sourceDirItem))
        changeDir(m_sourceDirItem->fullPath());
    return true;
}

void KVFilesystemViewController::selectItemAtPath(const QString& path) {
    if (!m_sourceDirItem || !returnToSourceFolderForPath(path))
        return;
    // The settings page has no row of its own; the project row, which is the source folder's,
    // stands for it.
    showItemAtPath(path == KVFilesystemItem::ProjectSettingsPath ? m_sourceDirItem->fullPath() : path);
}

void KVFilesystemViewController::showItemAtPath(const QString& path) {
    // A path outside the current folder, or one not listed, finds no item, and then the tree and
    // its selection stay as they are.
    const KVFilesystemItemRef item = m_pwdItem ? m_pwdItem->descendantAtFullPath(path) : nullptr;
    const QModelIndex index = item && m_model ? m_model->indexForItem(item) : QModelIndex();
    if (!index.isValid())
        return;
    // Opens the folder that holds the item, so a folder being shown is not itself opened. The top
    // row is the exception, as its parent lies outside the tree.
    expandItem(item == m_pwdItem ? item : folderItem(KVParentFolder(item->fullPath())));
    if (m_outlineView)
        m_outlineView->expand(m_model->indexForItem(m_pwdItem));
    selectItem(item);
}

// Has one row drawn again, for instance when its file gains or loses unsaved changes; the listing
// is not read again. Like selectItemAtPath(), it returns to the source folder, and an empty path
// clears the selection.
void KVFilesystemViewController::reloadItemAtPath(const QString& path) {
    if (!m_sourceDirItem || !m_model || !returnToSourceFolderForPath(path))
        return;
    const QModelIndex index = m_model->indexForItem(m_sourceDirItem->descendantAtFullPath(path));
    if (index.isValid())
        Q_EMIT m_model->dataChanged(index, index);
}

// Reloads only if a file just written lies in the source folder and has no row yet, and returns
// whether it did. Writing to a file already listed costs no reload.
bool KVFilesystemViewController::showWrittenFileAtPath(const QString& path) {
    if (!m_sourceDirItem)
        return false;
    // The file's own row, and where a link written through leads.
    const QString folder = QDir::cleanPath(m_sourceDirItem->fullPath()) + QLatin1Char('/');
    const QFileInfo file(path);
    // For a file that is no link the second entry is an empty string, which the prefix test
    // rejects.
    for (const QString& written : {path, file.isSymLink() ? file.symLinkTarget() : QString()}) {
        if (written.startsWith(folder) && !m_sourceDirItem->descendantAtFullPath(written)) {
            reloadData();
            return true;
        }
    }
    return false;
}

void KVFilesystemViewController::reloadData() {
    if (!m_pwdItem)
        return;
    // Open folders and selection are read first, since both come from the rows that the reset
    // below throws away.
    const QStringList expanded = expandedPaths();
    // Holding the reference keeps the item alive while the listings are forgotten. The fresh
    // listing takes its items from the cache, so the same object can be found in it again.
    const KVFilesystemItemRef selected = selectedFilesystemItem();
    m_pwdItem->reloadChildren();
    // The source folder is refreshed even while another folder is shown, so that coming back to it
    // does not bring up an old listing.
    if (m_sourceDirItem && m_pwdItem != m_sourceDirItem)
        m_sourceDirItem->reloadChildren();
    if (!m_model)
        return;
    // Follows straight after the listings were forgotten, as the view's rows still describe the
    // old ones until the reset.
    m_model->reload();
    expandPaths(expanded);
    if (m_outlineView)
        m_outlineView->expand(m_model->indexForItem(m_pwdItem));
    // A link that leads nowhere is still listed, and stays selected.
    if (selected && (QFileInfo::exists(selected->fullPath()) || QFileInfo(selected->fullPath()).isSymLink()))
        selectItem(selected);
}

KVFilesystemItemRef KVFilesystemViewController::selectedFilesystemItem() const {
    if (!m_outlineView || !m_model)
        return nullptr;
    const QModelIndexList rows = m_outlineView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    // The outline allows one selected row, so the first is the only one.
    KVFilesystemItem* item = m_model->itemForIndex(rows.first());
    // Turns the index's raw pointer into an owning reference, so callers can keep the item across
    // a reload.
    return item ? item->shared_from_this() : nullptr;
}

// Decides what a newly current row opens. The project row opens the settings page, a leaf opens
// itself, and any other folder opens nothing, the source folder included when it is listed below
// another folder.
void KVFilesystemViewController::outlineViewShouldSelectItem(KVFilesystemItem* item) {
    if (!item || !m_delegate)
        return;
    if (item == m_sourceDirItem.get() && m_pwdItem == m_sourceDirItem)
        m_delegate->filesystemViewControllerDidActivateItemAtPath(this,
                                                                  KVFilesystemItem::ProjectSettingsPath);
    else if (item->isLeaf())
        m_delegate->filesystemViewControllerDidActivateItemAtPath(this, item->fullPath());
}

// Answers whether a row may be renamed, and for a double click opens or closes the folder instead.
// The model's flags() relies on the call with false changing nothing.
bool KVFilesystemViewController::outlineViewShouldEditItem(KVFilesystemItem* item, bool doubleClick) {
    if (!item || isTopOrSourceFolder(item) || item == KVFilesystemItem::rootItem().get())
        return false;
    const QString suffix = QFileInfo(item->relativePath()).suffix();
    // Items with one of these two suffixes keep their names. As this test comes before the double
    // click is handled, a folder with such a suffix is not toggled here either.
    if (suffix == QLatin1String("korvane") || suffix == QLatin1String("korvaneproj"))
        return false;
    if (doubleClick) {
        if (!item->isLeaf() && m_outlineView) {
            const QModelIndex index = m_model->indexForItem(item->shared_from_this());
            m_outlineView->setExpanded(index, !m_outlineView->isExpanded(index));
        }
        return false;
    }
    return true;
}

bool KVFilesystemViewController::renameItem(KVFilesystemItem* item, const QString& name) {
    // An unchanged name ends here with no message, so leaving the editor without typing does not
    // touch the disk.
    if (!item || !KVFileOperations::isValidFilename(name) || name == item->fullPath() ||
        name == item->relativePath())
        return false;
    // Read before the move, while the item still has its row under the old name.
    const bool wasExpanded = m_outlineView && m_model &&
                             m_outlineView->isExpanded(m_model->indexForItem(item->shared_from_this()));
    const QString oldPath = item->fullPath();
    const QString newPath = KVJoinedPath(KVParentFolder(oldPath), name);
    // The selected row stays selected under its new name (the renamed item or one inside it).
    const KVFilesystemItemRef selected = selectedFilesystemItem();
    QString selectedPath = selected ? QDir::cleanPath(selected->fullPath()) : QString();
    // Swaps the old front part for the new one. Renaming "/p/lib" to "/p/core" with "/p/lib/a.py"
    // selected keeps "/a.py" from position 6 and gives "/p/core/a.py".
    if (KVPathIsInsideFolder(selectedPath, oldPath))
        selectedPath = QDir::cleanPath(newPath) + selectedPath.mid(QDir::cleanPath(oldPath).size());
    if (!moveItem(oldPath, newPath))
        return false;
    const KVFilesystemItemRef parent = folderItem(KVParentFolder(oldPath));
    // Has to come before the parent's listing is forgotten, because the walk goes through the rows
    // as they are still shown.
    const QStringList expanded = expandedPaths();
    parent->reloadChildren();
    if (m_model) {
        // Deferred: the view is still inside its editor's commit.
        platform::runOnMainQueueAfter(0, this, [this, expanded, newPath, wasExpanded, selectedPath] {
            m_model->reload();
            // If the renamed folder was open, its old path is in this list but finds no item any
            // more. It is therefore opened by its new path in the next step.
            expandPaths(expanded);
            if (wasExpanded && m_pwdItem)
                expandItem(m_pwdItem->descendantAtFullPath(newPath));
            if (!selectedPath.isEmpty())
                showItemAtPath(selectedPath);
        });
    }
    return true;
}

// The common way for copies and moves. It checks both paths, tells the delegate, does the work and
// tells the delegate again; false means that the work was refused or failed.
bool KVFilesystemViewController::copyOrMove(bool copy, const QString& from, const QString& to) {
    if (!m_pwdItem)
        return false;
    const QString folder = m_pwdItem->fullPath();
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    // Both ends must lie in the folder shown, and that folder cannot itself be moved or copied.
    // Cleaned paths make "/p/src/" and "/p/src" compare equal.
    if (!KVPathIsInsideFolder(source, folder) || !KVPathIsInsideFolder(destination, folder) ||
        source == QDir::cleanPath(folder))
        return false;
    if (const platform::Result<void> allowed = KVFileOperations::checkCopyOrMove(source, destination);
        !allowed) {
        const qint64 code = allowed.error().code;
        // Only a name that is already taken is explained to the user; the other refusals end
        // quietly.
        if (code != KVFileOperations::FileExists && code != KVFileOperations::FolderExists)
            return false;
        const bool isFolder = code == KVFileOperations::FolderExists;
        const QString name = QFileInfo(source).fileName();
        const QString parentName = QFileInfo(KVParentFolder(destination)).fileName();
        // A rename stays in its folder: the name the user typed is the one that clashes.
        const QString text =
            copy ? withArguments(tr("“%@” couldn’t be copied to “%@” because an item with the same name "
                                    "already exists."),
                                 {name, parentName})
            : KVParentFolder(source) == KVParentFolder(destination)
                ? withArguments(tr("“%@” couldn’t be renamed to “%@” because an item with that name already "
                                   "exists in “%@”."),
                                {name, QFileInfo(destination).fileName(), parentName})
                : withArguments(
                      tr("“%@” couldn’t be moved to “%@” because an item with the same name already "
                         "exists."),
                      {name, parentName});
        // The caller may be in the middle of a drop or of closing its editor, and a modal alert
        // would hold it there. The text is captured by value because this call has returned by the
        // time the alert runs.
        platform::runOnMainQueueAfter(0, this, [isFolder, text] {
            platform::Alert alert;
            alert.style = platform::Alert::Warning;
            alert.messageText = isFolder ? tr("Folder already exists.") : tr("File already exists.");
            alert.informativeText = text;
            alert.addButton(tr("Cancel"));
            platform::Presenter::instance().runModalAlert(alert);
        });
        return false;
    }
    // Sent after the checks and just before the disk is touched. If the work then fails, no
    // matching Did call follows, so the delegate cannot count on one.
    if (m_delegate) {
        if (copy)
            m_delegate->filesystemViewControllerWillCopyItemFromPathToPath(this, source, destination);
        else
            m_delegate->filesystemViewControllerWillMoveItemFromPathToPath(this, source, destination);
    }
    const platform::Result<void> done = copy ? KVFileOperations::copyItem(source, destination)
                                             : KVFileOperations::moveItem(source, destination);
    if (!done) {
        // Nothing happened on disk, and the user hears why (a read-only or full disk, say).
        qCWarning(korvaneFilesystemLog, "%s", qPrintable(done.error().failureReason));
        const QString name = QFileInfo(source).fileName();
        const QString reason = done.error().failureReason;
        const QString message = copy ? tr("“%1” couldn’t be copied.").arg(name)
                                : KVParentFolder(source) == KVParentFolder(destination)
                                    ? tr("“%1” couldn’t be renamed.").arg(name)
                                    : tr("“%1” couldn’t be moved.").arg(name);
        // Put off for the same reason as the alert about a taken name.
        platform::runOnMainQueueAfter(0, this, [message, reason] {
            platform::Alert alert;
            alert.style = platform::Alert::Warning;
            alert.messageText = message;
            alert.informativeText = reason;
            alert.addButton(tr("OK"));
            platform::Presenter::instance().runModalAlert(alert);
        });
        return false;
    }
    if (m_delegate) {
        if (copy)
            m_delegate->filesystemViewControllerDidCopyItemFromPathToPath(this, source, destination);
        else
            m_delegate->filesystemViewControllerDidMoveItemFromPathToPath(this, source, destination);
    }
    return true;
}

// Copies or moves the dropped items one after another into a folder and stops at the first that
// fails. Those done before it stay where they were put.
bool KVFilesystemViewController::acceptDrop(const QByteArray& archive, KVFilesystemItem* target, bool copy) {
    // The tree shows the current folder, so a drop lands inside it as the user sees it.
    KVFilesystemItem* folder = target;
    // No target, the file-system root and the hidden root all stand for the current folder.
    if (!folder || folder == KVFilesystemItem::rootItem().get() || folder == m_projItem.get())
        folder = m_pwdItem.get();
    if (!folder || folder->isLeaf())
        return false;
    bool result = true;
    QString firstDestination;
    for (const KVFilesystemItemRef& item : KVFilesystemItem::unarchiveItems(archive)) {
        // The path is cleaned first because the name after a closing slash is empty: "/p/lib/"
        // dropped on "/p/src" must become "/p/src/lib".
        const QString destination =
            KVJoinedPath(folder->fullPath(), QFileInfo(QDir::cleanPath(item->fullPath())).fileName());
        result = copyOrMove(copy, item->fullPath(), destination);
        // Noted even if this item failed. When the name was taken, the row shown afterwards is the
        // item that already has it.
        if (firstDestination.isEmpty())
            firstDestination = destination;
        if (!result)
            break;
    }
    // Runs after the drop has ended, and also after a failure, since earlier items may have moved
    // by then. The reload comes first, or the new item would have no row to show.
    platform::runOnMainQueueAfter(0, this, [this, firstDestination] {
        reloadData();
        if (!firstDestination.isEmpty())
            showItemAtPath(firstDestination);
    });
    return result;
}

// Where a new file or folder goes: into the selected folder, beside the selected file, or into the
// current folder when nothing is selected. With "/p/src/a.py" selected that is "/p/src".
QString KVFilesystemViewController::targetFolderPath() const {
    const KVFilesystemItemRef selected = selectedFilesystemItem();
    if (!selected)
        return m_pwdItem ? m_pwdItem->fullPath() : QString();
    return selected->isLeaf() ? KVParentFolder(selected->fullPath()) : selected->fullPath();
}

void KVFilesystemViewController::menuNewFile() {
    if (m_delegate)
        m_delegate->filesystemViewControllerWantsNewFileInDirPath(this, targetFolderPath());
}

void KVFilesystemViewController::menuNewFolder() {
    if (!m_pwdItem)
        return;
    const QString folder = targetFolderPath();
    // New folders are made only inside the current folder.
    if (!KVPathIsInsideFolder(folder, m_pwdItem->fullPath()))
        return;
    // The object the tree uses is wanted here, so that the listing forgotten below is the one on
    // screen. It may be null if the folder is not listed.
    KVFilesystemItemRef parent = QDir::cleanPath(folder) == QDir::cleanPath(m_pwdItem->fullPath())
                                     ? m_pwdItem
                                     : m_pwdItem->descendantAtFullPath(folder);
    const QString path = KVFileOperations::untitledFolderPath(folder);
    // The alert can run at once, as this is reached from a menu and not from inside an editor or a
    // drop.
    if (const platform::Result<void> made = KVFileOperations::newFolder(path); !made) {
        qCWarning(korvaneFilesystemLog, "%s", qPrintable(made.error().failureReason));
        platform::Alert alert;
        alert.style = platform::Alert::Warning;
        alert.messageText = tr("The new folder couldn’t be made.");
        alert.informativeText = made.error().failureReason;
        alert.addButton(tr("OK"));
        platform::Presenter::instance().runModalAlert(alert);
        return;
    }
    if (parent)
        parent->reloadChildren();
    if (!m_model)
        return;
    const QStringList expanded = expandedPaths();
    m_model->reload();
    expandPaths(expanded);
    expandItem(parent);
    // Looked up only now, because the listing held before the folder was made does not contain it.
    const KVFilesystemItemRef created = m_pwdItem->descendantAtFullPath(path);
    expandItem(created);
    const QModelIndex index = m_model->indexForItem(created);
    // An item without a row gives an invalid index; the folder then exists but no editor is
    // opened.
    if (index.isValid() && m_outlineView) {
        selectItem(created);
        // Lets the user type a name at once. Finishing the edit goes through setData() to
        // renameItem(), and leaving it unchanged keeps the name the folder was made with.
        m_outlineView->edit(index);
    }
}

void KVFilesystemViewController::menuOpen() {
    const KVFilesystemItemRef item = selectedFilesystemItem();
    if (!item)
        return;
    if (item->isLeaf()) {
        if (m_delegate)
            m_delegate->filesystemViewControllerDidActivateItemAtPath(this, item->fullPath());
    } else {
        // The folder becomes the top row. If it is that already, changeDir() keeps the rows as
        // they are.
        changeDir(item->fullPath());
    }
}

void KVFilesystemViewController::menuRename() {
    const KVFilesystemItemRef item = selectedFilesystemItem();
    // The view asks the model's flags() first, so a row that outlineViewShouldEditItem() turns
    // down gets no editor.
    if (item && m_outlineView)
        m_outlineView->edit(m_model->indexForItem(item));
}

// Asks, moves the item to the Trash, and then selects a neighbour. The delegate is told only after
// the move has succeeded.
void KVFilesystemViewController::menuDelete() {
    const KVFilesystemItemRef item = selectedFilesystemItem();
    // Tested again although the menu hides Delete for these rows, because losing the top folder
    // would leave the tree without a root to show.
    if (!item || isTopOrSourceFolder(item.get()))
        return;
    const QString name = item->relativePath();
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = withArguments(tr("Delete “%@”?"), {name});
    alert.informativeText =
        (item->isLeaf() ? tr("Are you sure you want to delete “%@”? The file will be moved to the trash.")
                        : tr("Are you sure you want to delete the folder “%@”? The folder and all of its "
                             "contents will be "
                             "moved to the trash."));
    alert.informativeText = withArguments(alert.informativeText, {name});
    // Text typed in the window and not yet saved is in no file: it goes with the file.
    if (item->isLeaf() && m_delegate &&
        m_delegate->filesystemViewControllerIsItemDirtyAtPath(this, item->fullPath()))
        alert.informativeText += QLatin1Char(' ') + tr("Its unsaved changes in Korvane are lost with it.");
    if (!item->isLeaf() && m_delegate &&
        m_delegate->filesystemViewControllerHasDirtyItemsInFolderAtPath(this, item->fullPath()))
        alert.informativeText +=
            QLatin1Char(' ') + tr("The unsaved changes in Korvane of files in it are lost with them.");
    // The order counts: Delete is the second button, and only that answer goes on. Swapping the
    // two would make Cancel delete the item.
    alert.addButton(tr("Cancel"));
    alert.addButton(tr("Delete"));
    if (platform::Presenter::instance().runModalAlert(alert) != platform::AlertSecondButtonReturn)
        return;

    const QString deletedPath = item->fullPath();
    // The row has to be read before the move, since afterwards the item is in no listing. Without
    // a model or a row the number is -1, and no neighbour is chosen.
    const QModelIndex oldIndex = m_model ? m_model->indexForItem(item) : QModelIndex();
    const int oldRow = oldIndex.row();
    const KVFilesystemItemRef parent = folderItem(KVParentFolder(deletedPath));
    const platform::Result<void> trashed = KVMoveItemToTrash(deletedPath);
    if (!trashed) {
        // Nothing was deleted: the window hears nothing, the user is told.
        qCWarning(korvaneFilesystemLog, "%s", qPrintable(trashed.error().description()));
        platform::Alert failed;
        failed.style = platform::Alert::Critical;
        failed.messageText = withArguments(tr("“%@” couldn’t be moved to the trash."), {name});
        failed.informativeText = trashed.error().failureReason;
        failed.addButton(tr("OK"));
        platform::Presenter::instance().runModalAlert(failed);
        return;
    }
    parent->reloadChildren();
    // Brings the open folders back as well. It does not select the deleted item again, as its path
    // no longer exists.
    reloadData();

    // The row that takes the deleted one's place stays selected. The window hears of every
    // deletion, file or folder, so that it closes the tabs of what went and forgets their
    // unsaved text; the next file is given when that row holds one.
    KVFilesystemItemRef next;
    // The following item has moved up into the old row; after the last row went, the new last one
    // is taken. With a, b and c, deleting a (row 0) selects b, and deleting c gives min(2, 1),
    // which is b again.
    if (oldRow >= 0 && parent->numberOfChildren() > 0)
        next = parent->childAtIndex(std::min<qsizetype>(oldRow, parent->numberOfChildren() - 1));
    if (next)
        selectItem(next);
    else if (m_outlineView)
        m_outlineView->clearSelection();
    // The selection above was made quietly, so this call is how the window learns what to show
    // next. The second path is empty when the neighbour is a folder or there is none.
    if (m_delegate)
        m_delegate->filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(
            this, deletedPath, next && next->isLeaf() ? next->fullPath() : QString());
}

void KVFilesystemViewController::menuRevealInFinder() {
    const KVFilesystemItemRef item = selectedFilesystemItem();
    if (!item)
        return;
    const QString name = QFileInfo(item->fullPath()).fileName();
    // Cleaned first, because the folder part of "/p/lib/" would be "/p/lib" itself and not "/p".
    const QString folder = QFileInfo(QDir::cleanPath(item->fullPath())).absolutePath();
    // The failure handler may run later, when the window could be gone; the guarded pointer is
    // null then. The handler captures no controller, so it does not depend on this one still being
    // there.
    const QPointer<QWidget> window = m_outlineView ? m_outlineView->window() : nullptr;
    KVShowItemInFileManager(item->fullPath(), QDBusConnection::sessionBus(), [name, folder, window] {
        platform::Alert alert;
        alert.style = platform::Alert::Warning;
        alert.messageText = tr("“%1” can’t be shown in a file manager.").arg(name);
        alert.informativeText = tr("No file manager answered, and no application opened the folder “%1”.")
                                    .arg(KVTildeAbbreviatedPath(folder));
        alert.addButton(tr("OK"));
        platform::Presenter::instance().beginAlertSheet(alert, window, [](int) {});
    });
}
