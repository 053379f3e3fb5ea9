// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "platform/NotFound.h"
#include "toolkit/tabs/WTTabsListViewControllerDelegate.h"
#include "toolkit/windows/IDEMainWindowController.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class WTDocument;
class WTTabModel;
class WTTabsListViewController;

// "No tab selected yet": the platform's not-found value.
inline constexpr std::uint64_t WTNoTabIndex = static_cast<std::uint64_t>(platform::NotFound);

// Makes a new, plain tab model of one model class.
using WTTabModelFactory = std::function<std::unique_ptr<WTTabModel>()>;

// The controller of a window that shows several document tabs above one content area. It
// owns the window's ordered tab models, the selection and the tab strip, and offers adding,
// removing, swapping, duplicating, closing and moving tabs. It knows nothing of what a tab
// shows: a subclass answers tabModelClass() and defaultType(), makes the tabs' content and
// overrides the hooks, which run at fixed points of every change.
//
// Every controller is registered under "1", "2", … in creation order for the whole process,
// until its window closes; tab drags name their window by that identifier.
//
// Actions that act on an index (close, duplicate, move to a new window) beep and do nothing
// when the window has no tab or the index is not one of its tabs.
class WTMainWindowController : public IDEMainWindowController, public WTTabsListViewControllerDelegate {
    Q_OBJECT
public:
    explicit WTMainWindowController(const QString& windowNibName = QString(), QObject* parent = nullptr);
    ~WTMainWindowController() override;

    // The registry.
    static WTMainWindowController* windowControllerForIdentifier(const QString& identifier);
    static void addWindowController(WTMainWindowController* controller);
    static void removeWindowController(WTMainWindowController* controller);

    // What the base cannot know: the type of tabs made without one, and the class new tab
    // models are made of. Both none here, so the base class makes no tabs.
    virtual QString defaultType() const { return QString(); }
    virtual WTTabModelFactory tabModelClass() const { return {}; }

    const QString& identifier() const { return m_identifier; }
    WTTabsListViewController* tabsListViewController() const { return m_tabsListViewController.get(); }
    QDialog* confirmTabCloseSheet();
    bool userMustConfirmTabClose() const { return m_userMustConfirmTabClose; }
    void setUserMustConfirmTabClose(bool must) { m_userMustConfirmTabClose = must; }
    bool hasSetUpTabsList() const { return m_hasSetUpTabsList; }
    // The window's document as a tabbed document, or none.
    WTDocument* tabbedDocument() const;

    // "<ClassName 0x… identifier>", for the log.
    QString description() const;

    // The tab list. tabModels() is a snapshot; the models stay owned by the controller.
    QList<WTTabModel*> tabModels() const;
    std::uint64_t numberOfTabs() const { return m_models.size(); }
    // The model at a valid index; none for any other.
    WTTabModel* tabModelAtIndex(std::uint64_t index) const;
    // Position of that very model; WTNoTabIndex when absent.
    std::uint64_t indexOfTabModel(const WTTabModel* model) const;
    // Position of the first model holding that very object; the number of tabs when none does.
    std::uint64_t indexOfTabModelWithRepresentedObject(const QObject* object) const;

    void addTabModel(std::shared_ptr<WTTabModel> model);
    // Inserts the model at `index` (appends at the end) and selects it.
    void addTabModelAtIndex(std::shared_ptr<WTTabModel> model, std::uint64_t index);
    // Makes a tab of the default type without a URL and inserts it; beeps and logs on failure.
    void addTabModelAtIndex(std::uint64_t index);
    // Appends a tab for the URL even when making its content reported an error (the tab is
    // filled later); answers false when an error was reported or no model was made at all.
    bool addTabWithContentsOfURLString(const QString& URLString, const QString& type, platform::Error* error);
    bool addTabWithRepresentedObject(std::unique_ptr<QObject> object, const QString& type,
                                     platform::Error* error);
    void removeTabModel(const WTTabModel* model);
    // Beeps and does nothing for an index that is not one of the tabs.
    void removeTabModelAtIndex(std::uint64_t index);
    void swapTabModelsAtIndexAndIndex(std::uint64_t first, std::uint64_t second);
    // Inserts a copy after the tab, titled "<title> (copy)" (a copy of the last tab takes
    // newTitleForRepresentedObjectAtIndex), with the window's document, and selects it.
    void duplicateTabModelAtIndex(std::uint64_t index);
    // Asks first when userMustConfirmTabClose; the only tab closes the window.
    void closeTabAtIndex(std::uint64_t index);

    std::uint64_t selectedTabIndex() const { return m_selectedTabIndex; }
    WTTabModel* selectedTabModel() const { return m_selectedTabModel.get(); }
    // Ignored without tabs; an index out of range (or WTNoTabIndex) selects the first tab.
    void setSelectedTabIndex(std::uint64_t index);

    // The tab's menu ("Close"); the controller keeps it.
    QMenu* contextMenuForTabModelAtIndex(std::uint64_t index);
    static QString localizedDisplayNameForTab();
    static QString localizedDisplayNameForTabPlural();

    // Actions. `sender` may be none; `tag` is the index a menu item or button carries.
    void closeTab(QObject* sender = nullptr);
    void closeOtherTabs(QObject* sender = nullptr);
    virtual void newTab(QObject* sender = nullptr);
    void newBackgroundTab(QObject* sender = nullptr);
    void duplicateTab(QObject* sender = nullptr);
    void selectPreviousTab(QObject* sender = nullptr);
    void selectNextTab(QObject* sender = nullptr);
    void takeTabIndexToCloseFrom(std::optional<std::uint64_t> tag);
    void takeTabIndexToDuplicateFrom(std::optional<std::uint64_t> tag);
    // Moves the tab into a new window (newWindowControllerForMovedTab), which then holds the
    // tab's model with its own document; the destination re-homes the content.
    void takeTabIndexToMoveToNewWindowFrom(std::uint64_t tag);
    // The sheet asks before a tab is closed; `tag` names the tab, none the selected one.
    void runConfirmTabCloseSheet(std::optional<std::uint64_t> tag = std::nullopt);
    // Ends the sheet; code 1 confirms.
    void orderOutConfirmTabCloseSheet(int tag);

    // WTTabsListViewControllerDelegate
    std::uint64_t numberOfTabsInTabsViewController(WTTabsListViewController& controller) override;
    WTTabModel* tabsViewControllerTabModelAtIndex(WTTabsListViewController& controller,
                                                  std::uint64_t index) override;
    QMenu* tabsViewControllerContextMenuForTabModelAtIndex(WTTabsListViewController& controller,
                                                           std::uint64_t index) override;
    void tabsViewControllerDidSelectTabModelAtIndex(WTTabsListViewController& controller,
                                                    std::uint64_t index) override;
    void tabsViewControllerDidCloseTabModelAtIndex(WTTabsListViewController& controller,
                                                   std::uint64_t index) override;
    void tabsViewControllerWantsNewTab(WTTabsListViewController& controller) override;

Q_SIGNALS:
    // After every selection that is not ignored.
    void selectedTabIndexChanged(quint64 index);

protected:
    QWidget* makeWindow() override;
    void windowDidLoad() override;
    // Leaves the registry. A subclass that overrides it calls this one.
    void windowWillClose() override;

    // Factories; the results belong to the caller.
    virtual std::unique_ptr<WTTabModel>
    newTabModelWithContentsOfURLString(const QString& URLString, const QString& type, platform::Error* error);
    virtual std::unique_ptr<WTTabModel> newTabModelWithRepresentedObject(std::unique_ptr<QObject> object,
                                                                         const QString& type,
                                                                         platform::Error* error);
    // The tab's content; none here. May report an error and still give content.
    virtual std::unique_ptr<QObject> newRepresentedObjectWithContentsOfURLString(const QString& URLString,
                                                                                 const QString& type,
                                                                                 platform::Error* error);
    // The title of a duplicated last tab; none here.
    virtual QString newTitleForRepresentedObjectAtIndex(std::uint64_t index);
    // Finishes the copy of a tab before it is inserted: content that could not be copied (the
    // copy then has none) is made here, and the title may change. Nothing here.
    virtual void completeCopyOfTabModel(WTTabModel& copy, const WTTabModel& original);

    // Hooks, empty here.
    virtual void willAddTabModelAtIndex(std::uint64_t) {}
    virtual void didAddTabModelAtIndex(std::uint64_t) {}
    virtual void willRemoveTabModelAtIndex(std::uint64_t) {}
    virtual void didRemoveTabModel() {}
    virtual void willSwapTabModelsAtIndexAndIndex(std::uint64_t, std::uint64_t) {}
    virtual void didSwapTabModelsAtIndexAndIndex(std::uint64_t, std::uint64_t) {}
    virtual void selectedTabIndexWillChange() {}
    virtual void selectedTabIndexDidChange() {}
    // The window a tab moves into, made for it and shown: here the window of a new untitled
    // document of the shared document controller (its front window). None leaves the tab where
    // it is.
    virtual WTMainWindowController* newWindowControllerForMovedTab();
    // Called on the window a tab moves into, before the tab is added there: links the tab's
    // content to this window (its delegate, its owner). Nothing here.
    virtual void rehomeRepresentedObjectOfMovedTabModel(WTTabModel& model, WTMainWindowController& source);

    // Makes the strip once; tabs added before the window loaded are added again.
    void setUpTabsListView();
    // The strip's controller; one that carries tab drags here.
    virtual std::unique_ptr<WTTabsListViewController> newTabsListViewController();

private:
    std::shared_ptr<WTTabModel> takeTabModelAtIndex(std::uint64_t index);
    bool isTabIndex(std::uint64_t index) const { return index < m_models.size(); }
    void confirmTabCloseSheetDidEnd(int returnCode, std::optional<std::uint64_t> tag);

    QString m_identifier;
    std::unique_ptr<WTTabsListViewController> m_tabsListViewController;
    QPointer<QDialog> m_confirmTabCloseSheet;
    bool m_userMustConfirmTabClose = false;
    std::uint64_t m_selectedTabIndex = WTNoTabIndex;
    std::shared_ptr<WTTabModel> m_selectedTabModel;
    std::vector<std::shared_ptr<WTTabModel>> m_models;
    bool m_hasSetUpTabsList = false;
    std::unique_ptr<QMenu> m_contextMenu;
    bool m_sheetRunning = false;
};
