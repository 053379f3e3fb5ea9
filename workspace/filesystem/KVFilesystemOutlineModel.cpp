// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemOutlineModel.h"

#include "model/support/KVPaths.h"
#include "platform/Images.h"
#include "toolkit/utils/KVUtilities.h"
#include "workspace/filesystem/KVFilesystemItemCell.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSize>

// Presents the folder listing as a tree, asking the host for the root, the top row, titles and
// edits at each call. An index carries a raw item pointer, so it is usable only while a cache, a
// child list or a reference keeps that item. Going down, index() and rowCount() read an item's
// children; going up, parentItem() shortens the path and looks the folder up. Both ways must reach
// the same object for a folder, or the view's parents and children disagree.
KVFilesystemOutlineModel::KVFilesystemOutlineModel(KVFilesystemOutlineModelHost& host, QObject* parent)
    : QAbstractItemModel(parent), m_host(host) {}

// The invalid index stands for the host's hidden root, which may be null. Callers that mean a real
// row have to test isValid() themselves.
KVFilesystemItem* KVFilesystemOutlineModel::itemForIndex(const QModelIndex& index) const {
    if (!index.isValid())
        return m_host.projItem().get();
    return static_cast<KVFilesystemItem*>(index.internalPointer());
}

// Null is the answer for the top row as well as for the hidden root, so the top row has the
// invalid index as its parent.
KVFilesystemItem* KVFilesystemOutlineModel::parentItem(const KVFilesystemItem* item) const {
    const KVFilesystemItemRef& top = m_host.pwdItem();
    if (!item || !top || item == top.get() || item == m_host.projItem().get())
        return nullptr;
    const QString folder = KVParentFolder(item->fullPath());
    // The top folder is matched by cleaned path because its own path may be spelled otherwise:
    // "/p/src/" would be cached apart from "/p/src". Without this, "/p/src/a.py" would get a
    // parent object that is not the top row.
    if (folder == QDir::cleanPath(top->fullPath()))
        return top.get();
    // The raw pointer stays good after the temporary reference is gone because the cache holds the
    // item.
    return KVFilesystemItem::itemWithFullPath(folder).get();
}

// Both tests are needed: another folder on top is no project row, and neither is the source folder
// when it is listed below another one.
bool KVFilesystemOutlineModel::isProjectRow(const KVFilesystemItem* item) const {
    return item && item == m_host.sourceDirItem().get() && item == m_host.pwdItem().get();
}

QModelIndex KVFilesystemOutlineModel::indexForItem(const KVFilesystemItemRef& item) const {
    const KVFilesystemItemRef& top = m_host.pwdItem();
    if (!item || !top)
        return {};
    if (item == top)
        return createIndex(0, 0, top.get());
    KVFilesystemItem* parent = parentItem(item.get());
    if (!parent)
        return {};
    // indexOf() compares pointers, not paths, so an item made apart from the tree, as by decode(),
    // is not found and gives an invalid index.
    const qsizetype row = parent->children().indexOf(item);
    return row < 0 ? QModelIndex() : createIndex(int(row), 0, item.get());
}

// The reset drops the view's expanded rows and selection. Callers note them beforehand and put
// them back.
void KVFilesystemOutlineModel::reload() {
    beginResetModel();
    endResetModel();
}

QModelIndex KVFilesystemOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    KVFilesystemItem* item = itemForIndex(parent);
    if (!item || column != 0)
        return {};
    const KVFilesystemItemRef child = item->childAtIndex(row);
    return child ? createIndex(row, column, child.get()) : QModelIndex();
}

QModelIndex KVFilesystemOutlineModel::parent(const QModelIndex& index) const {
    KVFilesystemItem* parent = parentItem(itemForIndex(index));
    if (!parent)
        return {};
    // The top row is row 0, the hidden root's one child, so no search is needed.
    if (parent == m_host.pwdItem().get())
        return createIndex(0, 0, parent);
    KVFilesystemItem* grandParent = parentItem(parent);
    if (!grandParent)
        return {};
    // Qt wants the parent's own row, so it is counted in the grandparent's listing. For
    // "/p/src/lib/a.py" under the top "/p/src", the row is that of lib among the children of src.
    qsizetype row = 0;
    for (const KVFilesystemItemRef& sibling : grandParent->children()) {
        if (sibling.get() == parent)
            return createIndex(int(row), 0, parent);
        ++row;
    }
    return {};
}

int KVFilesystemOutlineModel::rowCount(const QModelIndex& parent) const {
    KVFilesystemItem* item = itemForIndex(parent);
    // A leaf reports -1 children, which becomes 0 rows.
    return item ? int(std::max<qint64>(item->numberOfChildren(), 0)) : 0;
}

int KVFilesystemOutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Only -1 means a leaf, so an empty folder with its count of 0 still answers true.
bool KVFilesystemOutlineModel::hasChildren(const QModelIndex& parent) const {
    KVFilesystemItem* item = itemForIndex(parent);
    return item && item->numberOfChildren() != -1;
}

QVariant KVFilesystemOutlineModel::data(const QModelIndex& index, int role) const {
    KVFilesystemItem* item = itemForIndex(index);
    // The index is tested as well as the item, since an invalid index yields the hidden root and
    // not null.
    if (!index.isValid() || !item)
        return {};
    const bool projectRow = isProjectRow(item);
    switch (role) {
    case Qt::DisplayRole:
        return projectRow ? m_host.projectTitle() : item->relativePath();
    case Qt::EditRole:
        return item->relativePath();
    case Qt::ToolTipRole:
        return item->fullPath();
    case KVFilesystemItemCell::ObjectValueRole:
        return projectRow ? m_host.projectTitle() : item->fullPath();
    case Qt::DecorationRole: {
        // A link that leads back to itself, or to nothing, is no file to draw as one.
        if (item->isLinkLoop())
            return QIcon(platform::imageNamed(QStringLiteral("LinkLoop")));
        if (item->isBrokenLink())
            return QIcon(platform::imageNamed(QStringLiteral("LinkBroken")));
        // The unsaved state is asked for at each call, so a dataChanged signal is enough to bring
        // the icon up to date.
        return m_host.isItemDirtyAtPath(item->fullPath()) ? KVDarkenedIconForFilePath(item->fullPath())
                                                          : KVIconForFilePath(item->fullPath());
    }
    case Qt::SizeHintRole:
        return projectRow ? QSize(0, KVFilesystemItemCell::projectItemCellHeight()) : QVariant();
    default:
        return {};
    }
}

// No dataChanged is sent from here: after a successful rename the host resets the whole model.
bool KVFilesystemOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return m_host.renameItem(itemForIndex(index), value.toString());
}

Qt::ItemFlags KVFilesystemOutlineModel::flags(const QModelIndex& index) const {
    // The invalid index is the empty space around the rows, where a drop goes to the current
    // folder.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    KVFilesystemItem* item = itemForIndex(index);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (item && item->numberOfChildren() != -1)
        flags |= Qt::ItemIsDropEnabled;
    // With false as the second argument the host only answers; true could open or close a folder,
    // which must not happen in a call the view makes freely.
    if (m_host.outlineViewShouldEditItem(item, false))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QStringList KVFilesystemOutlineModel::mimeTypes() const {
    return {KVFilesystemItem::pasteboardType()};
}

QMimeData* KVFilesystemOutlineModel::mimeData(const QModelIndexList& indexes) const {
    KVFilesystemItemList items;
    for (const QModelIndex& index : indexes)
        if (KVFilesystemItem* item = itemForIndex(index); item && index.isValid())
            items.append(item->shared_from_this());
    // Null makes the view give up the drag, so one item that may not be dragged stops the whole
    // selection.
    if (items.isEmpty() || !canDragItems(items))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(KVFilesystemItem::pasteboardType(), KVFilesystemItem::archiveItems(items));
    return data;
}

bool KVFilesystemOutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                               const QModelIndex& parent) const {
    if (!data || !data->hasFormat(KVFilesystemItem::pasteboardType()))
        return false;
    // Row, column and action play no part: the folder under the drop decides, and empty space
    // counts as the current folder.
    KVFilesystemItem* target = parent.isValid() ? itemForIndex(parent) : m_host.pwdItem().get();
    return target && target->numberOfChildren() != -1;
}

// The target is null for empty space, which the host takes as the current folder. The host's own
// result is not used.
bool KVFilesystemOutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                            const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    KVFilesystemItem* target = parent.isValid() ? itemForIndex(parent) : nullptr;
    m_host.acceptDrop(data->data(KVFilesystemItem::pasteboardType()), target, action == Qt::CopyAction);
    // The files are moved by the controller, not by the view.
    return false;
}

// The last part of the path is compared exactly, so a "main.py" in a subfolder is held back as
// well.
bool KVFilesystemOutlineModel::canDragItems(const KVFilesystemItemList& items) {
    for (const KVFilesystemItemRef& item : items)
        if (QFileInfo(item->fullPath()).fileName() == QLatin1String("main.py"))
            return false;
    return true;
}
