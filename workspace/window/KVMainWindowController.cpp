// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's construction: the window with its toolbar, the two split containers
// and the panes in them, the navigator tab bar, the first-run frame, viewing mode, the
// restorable state and tear-down.
#include "workspace/window/KVMainWindowController.h"

#include "workspace/window/KVRunCoordinator.h"

#include "debug/navigators/KVBreakpointListViewController.h"
#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/runner/KVCodeRunner.h"
#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVReplViewController.h"
#include "debug/views/KVShellTextView.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "model/tabs/KVTabModel.h"
#include "platform/MainQueue.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "toolkit/tabbar/ZRTabBarSelectionObserver.h"
#include "toolkit/tabs/WTTabListItemStyle.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/completion/KVCompletionProvider.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/layout/KVMainWindow.h"
#include "workspace/layout/KVMidControlBar.h"
#include "workspace/layout/KVStatusBar.h"
#include "workspace/toolbar/KVToolbarButtonCell.h"
#include "workspace/window/KVFileHistoryButtons.h"
#include "workspace/window/KVTabTransfer.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

#include <limits>

namespace {

// The largest single-precision value: a bottom pane without a height limit.
constexpr double kNoHeightLimit = double(std::numeric_limits<float>::max());

// The run and stop buttons' icons, drawn here as the window has no artwork for them.
QIcon runIcon() {
    // A new QPixmap's contents are undefined, so it is made transparent before anything is drawn.
    // The triangle's tip at (26, 16) lies halfway between its corners at heights 6 and 26, and
    // antialiasing smooths the slanted edges.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(9, 6);
    triangle.lineTo(26, 16);
    triangle.lineTo(9, 26);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0x44, 0x44, 0x44));
    return QIcon(pixmap);
}

QIcon stopIcon() {
    // The 16 by 16 square starts at (8, 8) and so leaves 8 pixels free on every side. Its edges
    // fall on whole pixels and need no antialiasing.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(8, 8, 16, 16), QColor(0x44, 0x44, 0x44));
    return QIcon(pixmap);
}

} // namespace

// One set of hooks serves every window: the static is made on the first call and returned by
// reference, so a hook set once applies to windows made earlier and later alike.
KVMainWindowControllerHooks& KVMainWindowController::hooks() {
    static KVMainWindowControllerHooks theHooks;
    return theHooks;
}

KVMainWindowController::KVMainWindowController() : KVMainWindowController(nibName()) {}

KVMainWindowController::KVMainWindowController(const QString& windowNibName)
    : WTMainWindowController(windowNibName) {
    init();
}

// Runs from the constructor, before there is a window. The toolbar, console and stack trace set up
// later take pointers to the run coordinator and the completion provider, so both have to exist
// first.
void KVMainWindowController::init() {
    m_completionProvider = std::make_unique<KVCompletionProvider>(m_completionAdapter);
    m_runCoordinator = std::make_unique<KVRunCoordinator>(*this);
    connect(m_runCoordinator.get(), &KVRunCoordinator::stateChanged, this, [this] { runStateDidChange(); });
    m_breakpointSync.setRunCoordinator(m_runCoordinator.get());
    // The store can report a change before setUpFilesystemView() has made the navigator, hence the
    // test inside the slot rather than here.
    connect(m_sourceFiles.get(), &KVSourceFileStore::fileUnsavedStateChanged, this,
            [this](const QString& path) {
                if (m_filesystemViewController)
                    m_filesystemViewController->reloadItemAtPath(path);
            });
    // A write through this window's store refreshes its own navigator row and tells the project's
    // other windows.
    connect(m_sourceFiles.get(), &KVSourceFileStore::fileWritten, this,
            &KVMainWindowController::fileWasWritten);
    connect(m_sourceFiles.get(), &KVSourceFileStore::unsavedFilesChanged, this, [this] {
        if (!m_tearingDown)
            updateWindowTitle();
    });
}

KVMainWindowController::~KVMainWindowController() {
    // Raised before anything else: from here on siblings leave this window out of
    // otherWindowsOfProject(), and changes in the source file store no longer rebuild the title or
    // settings state of a window that is going.
    m_tearingDown = true;
    // Drops jobs queued for this object, such as the delayed New Project sheet of
    // afterWindowDidLoad(), which would otherwise call into a destroyed window.
    platform::cancelMainQueueJobs(this);
    m_notificationObservers.clear();
    disconnect(m_textChangeConnection);
    if (m_navigatorTabBarController)
        m_navigatorTabBarController->setDelegate(nullptr);
    if (m_filesystemViewController)
        m_filesystemViewController->setDelegate(nullptr);
    if (m_stackTraceViewController)
        m_stackTraceViewController->setDelegate(nullptr);
    if (m_breakpointListViewController)
        m_breakpointListViewController->setDelegate(nullptr);
    if (m_consoleViewController) {
        m_consoleViewController->setDelegate(nullptr);
    }
    if (m_findViewController)
        m_findViewController->setDelegate(nullptr);
    // The tab models are held by the base class and outlast this destructor's body. Their editors
    // and consoles point at this window's breakpoint sync and completion provider, so those links
    // are cut while both ends still exist.
    for (WTTabModel* tab : WTMainWindowController::tabModels()) {
        if (LXViewController* editor = sourceViewControllerOfTabModel(tab)) {
            editor->gutterView()->setDelegate(nullptr);
            KVCompletionProvider::detachTextView(editor->textView());
        } else if (auto* repl = qobject_cast<KVReplViewController*>(tab->representedObject())) {
            repl->setCompletionPartners(nullptr, nullptr);
        }
    }
    if (m_runCoordinator)
        m_runCoordinator->killCodeRunner();
    // The panes go before the window that holds their views.
    m_navigatorTabBarController.reset();
    // The tab bar holds plain pointers to the three navigator controllers, so it has already been
    // released when they go.
    m_filesystemViewController.reset();
    m_stackTraceViewController.reset();
    // The breakpoint sync holds a plain pointer to the list controller and is told to forget it
    // before the controller is destroyed.
    m_breakpointSync.setListViewController(nullptr);
    m_breakpointListViewController.reset();
    m_consoleViewController.reset();
    m_findViewController.reset();
    m_fileHistoryButtons.reset();
    // Released after the console, which was given plain pointers to it, and after the editors were
    // detached above.
    m_completionProvider.reset();
}

WTTabModelFactory KVMainWindowController::tabModelClass() const {
    // The base class gets a function that makes a new KVTabModel on each call, passed on as the
    // general tab type.
    return [] { return std::unique_ptr<WTTabModel>(std::make_unique<KVTabModel>()); };
}

// Null both without a document and when the document is of another class, so callers test the
// result before using it.
KVDocument* KVMainWindowController::projectDocument() const {
    return qobject_cast<KVDocument*>(document());
}

// ---- The window ----------------------------------------------------------------------------

QWidget* KVMainWindowController::makeWindow() {
    // Builds only the frame of the window: the container, the tabbed content, and the middle
    // container with its control and status bars. The split views and the panes follow in
    // windowDidLoad(), which relies on the containers made here.
    auto* window = new KVMainWindow;
    window->setWindowController(this);
    window->resize(1100, 750);

    m_windowContainerView = new KVWindowContainerView(window);
    window->setCentralWidget(m_windowContainerView);
    m_tabbedContentView = new KVTabbedContentView(m_windowContainerView);
    m_tabbedContentView->awakeFromNib();

    m_midContainerView = new KVMidContainerView(m_windowContainerView);
    auto* controlBar = new KVMidControlBar;
    controlBar->awakeFromNib();
    // The buttons receive functions instead of a history object, so they reach the history through
    // the window and hold none of their own.
    m_fileHistoryButtons = std::make_unique<KVFileHistoryButtons>(
        controlBar, [this] { return currentHistory(); },
        [this](bool back, quint64 steps) { moveInHistory(back, steps); });
    // setCanGoBack() and setCanGoForward() emit these signals only when the value changes, and the
    // buttons follow them.
    connect(this, &KVMainWindowController::canGoBackChanged, m_fileHistoryButtons->backButton(),
            &QWidget::setEnabled);
    connect(this, &KVMainWindowController::canGoForwardChanged, m_fileHistoryButtons->forwardButton(),
            &QWidget::setEnabled);
    m_midContainerView->setControlBar(controlBar);
    auto* statusBar = new KVStatusBar;
    statusBar->awakeFromNib();
    m_midContainerView->setStatusBar(statusBar);
    m_midContainerView->awakeFromNib();

    // Comes after the container is in the window, because setUpToolbar() looks the window up
    // through that container and returns without one.
    setUpToolbar();
    return window;
}

void KVMainWindowController::setUpToolbar() {
    // Called while the window is made, so it is found through its content view.
    auto* window =
        m_windowContainerView ? qobject_cast<QMainWindow*>(m_windowContainerView->window()) : nullptr;
    // An existing toolbar makes a second call do nothing, so the actions and connections below are
    // made only once.
    if (!window || m_toolbar)
        return;
    m_toolbar = new QToolBar(tr("Toolbar"), window);
    m_toolbar->setObjectName(QStringLiteral("KVWindowToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // Without this a right click would reach the main window, whose own menu can hide toolbars.
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    m_runToolbarItem = new KVToolbarButtonItem(0, m_toolbar);
    m_runToolbarItem->setObjectName(QStringLiteral("run:"));
    m_runToolbarItem->setIcon(runIcon());
    m_runToolbarItem->setToolTip(tr("Run"));
    m_runToolbarItem->awakeFromNib();
    connect(m_runToolbarItem, &QAction::triggered, m_runCoordinator.get(), &KVRunCoordinator::run);
    // canRunChanged reports changes only, so the first state has to be read here; the stop button
    // below works the same way.
    m_runToolbarItem->setEnabled(m_runCoordinator->canRun());
    connect(this, &KVMainWindowController::canRunChanged, m_runToolbarItem, &QAction::setEnabled);

    m_stopToolbarItem = new KVToolbarButtonItem(0, m_toolbar);
    m_stopToolbarItem->setObjectName(QStringLiteral("stop:"));
    m_stopToolbarItem->setIcon(stopIcon());
    m_stopToolbarItem->setToolTip(tr("Stop"));
    m_stopToolbarItem->awakeFromNib();
    connect(m_stopToolbarItem, &QAction::triggered, m_runCoordinator.get(), &KVRunCoordinator::stop);
    m_stopToolbarItem->setEnabled(canStop());
    connect(this, &KVMainWindowController::canStopChanged, m_stopToolbarItem, &QAction::setEnabled);

    m_breakpointsEnabledToolbarItem = new KVToolbarButtonItem(KVToolbarButtonCell::BreakpointsTag, m_toolbar);
    m_breakpointsEnabledToolbarItem->setObjectName(QStringLiteral("toggleBreakpointsEnabled:"));
    m_breakpointsEnabledToolbarItem->setToolTip(tr("Activate or deactivate breakpoints"));
    m_breakpointsEnabledToolbarItem->awakeFromNib();
    // This item is connected through its button's click rather than the action's trigger, because
    // toggleBreakpointsEnabled() is handed the button itself.
    connect(m_breakpointsEnabledToolbarItem->button(), &QPushButton::clicked, this,
            [this] { toggleBreakpointsEnabled(m_breakpointsEnabledToolbarItem->button()); });
    // Has to happen before windowDidLoad() calls updateToolbarItem(), so that the sync has an item
    // to bring up to date.
    m_breakpointSync.setToolbarItem(m_breakpointsEnabledToolbarItem);

    m_progressToolbarItem = new KVToolbarProgressItem(m_toolbar);
    m_progressToolbarItem->awakeFromNib();
    m_statusToolbarItem = new KVToolbarStatusItem(m_toolbar);
    m_statusToolbarItem->awakeFromNib();

    m_toolbar->addAction(m_runToolbarItem);
    m_toolbar->addAction(m_stopToolbarItem);
    m_toolbar->addAction(m_breakpointsEnabledToolbarItem);
    // Two expanding spacers share the free width and hold the status in the middle of the room
    // between the three buttons and the progress item.
    auto* leading = new QWidget(m_toolbar);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(leading);
    m_toolbar->addAction(m_statusToolbarItem);
    auto* trailing = new QWidget(m_toolbar);
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(trailing);
    m_toolbar->addAction(m_progressToolbarItem);
    // The toolbar has a widget for an action only once the action has been added, so the size is
    // fixed after addAction().
    if (QWidget* progress = m_toolbar->widgetForAction(m_progressToolbarItem))
        progress->setFixedSize(32, 32);
    window->addToolBar(Qt::TopToolBarArea, m_toolbar);
}

// ---- Loading -------------------------------------------------------------------------------

void KVMainWindowController::windowDidLoad() {
    // First-run check, notifications, viewing mode, then the tab strip.
    WTMainWindowController::windowDidLoad();

    // The completion interpreter and jedi load as soon as the window is on screen, so the
    // first list does not wait for them.
    m_completionProvider->prepareInterpreterOnceShown(window());
    m_breakpointSync.updateToolbarItem();
    // The order of these steps matters. The outer split comes before the inner one, which is hung
    // into it, and both come before the console, since showConsoleView() does nothing without the
    // inner split. The three navigator panes must exist before the navigator tab bar takes
    // pointers to them.
    setUpTabsListView();
    setUpOuterUberView();
    setUpInnerUberView();
    setUpFilesystemView();
    setUpStackTraceView();
    setUpBreakpointListView();
    // The canvas pane has no content.
    setUpConsoleView();
    setUpFindView();

    // The container is marked as needing layout and laid out first, then the tabbed content inside
    // it, so the inner view works with its new size.
    m_windowContainerView->setNeedsLayout();
    m_windowContainerView->layoutSubviews();
    m_tabbedContentView->layoutSubviews();

    runStateDidChange();

    // The document's saved tabs come back now; the platform's own call after loading then
    // finds nothing left to restore.
    if (platform::Document* doc = document())
        doc->windowControllerDidLoadWindow(this);

    // Read before the navigator bar's first selection stores the state anew.
    const QVariantMap state = platform::SettingsStore::instance().value(restorableStateKey()).toMap();
    setUpNavigatorTabBarController();
    // Waits until the tabs are back and the navigator bar exists: restoring the selected tab needs
    // the first, restoring the selected navigator the second.
    if (!state.isEmpty())
        restoreStateWithCoder(state);
    if (hooks().windowDidLoad)
        hooks().windowDidLoad(*this);
    // Last, so that the check for an empty project counts the restored tabs and any the hook has
    // opened.
    afterWindowDidLoad();
}

void KVMainWindowController::setUpTabsListView() {
    WTTabsListViewController* strip = tabsListViewController();
    if (!strip || !m_tabbedContentView)
        return;
    // The style is chosen before the height is read, because the strip's height comes from the
    // style's preferred item extent.
    strip->useStyleNamed(QStringLiteral("Flat"));
    if (const WTTabListItemStyle* style = strip->listItemStyle())
        m_tabbedContentView->setTabsListViewHeight(style->preferredTabItemFixedExtent());
    strip->setAllowsTabTitleEditing(false);
    if (WTTabsListView* list = strip->listView()) {
        list->setOrientation(1);
        list->setWantsTopBorder(true);
        list->setBackgroundGradient(ZRGradientFromRGBValues(0x9F9F9F, 0xAFAFAF));
        list->setNonMainBackgroundGradient(ZRGradientFromRGBValues(0xCCCCCC, 0xCFCFCF));
        list->update();
        list->reloadData();
    }
    m_tabbedContentView->setTabsListView(strip->view());
}

void KVMainWindowController::setUpOuterUberView() {
    // The window has not laid out its content yet: the containers start at the window's size,
    // so that their panes open at their preferred sizes rather than squeezed.
    if (QWidget* window = this->window())
        m_windowContainerView->resize(window->size());
    // Given the same size as the outer container, since the inner split view takes its starting
    // rectangle from this one.
    m_midContainerView->resize(m_windowContainerView->size());
    // Both containers take their divider look from the user's setting: thin unless it is off.
    m_outerUberView = new IDEUberView(m_windowContainerView->rect(), m_windowContainerView);
    // The name, the limits and the preferred width are all set before restoreSplitPositions()
    // runs, so that it works with them in place.
    m_outerUberView->setAutosaveName(QStringLiteral("outer"));
    m_outerUberView->setMaxLeftSplitWidth(600);
    m_outerUberView->setPreferredLeftSplitWidth(220);
    // Without a maximum every drag of the canvas divider would put it at the window's edge.
    m_outerUberView->setMaxRightSplitWidth(600);
    m_outerUberView->restoreSplitPositions();
    m_windowContainerView->setUberView(m_outerUberView);
}

// Completes the nesting: the inner split sits in the middle container, that container is the
// content of the tabbed view, and the tabbed view is the middle pane of the outer split. The outer
// split must therefore have been made already.
void KVMainWindowController::setUpInnerUberView() {
    m_innerUberView = new IDEUberView(m_midContainerView->rect(), m_midContainerView);
    m_innerUberView->setAutosaveName(QStringLiteral("inner"));
    m_innerUberView->setPreferredBottomSplitHeight(200);
    m_innerUberView->setMaxBottomSplitHeight(kNoHeightLimit);
    m_innerUberView->restoreSplitPositions();
    m_midContainerView->setUberView(m_innerUberView);
    m_tabbedContentView->setContentView(m_midContainerView);
    m_outerUberView->setMidView(m_tabbedContentView);
}

void KVMainWindowController::setUpFilesystemView() {
    m_filesystemViewController = std::make_unique<KVFilesystemViewController>();
    // The delegate is in place before the first directory is shown, so nothing the navigator
    // reports while loading is missed.
    m_filesystemViewController->setDelegate(m_navigatorAdapter.get());
    navigateToSourceDir();
}

void KVMainWindowController::setUpStackTraceView() {
    m_stackTraceViewController = std::make_unique<KVStackTraceViewController>();
    // The run coordinator serves as delegate here and for the console. It is held as a plain
    // pointer, which is why the destructor clears it.
    m_stackTraceViewController->setDelegate(m_runCoordinator.get());
}

void KVMainWindowController::setUpBreakpointListView() {
    m_breakpointListViewController = std::make_unique<KVBreakpointListViewController>();
    m_breakpointListViewController->setDelegate(&m_breakpointSync);
    // The list and the breakpoint sync know each other: the list reports through its delegate, and
    // the sync reaches the list through this pointer.
    m_breakpointSync.setListViewController(m_breakpointListViewController.get());
    if (KVDocument* doc = projectDocument()) {
        m_breakpointListViewController->setDocument(doc);
        // The document keeps ownership of the breakpoints; the list gets a plain pointer. Without
        // a project document it is left without a collection.
        m_breakpointListViewController->setCollection(doc->breakpoints().get());
    }
}

void KVMainWindowController::setUpConsoleView() {
    m_consoleViewController = std::make_unique<KVConsoleViewController>();
    m_consoleViewController->setDelegate(m_runCoordinator.get());
    // The one provider fills both partner roles, as it does for a console tab moved in from
    // another window.
    m_consoleViewController->setCompletionPartners(m_completionProvider.get(), m_completionProvider.get());
    connectConsoleControlBar();
    showConsoleView();
}

void KVMainWindowController::setUpFindView() {
    // Only prepared here. The bottom pane keeps the console until showFindView() puts this view in
    // its place.
    m_findViewController = std::make_unique<KVFindViewController>();
    m_findViewController->setDelegate(m_findPaneAdapter.get());
}

void KVMainWindowController::setUpNavigatorTabBarController() {
    m_navigatorTabBarController = std::make_unique<ZRTabBarController>();
    // Every change of the selected navigator stores the window's state at once, so the choice does
    // not depend on an orderly close.
    m_navigatorBarObserver =
        std::make_unique<ZRTabBarSelectionObserver>([this] { invalidateRestorableState(); });
    m_navigatorTabBarController->setDelegate(m_navigatorBarObserver.get());
    m_outerUberView->setLeftTopView(m_navigatorTabBarController->view());
    m_outerUberView->setMaxLeftSplitWidth(600);
    m_outerUberView->setPreferredLeftSplitWidth(220);
    // The order fixes the index kept in the restorable state: 0 for files, 1 for the stack trace,
    // 2 for breakpoints. Rearranging them would make stored indexes open a different navigator.
    m_navigatorTabBarController->setViewControllers({m_filesystemViewController.get(),
                                                     m_stackTraceViewController.get(),
                                                     m_breakpointListViewController.get()});
    // The navigator shows whenever View says so, beside every kind of tab.
    if (KVUserDefaults::instance().navigatorViewVisible()) {
        // The file navigator is the starting choice; a stored index, restored after this method
        // returns, may replace it.
        showFilesystemNavigator(nullptr);
        m_outerUberView->openLeftTopView(nullptr);
    }
}

void KVMainWindowController::afterWindowDidLoad() {
    // Only a new, untitled project is given the New Project sheet: confirming it moves the
    // project file, which must never happen to a project the user opened.
    // A second window of a project is made for a tab moved into it: it never asks either.
    const platform::Document* doc = document();
    // All three conditions are needed: no tabs, no project file, and no sibling window. The sheet
    // waits 0.4 seconds as a job owned by this window, so closing the window before then cancels
    // it.
    if (numberOfTabs() == 0 && (!doc || doc->filePath().isEmpty()) && !otherWindowOfProject())
        platform::runOnMainQueueAfter(0.4, this, [this] { editProject(nullptr); });
}

// ---- Panes ---------------------------------------------------------------------------------

void KVMainWindowController::showConsoleView() {
    if (!m_consoleViewController || !m_innerUberView)
        return;
    QWidget* console = m_consoleViewController->view();
    // When the console is already the bottom view nothing is touched, so the pane keeps its open
    // state and height.
    if (m_innerUberView->bottomView() == console)
        return;
    // The setting decides only whether the pane opens. The console is placed in it either way,
    // ready for when the pane is shown.
    if (KVUserDefaults::instance().consoleViewVisible())
        m_innerUberView->openBottomView(nullptr);
    m_innerUberView->setBottomView(console);
    m_innerUberView->setMaxBottomSplitHeight(kNoHeightLimit);
    m_innerUberView->setPreferredBottomSplitHeight(200);
}

void KVMainWindowController::showFindView() {
    if (!m_findViewController || !m_innerUberView)
        return;
    QWidget* find = m_findViewController->view();
    // The heights are set only when the find view replaces another view, so repeating the command
    // leaves the height the user dragged alone.
    if (m_innerUberView->bottomView() != find) {
        m_innerUberView->setBottomView(find);
        m_innerUberView->setMaxBottomSplitHeight(kNoHeightLimit);
        m_innerUberView->setPreferredBottomSplitHeight(200);
    }
    // Opened even while the debug area is hidden: a find command that focused a field nobody
    // can see would take the user's typing out of sight.
    if (!m_innerUberView->isBottomViewOpen())
        m_innerUberView->openBottomView(nullptr);
    // The window class has its own way of giving focus, used when it is there; any other window
    // falls back to plain Qt focus.
    if (QComboBox* field = m_findViewController->searchComboBox()) {
        if (auto* window = qobject_cast<KVMainWindow*>(this->window()))
            window->makeFirstResponder(field);
        else
            field->setFocus();
    }
}

void KVMainWindowController::navigateToSourceDir() {
    // Without a source directory the navigator keeps what it shows. After a change of directory
    // the selected tab's row is selected again, as the rows are new.
    const QString dir = sourceDirPath();
    if (dir.isEmpty() || !m_filesystemViewController)
        return;
    m_filesystemViewController->changeDir(dir);
    syncFilesystemViewWithSelectedTab();
}

void KVMainWindowController::syncFilesystemViewWithSelectedTab() {
    if (!m_filesystemViewController || !m_filesystemViewController->isViewLoaded())
        return;
    // With no tab selected the navigator's current row is left as it is.
    const WTTabModel* selected = selectedTabModel();
    if (!selected)
        return;
    m_filesystemViewController->selectItemAtPath(absolutePathForTabModel(selected));
}

// Brings the edited mark of every tab in line with the file store, then refreshes the window
// title. Only source tabs can be marked; any other kind is set to unedited.
void KVMainWindowController::updateWindowTitle() {
    bool changed = false;
    for (WTTabModel* tab : tabModels()) {
        const bool edited =
            tab->type() == KVTabModelTypeSourceCodeFile && isFileDirtyAtPath(absolutePathForTabModel(tab));
        if (tab->isEdited() != edited) {
            tab->setEdited(edited);
            changed = true;
        }
    }
    // The strip is reloaded at most once, and only if a mark flipped: one of ten tabs becoming
    // edited costs one reload, typing on in it none. The title below is refreshed regardless,
    // since the selection may have changed without any mark doing so.
    if (changed)
        reloadTabsListItems();
    synchronizeWindowTitleWithDocumentName();
}

void KVMainWindowController::reloadTabsListItems() {
    if (WTTabsListViewController* strip = tabsListViewController()) {
        if (WTTabsListView* list = strip->listView())
            list->reloadData();
    }
}

// ---- Flags ---------------------------------------------------------------------------------

void KVMainWindowController::setStatusText(const QString& text) {
    // Setting the same text again emits nothing, so observers hear only real changes. The member
    // is assigned before the signal, and a slot that reads it sees the new text.
    if (m_statusText == text)
        return;
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

QMetaObject::Connection KVMainWindowController::observeBusy(QObject* context,
                                                            std::function<void(bool)> observer) {
    // The connection ends by itself when the context object is destroyed; the returned handle lets
    // the caller end it sooner.
    return connect(this, &KVMainWindowController::busyChanged, context, std::move(observer));
}

QMetaObject::Connection
KVMainWindowController::observeStatusText(QObject* context, std::function<void(const QString&)> observer) {
    return connect(this, &KVMainWindowController::statusTextChanged, context, std::move(observer));
}

void KVMainWindowController::setCanGoBack(bool can) {
    // Repeated values stop here, so the toolbar buttons are not set again for nothing.
    // setCanGoForward() keeps the same rule.
    if (m_canGoBack == can)
        return;
    m_canGoBack = can;
    Q_EMIT canGoBackChanged(can);
}

void KVMainWindowController::setCanGoForward(bool can) {
    if (m_canGoForward == can)
        return;
    m_canGoForward = can;
    Q_EMIT canGoForwardChanged(can);
}

// ---- Tabs the document restores ------------------------------------------------------------

void KVMainWindowController::addTabModel(std::unique_ptr<WTTabModel> tabModel) {
    // Ownership passes to the base class, which shares its tab models; the caller's pointer is
    // empty afterwards.
    WTMainWindowController::addTabModel(std::shared_ptr<WTTabModel>(std::move(tabModel)));
}

// ---- Hooks of the window-controller layers -------------------------------------------------

// Unsaved source files are not written here: the close question (unsavedItemNames) decided
// whether they are saved or dropped before the window closes.
void KVMainWindowController::windowWillClose() {
    // Another window of the project stays: it keeps this window's unsaved text, and the
    // project's last window asks about it. This one goes with its window: unseen, its tabs'
    // interpreters and runs would go on, and its watch on their files would still ask about
    // changes on a window nobody sees.
    if (KVMainWindowController* other = otherWindowOfProject()) {
        // Files with unsaved text in both windows are settled by windowShouldClose(), so what is
        // left to hand over is text held here alone.
        KVTabTransfer::handOverUnsavedText(*m_sourceFiles, *other->m_sourceFiles);
        // Deletion waits for the event loop, so the rest of this method and its callers still work
        // on a live object.
        deleteLater();
    }
    // The carets come back with the project; after Don't Save the project file stays as it was,
    // and a project whose carets did not move is not written.
    if (!m_unsavedItemsDiscarded && recordTabPlaces())
        saveProjectDocument();
    // The frame the window closes with comes back at the next launch.
    invalidateRestorableState();
    // The base class comes last, after the tab places, the selected tab and the frame have been
    // recorded from the window as the user left it.
    WTMainWindowController::windowWillClose();
}

void KVMainWindowController::windowDidVirginLoad() {
    WTMainWindowController::windowDidVirginLoad();
    QWidget* window = this->window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QRect visible = screen->availableGeometry();
    // Leaves a margin of 2.5 percent on each side of the screen area free of task bars. An area of
    // 2000 by 1000 gives margins of 50 and 25 and a window of 1900 by 950.
    const int dx = int(visible.width() * 0.025);
    const int dy = int(visible.height() * 0.025);
    window->setGeometry(visible.adjusted(dx, dy, -dx, -dy));
}

void KVMainWindowController::updateUIForEnteringViewingMode() {
    WTMainWindowController::updateUIForEnteringViewingMode();
    KVUserDefaults& settings = KVUserDefaults::instance();
    // Each setting is copied into its member before the toggle, because toggling flips the setting
    // itself. Only panes that are visible are toggled; toggling a hidden one would bring it up in
    // viewing mode.
    m_tabsListViewVisible = settings.tabsListViewVisible();
    if (m_tabsListViewVisible)
        togglePaneVisible(KVWindowPane::TabsList);
    m_statusBarVisible = settings.statusBarVisible();
    if (m_statusBarVisible)
        togglePaneVisible(KVWindowPane::StatusBar);
    m_navigatorViewVisible = settings.navigatorViewVisible();
    if (m_navigatorViewVisible)
        togglePaneVisible(KVWindowPane::Navigator);
    m_consoleViewVisible = settings.consoleViewVisible();
    if (m_consoleViewVisible)
        togglePaneVisible(KVWindowPane::Console);
    m_canvasViewVisible = settings.canvasViewVisible();
    if (m_canvasViewVisible)
        togglePaneVisible(KVWindowPane::Canvas);
}

void KVMainWindowController::updateUIForExitingViewingMode() {
    WTMainWindowController::updateUIForExitingViewingMode();
    // Works from the members filled on entry, not from the settings, which by now say hidden. A
    // console that was hidden before viewing mode is therefore left alone.
    if (m_tabsListViewVisible)
        togglePaneVisible(KVWindowPane::TabsList);
    if (m_statusBarVisible)
        togglePaneVisible(KVWindowPane::StatusBar);
    if (m_navigatorViewVisible)
        togglePaneVisible(KVWindowPane::Navigator);
    if (m_consoleViewVisible)
        togglePaneVisible(KVWindowPane::Console);
    if (m_canvasViewVisible)
        togglePaneVisible(KVWindowPane::Canvas);
}

// ---- Restorable state ----------------------------------------------------------------------

void KVMainWindowController::encodeRestorableStateWithCoder(QVariantMap& coder) const {
    // Gathers the selected navigator, the frame and the selected tab in one map. Each part is left
    // out when its source is absent, and the restoring side checks each part for itself.
    QVariantMap state;
    if (m_navigatorTabBarController)
        state.insert(QStringLiteral("navigatorTabBarController.selectedIndex"),
                     QVariant::fromValue<quint64>(m_navigatorTabBarController->selectedIndex()));
    // The frame the user gave the window; a maximised window keeps the one it returns to.
    if (const QWidget* window = m_windowContainerView ? m_windowContainerView->window() : nullptr) {
        // Full screen counts here only for choosing the normal frame. The flag stored below is for
        // a maximised window alone, so one left in full screen comes back at its normal frame.
        const bool maximized = window->isMaximized() || window->isFullScreen();
        const QRect frame = maximized ? window->normalGeometry() : window->geometry();
        if (frame.isValid())
            state.insert(QStringLiteral("window.frame"),
                         QVariantList{frame.x(), frame.y(), frame.width(), frame.height()});
        state.insert(QStringLiteral("window.maximized"), window->isMaximized());
    }
    // The project file keeps the selection of its last save only; this one follows every change.
    if (const WTTabModel* tab = selectedTabModel()) {
        state.insert(QStringLiteral("selectedTab.URLString"), tab->URLString());
        state.insert(QStringLiteral("selectedTab.index"), QVariant::fromValue<quint64>(selectedTabIndex()));
    }
    // staticMetaObject names this class even when the object is of a derived one, so storing and
    // restoring agree on the key.
    coder.insert(QString::fromLatin1(staticMetaObject.className()), state);
}

void KVMainWindowController::restoreStateWithCoder(const QVariantMap& coder) {
    const QVariantMap state = coder.value(QString::fromLatin1(staticMetaObject.className())).toMap();
    // State stored without an entry for this class changes nothing in the window.
    if (state.isEmpty())
        return;
    restoreWindowFrame(state);
    restoreSelectedTab(state);
    if (!m_navigatorTabBarController)
        return;
    const QVariant value = state.value(QStringLiteral("navigatorTabBarController.selectedIndex"));
    // A missing or unreadable index, the not-found value, and an index past the last navigator are
    // all refused. With three navigators 0 to 2 are accepted and 3 leaves the current choice.
    bool ok = false;
    const quint64 index = value.toULongLong(&ok);
    if (!ok || index == quint64(platform::NotFound) ||
        index >= quint64(m_navigatorTabBarController->viewControllers().size()))
        return;
    m_navigatorTabBarController->setSelectedIndex(index);
}

void KVMainWindowController::restoreWindowFrame(const QVariantMap& state) {
    QWidget* window = this->window();
    // The list holds x, y, width and height in that order; any other length is treated as no
    // stored frame.
    const QVariantList values = state.value(QStringLiteral("window.frame")).toList();
    if (!window || values.size() != 4)
        return;
    // One unreadable number spoils the whole frame, so a window is never placed from a partly read
    // one. A list of 100, 80, 1100, 750 passes; the same with a width of 0 does not.
    bool valid = true;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = values.at(i).toInt(&ok);
        valid = valid && ok;
    }
    const QRect frame(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (!valid || frame.width() <= 0 || frame.height() <= 0)
        return;
    // The screen may have changed since: the frame comes back inside the one it belongs on.
    platform::fitWindowOnScreen(window, frame);
    // Maximised only after the frame is set, so the window has that frame to return to. The flag
    // is added to the window's present state instead of replacing it.
    if (state.value(QStringLiteral("window.maximized")).toBool())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void KVMainWindowController::restoreSelectedTab(const QVariantMap& state) {
    // With no tabs there is nothing to select, so this must run after the document has brought its
    // tabs back.
    const std::uint64_t count = numberOfTabs();
    if (count == 0)
        return;
    // The tab is found by what it shows; the index serves when two tabs show the same.
    const QString url = state.value(QStringLiteral("selectedTab.URLString")).toString();
    bool ok = false;
    const quint64 stored = state.value(QStringLiteral("selectedTab.index")).toULongLong(&ok);
    if (url.isEmpty())
        return;
    // The stored index is believed only if it is in range and its tab still shows the stored URL.
    // With the same URL in tabs 1 and 3 and a stored index of 3, tab 3 is selected, where the
    // search below would stop at 1.
    if (ok && stored < count && tabModelAtIndex(stored) && tabModelAtIndex(stored)->URLString() == url) {
        setSelectedTabIndex(stored);
        return;
    }
    // Reached when tabs were added, removed or reordered since. The first tab with the URL is
    // taken, and without a match the selection stays as it is.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (const WTTabModel* tab = tabModelAtIndex(i); tab && tab->URLString() == url) {
            setSelectedTabIndex(i);
            return;
        }
    }
}

// The platform keeps no per-window restoration archive, so the window's state is stored in
// the user settings under the project file's path.
QString KVMainWindowController::restorableStateKey() const {
    // An untitled project gets an empty key, which keeps invalidateRestorableState() from storing
    // anything. A project opened from a new path starts without stored state, and the windows of
    // one project share a key, so the last one to store wins.
    const platform::Document* doc = document();
    if (!doc || doc->filePath().isEmpty())
        return {};
    return QStringLiteral("KVMainWindowController-%1").arg(doc->filePath());
}

void KVMainWindowController::invalidateRestorableState() {
    // Nothing to keep until the navigator bar exists, and nothing while the window goes.
    const QString key = restorableStateKey();
    if (key.isEmpty() || m_tearingDown || !m_navigatorTabBarController)
        return;
    // The state is built afresh and replaces the stored one whole, so no entry of an earlier state
    // lingers.
    QVariantMap coder;
    encodeRestorableStateWithCoder(coder);
    platform::SettingsStore::instance().setValue(key, coder);
}

// ---- Hooks lent by the application ---------------------------------------------------------

void KVMainWindowController::runNewFileSheetWithDirPath(const QString& dirPath) {
    // Without this hook the request does nothing; editProject() below behaves the same way.
    if (hooks().runNewFileSheetWithDirPath)
        hooks().runNewFileSheetWithDirPath(*this, dirPath);
}

void KVMainWindowController::editProject(QObject*) {
    if (hooks().editProject)
        hooks().editProject(*this);
}

void KVMainWindowController::togglePaneVisible(KVWindowPane pane) {
    // The hook is asked first. When it returns true it has dealt with the toggle, and neither the
    // setting nor the notification below is touched.
    if (hooks().togglePaneVisible && hooks().togglePaneVisible(pane))
        return;
    KVUserDefaults& settings = KVUserDefaults::instance();
    QString notification;
    // Each case flips one stored setting and picks the matching notification. There is no default,
    // so a new kind of pane needs its own case or the post below goes out with an empty name.
    switch (pane) {
    case KVWindowPane::TabsList:
        settings.setTabsListViewVisible(!settings.tabsListViewVisible());
        notification = KVTabsListViewVisibleDidChangeNotification;
        break;
    case KVWindowPane::StatusBar:
        settings.setStatusBarVisible(!settings.statusBarVisible());
        notification = KVStatusBarVisibleDidChangeNotification;
        break;
    case KVWindowPane::Navigator:
        settings.setNavigatorViewVisible(!settings.navigatorViewVisible());
        notification = KVNavigatorViewVisibleDidChangeNotification;
        break;
    case KVWindowPane::Canvas:
        settings.setCanvasViewVisible(!settings.canvasViewVisible());
        notification = KVCanvasViewVisibleDidChangeNotification;
        break;
    case KVWindowPane::Console:
        settings.setConsoleViewVisible(!settings.consoleViewVisible());
        notification = KVConsoleViewVisibleDidChangeNotification;
        break;
    case KVWindowPane::DebugLocalVariables:
        settings.setDebugLocalVariablesVisible(!settings.debugLocalVariablesVisible());
        notification = KVDebugLocalVariablesVisibleDidChangeNotification;
        break;
    }
    // Posted after the setting has changed, so observers that read it see the new value. No sender
    // is named, since the settings belong to the application and not to this window.
    platform::NotificationCenter::instance().post(notification, nullptr);
}
