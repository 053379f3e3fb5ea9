// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/controllers/ZRViewController.h"
#include "toolkit/listview/ZRListViewDataSource.h"
#include "toolkit/listview/ZRListViewDelegate.h"
#include "toolkit/tabs/WTTabListItemStyle.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/tabs/WTTabsListViewControllerDelegate.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>

class QMenu;
class WTTabListItem;

// Makes a new style object of one style class.
using WTTabListItemStyleFactory = std::function<std::unique_ptr<WTTabListItemStyle>()>;

// Drives a window's tab strip: a WTTabsListView in a scroll view with an overflow button at
// its trailing end. It fills the tab cells from the delegate's tab models, works out each
// cell's extent (squeezing the tabs that fit when not all do), lists the tabs that do not fit
// in the overflow menu, renames a tab in place and reports clicks to its delegate. The look
// is a style chosen by name from the registry that style classes fill at start-up.
class WTTabsListViewController : public ZRViewController,
                                 public ZRListViewDataSource,
                                 public ZRListViewDelegate {
    Q_OBJECT

public:
    // The width (or height, when portrait) of the overflow area.
    static constexpr int OverflowButtonContainerExtent = 30;

    WTTabsListViewController();
    ~WTTabsListViewController() override;

    // Registers a style under a name; a later registration under the name replaces it.
    static void registerStyleClassForName(WTTabListItemStyleFactory factory, const QString& name);
    static bool isStyleRegistered(const QString& name);

    // Makes the named style the strip's look, loads the view and adds the style's overflow
    // button. An unregistered name is a programming error: it is logged loudly and the strip
    // stays without a style (every tab visible, none squeezed).
    void useStyleNamed(const QString& name);
    const WTTabListItemStyle* listItemStyle() const { return m_listItemStyle.get(); }

    WTTabsListViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(WTTabsListViewControllerDelegate* delegate) { m_delegate = delegate; }

    QScrollArea* scrollView() const { return m_scrollView.data(); }
    WTTabsListView* listView() const { return m_listView.data(); }
    QWidget* overflowButtonContainerView() const { return m_overflowButtonContainerView.data(); }
    QAbstractButton* overflowButton() const { return m_overflowButton.data(); }
    QLineEdit* fieldEditor() const { return m_fieldEditor.data(); }
    std::uint64_t editingIndex() const { return m_editingIndex; }

    bool allowsTabTitleEditing() const { return m_allowsTabTitleEditing; }
    void setAllowsTabTitleEditing(bool allows) { m_allowsTabTitleEditing = allows; }

    // Reloads the strip and shows or hides the overflow button.
    void updateAllTabModels();
    void updateAllTabModelsFromIndex(std::uint64_t index);
    void updateSelectedTabModel() {}
    void updateOverflowButtonVisible();
    bool needsOverflowButton();
    // Scrolls the strip so that the tab shows whole in the part of it the overflow button
    // leaves free. The selected tab is so after every reload and change of the strip's size.
    void scrollTabAtIndexToVisible(std::uint64_t index);
    void scrollSelectedTabToVisible();
    // The last tab that fits at the style's minimum extent; every tab without a usable style.
    std::uint64_t lastVisibleTabIndex();

    // Tab actions.
    void closeTabButtonClick(std::uint64_t tag);
    void overflowTabSelected(std::uint64_t tag);
    // Opens the overflow menu on the next turn of the event loop.
    void overflowButtonClicked();
    // The menu of the tabs that do not fit: one item per tab, its title, the tab index as data.
    std::unique_ptr<QMenu> newOverflowMenu();

    // Renaming a tab in place.
    void beginEditingTabTitleAtIndexInRect(WTTabListItem& item, std::uint64_t index, const QRectF& rect);
    void stopEditing();

    // ZRListViewDataSource
    std::uint64_t numberOfItemsInListView(ZRListView& listView) override;
    ZRListItem* listViewItemAtIndex(ZRListView& listView, std::uint64_t index) override;
    QString listViewDataSourceDescription() const override {
        return QStringLiteral("WTTabsListViewController");
    }

    // ZRListViewDelegate
    Operations answeredOperations() const override;
    double listViewExtentForItemAtIndex(ZRListView& listView, std::uint64_t index) override;
    void listViewDidSelectItemsAtIndexes(ZRListView& listView, const ZRIndexSet& indexes) override;
    void listViewEmptyAreaWasDoubleClicked(ZRListView& listView) override;
    QMenu* listViewContextMenuForItemsAtIndexes(ZRListView& listView, const ZRIndexSet& indexes) override;
    void listViewItemWasMiddleClickedAtIndex(ZRListView& listView, std::uint64_t index) override;
    void listViewItemWasDoubleClickedAtIndex(ZRListView& listView, std::uint64_t index) override;

protected:
    std::unique_ptr<QWidget> newView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void displayOverflowContextMenu();
    void viewFrameDidChange();
    double extentAlongStrip(QSizeF size) const;

    WTTabsListViewControllerDelegate* m_delegate = nullptr;
    QPointer<QScrollArea> m_scrollView;
    QPointer<WTTabsListView> m_listView;
    QPointer<QWidget> m_overflowButtonContainerView;
    QPointer<QAbstractButton> m_overflowButton;
    bool m_allowsTabTitleEditing = false;
    std::unique_ptr<WTTabListItemStyle> m_listItemStyle;
    QPointer<QLineEdit> m_fieldEditor;
    std::uint64_t m_editingIndex = 0;
    bool m_willTabsSquish = false;
};
