// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/MainQueue.h"
#include "toolkit/controllers/ZRViewController.h"
#include "workspace/filesystem/KVFilesystemItem.h"
#include "workspace/filesystem/KVFilesystemNavBar.h"
#include "workspace/filesystem/KVFilesystemOutlineModel.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>

class KVFilesystemViewControllerDelegate;
class KVOpenWithMenu;

// The file navigator: opens a file when its row is selected and offers the file operations of
// its menu (new file, new folder, open, open with, rename, delete to the Trash, reveal) and
// moves and copies by drag and drop, all inside the current folder. The tree shows the current
// folder: the source folder as the project row, or a folder chosen in the folder pop-up or
// opened with Open, until the window shows a file and brings it back to the source folder. It
// reports every activation and every change on disk to the window controller. The tree is its
// model's, the changes on disk are done by KVFileOperations; the controller decides what may
// be done and tells the user.
class KVFilesystemViewController : public ZRViewController, public KVFilesystemOutlineModelHost {
    Q_OBJECT

public:
    explicit KVFilesystemViewController(QObject* parent = nullptr);
    ~KVFilesystemViewController() override;

    void viewDidLoad() override;

    void menuNewFile();
    void menuNewFolder();
    void menuOpen();
    // Opens the selected file with an application picked from all the desktop's applications.
    void menuOpenWith();
    // The applications the desktop registers for the selected file, and the chooser of any.
    KVOpenWithMenu* openWithMenu() const { return m_openWithMenu; }
    void menuRename();
    void menuDelete();
    void menuRevealInFinder();

    void changeDir(const QString& path);
    void selectItemAtPath(const QString& path);
    void reloadItemAtPath(const QString& path);
    void reloadData();
    // A file the window wrote: where the tree lacks it (another program had deleted it, or a
    // folder of it), the listings are read again, so that its row is there. Answers whether
    // they were.
    bool showWrittenFileAtPath(const QString& path);

    KVFilesystemItemRef selectedFilesystemItem() const;
    // Shows the action menu's commands that fit the selection (by their tags).
    void actionPopUpButtonMenuNeedsUpdate(QMenu* menu);
    // The context menu at a point of the outline's viewport.
    void displayContextMenu(const QPoint& position);
    void viewDidMoveToWindow() override;
    QMenu* actionPopUpButtonMenu() const { return m_actionPopUpButtonMenu; }
    // The folder menu: the current folder (tag 1), the source folder (5), the computer (10),
    // the user's mounted disks (15), home (20), the desktop (30) and documents (40) where the
    // user has them; each entry's data is its path.
    void navPopUpButtonMenuNeedsUpdate(QMenu* menu);
    QMenu* navPopUpButtonMenu() const { return m_navPopUpButtonMenu; }
    // Goes to the chosen folder entry ("~" expanded).
    void menuNavigate(QAction* entry);
    void updateNavBar();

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
    bool outlineViewShouldEditItem(KVFilesystemItem* item, bool doubleClick) override;
    // Rename to `name` in the same folder.
    bool renameItem(KVFilesystemItem* item, const QString& name) override;

    bool copyItem(const QString& from, const QString& to) { return copyOrMove(true, from, to); }
    bool moveItem(const QString& from, const QString& to) { return copyOrMove(false, from, to); }
    // Refuses anything that does not lie inside the current folder and what KVFileOperations
    // refuses: an unchanged place, a folder into itself, a name clash (alert on the next
    // main-queue turn). Reports before and after to the delegate; a failure is logged.
    bool copyOrMove(bool copy, const QString& from, const QString& to);
    // Drop of archived items on a folder (none: the current folder); `copy` for Alt drags.
    bool acceptDrop(const QByteArray& archive, KVFilesystemItem* target, bool copy) override;

    // The folder a new file or folder goes to: the selection's folder, else the current folder.
    QString targetFolderPath() const;
    // The project row's text: the project file's name without extension.
    QString projectTitle() const override;
    // Whether the delegate has unsaved changes of the file.
    bool isItemDirtyAtPath(const QString& path) const override;

    QTreeView* outlineView() const { return m_outlineView; }
    // The bar above the outline with the folder pop-up (showing the current folder) and the
    // action pop-up.
    KVFilesystemNavBar* navBar() const { return m_navBar; }
    QToolButton* navPopUpButton() const { return m_navPopUpButton; }
    QToolButton* actionPopUpButton() const { return m_actionPopUpButton; }
    KVFilesystemOutlineModel* model() const { return m_model; }
    const KVFilesystemItemRef& projItem() const override { return m_projItem; }
    const KVFilesystemItemRef& sourceDirItem() const override { return m_sourceDirItem; }
    const KVFilesystemItemRef& pwdItem() const override { return m_pwdItem; }
    KVFilesystemViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVFilesystemViewControllerDelegate* delegate) { m_delegate = delegate; }

protected:
    std::unique_ptr<QWidget> newView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window came to the front: the listing is read again, after the click that brought it.
    void windowDidComeForward();
    void reloadAfterActivation();
    QStringList expandedPaths() const;
    void expandPaths(const QStringList& paths);
    void expandItem(const KVFilesystemItemRef& item);
    void selectItem(const KVFilesystemItemRef& item);
    // How showing and redrawing a path's row begin: no path clears the selection (false);
    // a path brings the current folder back to the source folder.
    bool returnToSourceFolderForPath(const QString& path);
    // Expands the folders down to the item of the shown tree and selects it.
    void showItemAtPath(const QString& path);
    // The selected item's path when it is a file.
    QString selectedFilePath() const;
    // The tree's top row and the source folder, which are never renamed or deleted.
    bool isTopOrSourceFolder(const KVFilesystemItem* item) const;
    // The item of a folder of the tree (the top row's own for its path).
    KVFilesystemItemRef folderItem(const QString& path) const;

    QPointer<QTreeView> m_outlineView;
    QPointer<KVFilesystemNavBar> m_navBar;
    QPointer<QToolButton> m_navPopUpButton;
    QPointer<QToolButton> m_actionPopUpButton;
    QMenu* m_actionPopUpButtonMenu = nullptr;
    KVOpenWithMenu* m_openWithMenu = nullptr;
    QMenu* m_navPopUpButtonMenu = nullptr;
    QPointer<QWidget> m_window;
    // The listing read again after the click that brought the window to the front.
    platform::MainQueueJob m_activationReload;
    bool m_reloadAfterClick = false;
    QPointer<KVFilesystemOutlineModel> m_model;
    KVFilesystemItemRef m_projItem;
    KVFilesystemItemRef m_sourceDirItem;
    KVFilesystemItemRef m_pwdItem;
    // The folders open in the source folder's tree while the navigator shows another folder.
    QStringList m_sourceExpandedPaths;
    KVFilesystemViewControllerDelegate* m_delegate = nullptr;
    bool m_selectingQuietly = false;
    bool m_restoring = false;
};
