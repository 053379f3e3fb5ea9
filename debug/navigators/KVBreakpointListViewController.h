// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/navigators/KVBreakpointListViewControllerDelegate.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewController.h"

#include <QList>
#include <QPointer>

class QMenu;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

// The navigator page that lists the project's breakpoints by file: a row per file (icon and
// name) with a row per breakpoint ("line 12") under it, each with a check box that enables
// it. Selecting a breakpoint shows its line; the context menu enables, disables or deletes
// the selected ones, and Delete or Backspace deletes them too. Every change is announced with
// KVBreakpointsDidChangeNotification for the project document, and the page reloads on that
// notification.
class KVBreakpointListViewController : public ZRViewController {
    Q_OBJECT

public:
    // Tags of the context menu's items.
    static constexpr int kToggleEnabledTag = 1040;
    static constexpr int kSeparatorTag = 1045;
    static constexpr int kDeleteTag = 1050;

    explicit KVBreakpointListViewController(QObject* parent = nullptr);
    ~KVBreakpointListViewController() override;

    KVBreakpointListViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVBreakpointListViewControllerDelegate* delegate) { m_delegate = delegate; }
    // The project's breakpoints, not owned; the page reads and changes them in place.
    KVBreakpointCollection* collection() const { return m_collection; }
    void setCollection(KVBreakpointCollection* collection);
    // The project document the notifications are about.
    QObject* document() const { return m_document; }
    void setDocument(QObject* document);

    bool hasSelection() const { return m_hasSelection; }
    void setHasSelection(bool hasSelection) { m_hasSelection = hasSelection; }

    QTreeWidget* outlineView();
    QMenu* contextMenu();
    QAction* contextMenuItemWithTag(int tag);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // In a window: the page reloads whenever that window becomes main.
    void viewDidMoveToWindow() override;
    void windowDidBecomeMain();

    // The saved form of a row (a file path as UTF-8 text, a breakpoint as the XML property
    // list of its asPlist()) and the object read back from it.
    static QByteArray outlineViewPersistentObjectForItem(const QTreeWidgetItem* item);
    static QVariant outlineViewItemForPersistentObject(const QByteArray& data);
    void reloadData();
    void fireBreakpointsDidChange();

    QList<LXBreakpoint> selectedBreakpoints();
    std::optional<LXBreakpoint> selectedBreakpoint();
    bool selectionWantsDisable();
    void contextMenuNeedsUpdate();
    void menuToggleEnabled();
    void menuDelete();
    // Right click at `position` in the outline's viewport: selects the row there unless it is
    // selected already, updates the menu and pops it up.
    void displayContextMenu(const QPoint& position);

    // Selecting a row: a breakpoint is activated and selected; a file row is not selectable.
    bool outlineViewShouldSelectItem(QTreeWidgetItem* item);
    // The check box of a breakpoint row.
    void outlineViewSetEnabledForItem(QTreeWidgetItem* item, bool enabled);

    // The breakpoint a row stands for; none for a file row.
    static std::optional<LXBreakpoint> breakpointForItem(const QTreeWidgetItem* item);

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    KVBreakpointListViewControllerDelegate* m_delegate = nullptr;
    KVBreakpointCollection* m_collection = nullptr;
    QPointer<QObject> m_document;
    QTreeWidget* m_outlineView = nullptr;
    std::unique_ptr<QMenu> m_contextMenu;
    bool m_hasSelection = false;
    bool m_reloading = false;
    bool m_changingItem = false;
    platform::ObserverToken m_breakpointsObserver;
    platform::ObserverTokens m_mainStateObservers;
    QPointer<QWidget> m_observedWindow;
};
