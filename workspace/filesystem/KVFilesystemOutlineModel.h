// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/filesystem/KVFilesystemItem.h"

#include <QAbstractItemModel>

// What the navigator's tree asks of the controller that shows it: the items it is made of, the
// project row's text, whether a file has unsaved changes, and what to do with the user's edits
// and drops.
class KVFilesystemOutlineModelHost {
public:
    virtual ~KVFilesystemOutlineModelHost() = default;

    // The invisible root, the source folder and the current folder (the top row).
    virtual const KVFilesystemItemRef& projItem() const = 0;
    virtual const KVFilesystemItemRef& sourceDirItem() const = 0;
    virtual const KVFilesystemItemRef& pwdItem() const = 0;
    virtual QString projectTitle() const = 0;
    virtual bool isItemDirtyAtPath(const QString& path) const = 0;
    // Whether a click may start renaming the item.
    virtual bool outlineViewShouldEditItem(KVFilesystemItem* item, bool doubleClick) = 0;
    virtual bool renameItem(KVFilesystemItem* item, const QString& name) = 0;
    // Drop of archived items on a folder (none: the current folder).
    virtual bool acceptDrop(const QByteArray& archive, KVFilesystemItem* target, bool copy) = 0;
};

// The navigator's tree: one top row for the current folder and its listing below; the source
// folder's top row is the project row. Items are the rows' internal pointers; a drop is handed
// to the host, which moves the files.
class KVFilesystemOutlineModel : public QAbstractItemModel {
    Q_OBJECT

public:
    KVFilesystemOutlineModel(KVFilesystemOutlineModelHost& host, QObject* parent);

    KVFilesystemItem* itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const KVFilesystemItemRef& item) const;
    void reload();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // Whether the items may be dragged: never with "main.py" among them.
    static bool canDragItems(const KVFilesystemItemList& items);

private:
    KVFilesystemItem* parentItem(const KVFilesystemItem* item) const;
    // The source folder's top row, drawn as the project.
    bool isProjectRow(const KVFilesystemItem* item) const;

    KVFilesystemOutlineModelHost& m_host;
};
