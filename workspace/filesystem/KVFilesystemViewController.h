// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/controllers/ZRViewController.h"
#include "workspace/filesystem/KVFilesystemItem.h"
#include "workspace/filesystem/KVFilesystemNavBar.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>

struct KVDesktopApplication;

class KVFilesystemViewController;
class KVFilesystemViewControllerDelegate;

// The navigator's tree: one top row for the project (the source folder) and its listing below.
class KVFilesystemOutlineModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit KVFilesystemOutlineModel(KVFilesystemViewController& controller);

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

private:
    KVFilesystemItem* parentItem(const KVFilesystemItem* item) const;
    KVFilesystemViewController& m_controller;
};

// The file navigator: opens a file when its row is selected and offers the file operations of
// its menu (new file, new folder, open, rename, delete to the Trash, reveal) and moves and
// copies by drag and drop, all inside the current folder. It reports every activation and
// every change on disk to the window controller.
class KVFilesystemViewController : public ZRViewController {
    Q_OBJECT

public:
    explicit KVFilesystemViewController(QObject* parent = nullptr);
    ~KVFilesystemViewController() override;

    void viewDidLoad() override;

    void menuNewFile();
    void menuNewFolder();
    void menuOpen();
    // Opens the file with the desktop's default application for its kind.
    void menuOpenWith();
    // Fills Open With with the applications for the selected file, when it opens.
    void openWithMenuNeedsUpdate();
    void menuOpenWithApplication(const KVDesktopApplication& application, const QString& path);
    QMenu* openWithMenu() const { return m_openWithMenu; }
    void menuRename();
    void menuDelete();
    void menuRevealInFinder();

    void changeDir(const QString& path);
    void selectItemAtPath(const QString& path);
    void reloadItemAtPath(const QString& path);
    void reloadData();

    KVFilesystemItemRef selectedFilesystemItem() const;
    // Shows the action menu's commands that fit the selection (by their tags).
    void actionPopUpButtonMenuNeedsUpdate(QMenu* menu);
    // The context menu at a point of the outline's viewport.
    void displayContextMenu(const QPoint& position);
    void viewDidMoveToWindow() override;
    QMenu* actionPopUpButtonMenu() const { return m_actionPopUpButtonMenu; }
    // The folder menu: the current folder (tag 1), the source folder (5), the computer (10),
    // home (20), the desktop (30) and documents (40); each entry's data is its path.
    void navPopUpButtonMenuNeedsUpdate(QMenu* menu);
    QMenu* navPopUpButtonMenu() const { return m_navPopUpButtonMenu; }
    // Goes to the chosen folder entry ("~" expanded).
    void menuNavigate(QAction* entry);
    void updateNavBar();
    static QIcon smallIconForPath(const QString& path);

    // The settings key under which the expanded folders are kept between sessions.
    static QString expandedItemsKey();
    // The saved form of one expanded item, and the item it stands for below the current folder
    // (none while there is no current folder or when the path is gone).
    QVariant persistentObjectForItem(const KVFilesystemItem& item) const;
    KVFilesystemItemRef itemForPersistentObject(const QVariant& object) const;
    void saveExpandedItems();
    void restoreExpandedItems();
    // Selection activates files and the project row.
    void outlineViewShouldSelectItem(KVFilesystemItem* item);
    // Whether a click may start renaming the item (double clicks toggle folders instead).
    bool outlineViewShouldEditItem(KVFilesystemItem* item, bool doubleClick);
    // Rename to `name` in the same folder.
    bool renameItem(KVFilesystemItem* item, const QString& name);
    static bool isValidFilename(const QString& name);

    bool copyItem(const QString& from, const QString& to) { return copyOrMove(true, from, to); }
    bool moveItem(const QString& from, const QString& to) { return copyOrMove(false, from, to); }
    // Refuses anything that does not lie inside the current folder, an unchanged place and a
    // name clash (alert on the next main-queue turn); reports before and after to the delegate.
    bool copyOrMove(bool copy, const QString& from, const QString& to);
    // Drop of archived items on a folder (none: the current folder); `copy` for Alt drags.
    bool acceptDrop(const QByteArray& archive, KVFilesystemItem* target, bool copy);
    // Whether the items may be dragged: never with "main.py" among them.
    static bool canDragItems(const KVFilesystemItemList& items);

    // The folder a new file or folder goes to: the selection's folder, else the current folder.
    QString targetFolderPath() const;
    // The project row's text: the project file's name without extension.
    QString projectTitle() const;

    QTreeView* outlineView() const { return m_outlineView; }
    // The bar above the outline with the folder pop-up (showing the current folder) and the
    // action pop-up.
    KVFilesystemNavBar* navBar() const { return m_navBar; }
    QToolButton* navPopUpButton() const { return m_navPopUpButton; }
    QToolButton* actionPopUpButton() const { return m_actionPopUpButton; }
    KVFilesystemOutlineModel* model() const { return m_model; }
    const KVFilesystemItemRef& projItem() const { return m_projItem; }
    const KVFilesystemItemRef& sourceDirItem() const { return m_sourceDirItem; }
    const KVFilesystemItemRef& pwdItem() const { return m_pwdItem; }
    KVFilesystemViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVFilesystemViewControllerDelegate* delegate) { m_delegate = delegate; }

protected:
    std::unique_ptr<QWidget> newView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList expandedPaths() const;
    void expandPaths(const QStringList& paths);
    void expandItem(const KVFilesystemItemRef& item);
    void selectItem(const KVFilesystemItemRef& item);

    QPointer<QTreeView> m_outlineView;
    QPointer<KVFilesystemNavBar> m_navBar;
    QPointer<QToolButton> m_navPopUpButton;
    QPointer<QToolButton> m_actionPopUpButton;
    QMenu* m_actionPopUpButtonMenu = nullptr;
    QMenu* m_openWithMenu = nullptr;
    QMenu* m_navPopUpButtonMenu = nullptr;
    QPointer<QWidget> m_window;
    QPointer<KVFilesystemOutlineModel> m_model;
    KVFilesystemItemRef m_projItem;
    KVFilesystemItemRef m_sourceDirItem;
    KVFilesystemItemRef m_pwdItem;
    KVFilesystemViewControllerDelegate* m_delegate = nullptr;
    bool m_selectingQuietly = false;
    bool m_restoring = false;
};
