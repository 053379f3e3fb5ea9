// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXTextViewDelegate.h"
#include "editor/triggers/LXTrigger.h"
#include "model/document/KVDocumentWindowHost.h"
#include "model/encoding/LXSource.h"
#include "model/locations/KVFileLocation.h"
#include "model/locations/KVHistory.h"
#include "platform/Error.h"
#include "platform/MainQueue.h"
#include "platform/NotFound.h"
#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewController.h"
#include "toolkit/split/IDEUberView.h"
#include "toolkit/windows/WTMainWindowController.h"
#include "workspace/filesystem/KVFilesystemViewControllerDelegate.h"
#include "workspace/find/KVFindViewControllerDelegate.h"
#include "workspace/layout/KVMidContainerView.h"
#include "workspace/layout/KVTabbedContentView.h"
#include "workspace/layout/KVWindowContainerView.h"
#include "workspace/layout/KVWindowLayoutHost.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"
#include "workspace/toolbar/KVToolbarHost.h"
#include "workspace/toolbar/KVToolbarProgressItem.h"
#include "workspace/toolbar/KVToolbarStatusItem.h"
#include "workspace/window/KVBreakpointSync.h"
#include "workspace/window/KVCompletionAdapter.h"
#include "workspace/window/KVFindPaneAdapter.h"
#include "workspace/window/KVNavigatorAdapter.h"
#include "workspace/window/KVNavigatorHost.h"
#include "workspace/window/KVReplAdapter.h"
#include "workspace/window/KVRunHost.h"
#include "workspace/window/KVSourceFileStore.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KVBreakpointListViewController;
class KVCodeRunner;
class KVCompletionProvider;
class KVConsoleStrategy;
class KVConsoleViewController;
class KVDocument;
class KVFileHistoryButtons;
class KVFilesystemViewController;
class KVFindViewController;
class KVReplViewController;
class KVRunAction;
class KVRunCoordinator;
class KVStackTraceViewController;
class KVTabModel;
class LXTextView;
class LXViewController;
class QAction;
class ZRTabBarController;
class ZRTabBarControllerDelegate;

// The panes the View menu shows and hides, one setting each.
enum class KVWindowPane { TabsList, StatusBar, Navigator, Canvas, Console, DebugLocalVariables };

class KVMainWindowController;

// What the application layer lends the project window: the parts that live above the
// workspace (the project settings page, the new-project and new-file sheets, the shared
// document controller's pane toggles). The application registers them at start.
struct KVMainWindowControllerHooks {
    // The content of a project settings tab for the document.
    std::function<std::unique_ptr<ZRViewController>(KVDocument*)> newProjectSettingsViewController;
    // The New File sheet on the window, for a new file in `dirPath`.
    std::function<void(KVMainWindowController&, const QString& dirPath)> runNewFileSheetWithDirPath;
    // The New Project sheet on the window.
    std::function<void(KVMainWindowController&)> editProject;
    // Flips the pane's setting and posts its notification; false when it cannot (no document
    // controller), and the window does that itself.
    std::function<bool(KVWindowPane)> togglePaneVisible;
    // Finishes a window that has just loaded (the application's menus).
    std::function<void(KVMainWindowController&)> windowDidLoad;
};

// The controller of the project window: one per open project document. It builds the panes
// (navigators, editor area, console, find results, toolbar), owns every pane controller for
// the life of the window, lays the panes out for the kind of tab that is selected, and keeps
// its tabs; the panes' delegates are the parts below, which reach it only through the small
// interfaces it implements (KVRunHost, KVSourceTabsHost, KVNavigatorHost).
//
// The class is large; its implementation is split by area:
//   KVMainWindowController.cpp              construction, panes, loading, tear-down
//   KVMainWindowController+Tabs.cpp         tabs: their content, layout and navigation
//   KVMainWindowController+SourceFiles.cpp  the window's side of its source files
//
//   KVMainWindowController+Commands.cpp     commands, notifications, menu validation
//   KVMainWindowController+Completion.cpp   the text views' list requests, handed to the
//                                           completion provider
//   KVMainWindowController+Debug.cpp        the window's side of a run: what the run
//                                           coordinator (KVRunCoordinator) asks of it
//   KVMainWindowController+Breakpoints.cpp  breakpoint editing and synchronisation
//   KVMainWindowController+Windows.cpp      a project in a second window (Move Tab to New
//                                           Window), unsaved text between its windows
//
// Parts with a job of their own are classes the controller owns:
//   KVSourceFileStore                       unsaved text, loading, saving, the encoding sheet,
//                                           files changed by other programs (KVSourceTabsHost)
//   KVBreakpointSync                        the gutters', breakpoint list's and Breakpoints
//                                           button's answers (KVSourceTabsHost)
//   KVNavigatorAdapter                      the answers to the file navigator (KVNavigatorHost)
//   KVFindPaneAdapter                       the answers to the find pane (KVNavigatorHost)
//   KVReplAdapter                           the answers to the interpreter tabs (KVRunHost)
//   KVFileHistoryButtons                    the back and forward buttons (two functions)
//   KVTabTransfer                           unsaved text passed between the project's windows
//   KVCompletionProvider                    completion candidates and look-ups: the text
//                                           views' list source and delegate (through
//                                           KVCompletionHost, which KVCompletionAdapter
//                                           answers from KVSourceTabsHost)
//   KVRunCoordinator                        runs and the debugger: the run and debug commands,
//                                           the runner's, strategies', console's and stack
//                                           navigator's answers (through KVRunHost)
class KVMainWindowController : public WTMainWindowController,
                               public KVDocumentWindowHost,
                               public KVWindowLayoutHost,
                               public KVToolbarHost,
                               public KVRunHost,
                               public KVNavigatorHost {
    Q_OBJECT

public:
    // ---------------------------------------------------------------------------------------
    // Construction, panes, loading (KVMainWindowController.cpp)
    // ---------------------------------------------------------------------------------------

    static QString nibName() { return QStringLiteral("KVWindow"); }
    static KVMainWindowControllerHooks& hooks();

    KVMainWindowController();
    explicit KVMainWindowController(const QString& windowNibName);
    ~KVMainWindowController() override;

    // The type of tabs made without one, and the model class of every tab.
    QString defaultType() const override { return KVTabModelTypeSourceCodeFile; }
    WTTabModelFactory tabModelClass() const override;

    KVDocument* projectDocument() const override;

    void setUpTabsListView();
    void setUpOuterUberView();
    void setUpInnerUberView();
    void setUpToolbar();
    void setUpFilesystemView();
    void setUpStackTraceView();
    void setUpBreakpointListView();
    void setUpConsoleView();
    void setUpFindView();
    void setUpNavigatorTabBarController();
    void afterWindowDidLoad();

    void showConsoleView();
    void showFindView();
    void navigateToSourceDir();
    void syncFilesystemViewWithSelectedTab();
    // The window's title, and the edited mark of every tab whose file has unsaved text.
    void updateWindowTitle();
    // None when the collection holds no breakpoint at all; otherwise the property-list forms
    // of the enabled ones (possibly none).
    std::optional<QVariantList> allEnabledBreakpointsPlist() const override;

    // Hooks lent by the application (defined with the construction): the New File sheet for a
    // file in `dirPath`, the New Project sheet, and a pane's setting flipped through the
    // application's document controller.
    void runNewFileSheetWithDirPath(const QString& dirPath);
    void editProject(QObject* sender = nullptr);
    void togglePaneVisible(KVWindowPane pane);

    // The close question's part: the source files with unsaved text (relative to the source
    // folder), written on Save and forgotten on Don't Save.
    QStringList unsavedItemNames() const override;
    platform::Result<void> saveUnsavedItems() override;
    void discardUnsavedItems() override;
    // Puts where each source tab's caret and view stand into its place in the tab list; says
    // whether any moved since the list was read or last saved.
    bool recordTabPlaces();

    // Restorable state: the selected navigator, the window's frame and the selected tab.
    void encodeRestorableStateWithCoder(QVariantMap& coder) const;
    void restoreStateWithCoder(const QVariantMap& coder);
    void restoreWindowFrame(const QVariantMap& state);
    void restoreSelectedTab(const QVariantMap& state);
    void invalidateRestorableState();

    // KVDocumentWindowHost (tabModels, selection and absolutePathForTabModel come from the tab
    // layer and +Tabs.cpp)
    QList<WTTabModel*> tabModels() const override { return WTMainWindowController::tabModels(); }
    std::uint64_t selectedTabIndex() const override { return WTMainWindowController::selectedTabIndex(); }
    WTTabModel* selectedTabModel() const override { return WTMainWindowController::selectedTabModel(); }
    void setSelectedTabIndex(std::uint64_t index) override {
        WTMainWindowController::setSelectedTabIndex(index);
    }
    using WTMainWindowController::addTabModel;
    void addTabModel(std::unique_ptr<WTTabModel> tabModel) override;

    // KVWindowLayoutHost (isTypingInFindPanel is in +Commands.cpp)
    int tabCount() const override { return int(numberOfTabs()); }
    void reloadTabsListItems() override;

    // KVToolbarHost
    bool busy() const override;
    QString statusText() const override { return m_statusText; }
    void setStatusText(const QString& text) override;
    bool canStop() const override;
    QMetaObject::Connection observeBusy(QObject* context, std::function<void(bool)> observer) override;
    QMetaObject::Connection observeStatusText(QObject* context,
                                              std::function<void(const QString&)> observer) override;

    // Observable flags.
    bool canGoBack() const { return m_canGoBack; }
    void setCanGoBack(bool can);
    bool canGoForward() const { return m_canGoForward; }
    void setCanGoForward(bool can);
    // Interrupt: the selected REPL tab's interpreter, or the running script.
    bool canInterrupt() const;
    void setTypingInFindPanel(bool typing) { m_typingInFindPanel = typing; }
    // The panes shown when viewing mode began.
    bool tabsListViewVisible() const { return m_tabsListViewVisible; }
    bool statusBarVisible() const { return m_statusBarVisible; }
    bool navigatorViewVisible() const { return m_navigatorViewVisible; }
    bool consoleViewVisible() const { return m_consoleViewVisible; }
    bool canvasViewVisible() const { return m_canvasViewVisible; }

    // The panes and their controllers.
    KVWindowContainerView* windowContainerView() const { return m_windowContainerView; }
    KVMidContainerView* midContainerView() const { return m_midContainerView; }
    // The outer container's middle: the tab strip over the selected tab's content.
    KVTabbedContentView* tabbedContentView() const { return m_tabbedContentView; }
    KVToolbarButtonItem* breakpointsEnabledToolbarItem() const { return m_breakpointsEnabledToolbarItem; }
    QToolBar* toolbar() const { return m_toolbar; }
    IDEUberView* outerUberView() const { return m_outerUberView; }
    IDEUberView* innerUberView() const { return m_innerUberView; }
    ZRTabBarController* navigatorTabBarController() const { return m_navigatorTabBarController.get(); }
    KVFilesystemViewController* filesystemViewController() const { return m_filesystemViewController.get(); }
    KVStackTraceViewController* stackTraceViewController() const override {
        return m_stackTraceViewController.get();
    }
    KVBreakpointListViewController* breakpointListViewController() const {
        return m_breakpointListViewController.get();
    }
    ZRViewController* canvasViewController() const { return m_canvasViewController; }
    KVConsoleViewController* consoleViewController() const override { return m_consoleViewController.get(); }
    KVFindViewController* findViewController() const { return m_findViewController.get(); }
    QObject* fileWindowController() const { return m_fileWindowController; }
    void setFileWindowController(QObject* controller) { m_fileWindowController = controller; }
    KVFileEncodingDialogController* fileEncodingDialogController() const;
    QObject* projectWindowController() const { return m_projectWindowController; }
    void setProjectWindowController(QObject* controller) { m_projectWindowController = controller; }

    const QString& tempSourceDirPath() const { return m_tempSourceDirPath; }
    void setTempSourceDirPath(const QString& path) { m_tempSourceDirPath = path; }
    quint64 userSelectedStringEncoding() const;
    // The window's source files: unsaved text, loading, saving, the encoding sheet.
    KVSourceFileStore* sourceFiles() const { return m_sourceFiles.get(); }

Q_SIGNALS:
    void canGoBackChanged(bool can);
    void canGoForwardChanged(bool can);
    void canRunChanged(bool can);
    void canStopChanged(bool can);
    void busyChanged(bool busy);
    void statusTextChanged(const QString& text);

public:
    // A second window of the project: made for a tab moved out of another one, it shows the
    // same project (navigator, run actions) and never asks for a new project. The other
    // project window still open, or none.
    KVMainWindowController* otherWindowOfProject() const;
    // Every other window of the project still open.
    QList<KVMainWindowController*> otherWindowsOfProject() const;
    // This window wrote the file: the project's other windows learn that the change is no other
    // program's.
    void fileWasWritten(const QString& path);

    // The title bar names the project and this window's selected tab.
    QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
    // A source tab's title with the last folders of its file ("util.py — pkg1") while another
    // tab of the window shows a file of the same name from another folder; else its own.
    QString shownTitleForTabModel(const WTTabModel& tabModel) const;
    QString tabsViewControllerTitleForTabModel(WTTabsListViewController& controller,
                                               const WTTabModel& tabModel) override;
    // The title is marked while the selected tab's text differs from its file.
    bool isWindowContentEdited() const override;

protected:
    QWidget* makeWindow() override;
    void windowDidLoad() override;
    // A window that is not the project's last hands its unsaved text to the one that stays,
    // asking only about files both hold unsaved text of; the last asks about everything.
    bool windowShouldClose() override;
    void windowWillClose() override;
    WTMainWindowController* newWindowControllerForMovedTab() override;
    void rehomeRepresentedObjectOfMovedTabModel(WTTabModel& model, WTMainWindowController& source) override;
    void windowDidVirginLoad() override;
    void updateUIForEnteringViewingMode() override;
    void updateUIForExitingViewingMode() override;

public:
    // ---------------------------------------------------------------------------------------
    // Tabs and source files (KVMainWindowController+Tabs.cpp, +SourceFiles.cpp)
    // ---------------------------------------------------------------------------------------

    // The project's source folder, ending with "/"; empty while the document has no file.
    QString sourceDirPath() const override;
    LXViewController* selectedSourceViewController() const override;
    KVTabModel* selectedKVTabModel() const;
    KVHistory<KVFileLocation>* currentHistory() const;

    QString absolutePathForTabModel(const WTTabModel* tabModel) const override;

    std::unique_ptr<QObject>
    newRepresentedObjectWithContentsOfURLStringTypeError(const QString& URLString, const QString& type,
                                                         platform::Error* error) override;
    // Gives an editor the grammar "py" with the shared theme manager's styles.
    void updateThemeInViewController(LXViewController* viewController);

    void navigateToFileLocationInCurrentTab(const KVFileLocation& location);
    void navigateToFileLocationInCurrentTabAndSelectStoreInHistory(const KVFileLocation& location,
                                                                   bool select, bool store) override;
    void navigateToProjectSettings() override;
    void selectTabWithPath(const QString& path) override;
    void showFindIndicatorForLineNumber(quint64 lineNumber) override;
    void updateCurrentFileLocationInHistory() override;
    // Whether a history entry names the file at an absolute path (a find hit shows another).
    bool entryNamesFile(const KVFileLocation& entry, const QString& path) const;

    // The dirty set.
    bool isFileDirtyAtPath(const QString& path) const;
    void putDirtySourceForFilePath(const KVDirtySource& source, const QString& path);
    KVDirtySource dirtySourceForFilePath(const QString& path) const;
    const QMap<QString, KVDirtySource>& dirtySet() const;
    const QMap<QString, KVFileLocation>& lastFileLocByAbsPath() const override {
        return m_lastFileLocByAbsPath;
    }

    KVTabModel* lastModifiedTabModelForAbsolutePath(const QString& path) const override;
    std::optional<LXSource> loadSourceForFileAtPathError(const QString& path, platform::Error* error);
    void storeInMemorySourceForFileAtPath(const LXSource& source, const QString& path);
    void saveSelectedTabModel() override;
    void saveAllDirtyFiles();
    // The user's Save: the project file, then the selected tab's file. What could not be
    // written is said in one alert.
    void saveProjectAndSelectedFile();
    // Before a run or a search: the project file and every file with unsaved text, what could
    // not be written said in one alert; false when a source file could not be written.
    bool saveProjectAndUnsavedFiles() override;
    void projectFileWasNotSaved(const platform::Error& error) override;
    // The same, answering the errors of the writes that failed (their text stays unsaved).
    QList<platform::Error> writeAllDirtyFiles();
    void textDidChange();
    // The files of the open tabs are watched for changes by other programs.
    void watchFilesOfTabs();
    // Sets an editor's text without it counting as the user's change.
    void setEditorSource(LXViewController* editor, const QString& text, quint64 encoding,
                         bool clearUndo) override;
    // Empties an editor whose file could not be read and shows `notice` in it instead.
    void setEditorTextUnavailable(LXViewController* editor, const QString& notice) override;

    // The encoding sheet.
    void presentFileEncodingDialogForFileAtPath(const platform::Error& error, const QString& path);
    bool isFileOfTabModelMissing(const WTTabModel* tabModel) const override;
    void didSkipTabsOfMissingFiles(const QStringList& paths) override;

    // KVNavigatorHost (the rest is above)
    QWidget* sheetWindow() override { return window(); }
    bool addSourceTabOfFile(const QString& path, platform::Error* error) override;
    void closeTabModel(const WTTabModel* tab) override { removeTabModel(tab); }
    WTTabModel* replaceTabWithTabOfFile(const WTTabModel* tab, const QString& path) override;
    void reloadTabTitles() override;

    // A tab model for the file or address, with its content made; also what the navigator
    // remakes a moved file's tab with.
    std::unique_ptr<WTTabModel> newTabModelWithContentsOfURLString(const QString& URLString,
                                                                   const QString& type,
                                                                   platform::Error* error) override;

protected:
    std::unique_ptr<QObject> newRepresentedObjectWithContentsOfURLString(const QString& URLString,
                                                                         const QString& type,
                                                                         platform::Error* error) override;
    // A duplicated tab is a second view of what the original shows: a source tab's copy is
    // another editor on the same file, with its unsaved text, titled like the file.
    QString newTitleForRepresentedObjectAtIndex(std::uint64_t index) override;
    void completeCopyOfTabModel(WTTabModel& copy, const WTTabModel& original) override;
    void didAddTabModelAtIndex(std::uint64_t index) override;
    void willRemoveTabModelAtIndex(std::uint64_t index) override;
    void didRemoveTabModel() override;
    void didSwapTabModelsAtIndexAndIndex(std::uint64_t first, std::uint64_t second) override;
    void selectedTabIndexWillChange() override;
    void selectedTabIndexDidChange() override;

public:
    // ---------------------------------------------------------------------------------------
    // Commands, notifications, menu validation, navigator, find and REPL answers
    // (KVMainWindowController+Commands.cpp)
    // ---------------------------------------------------------------------------------------

    void goBack(QObject* sender = nullptr);
    void goForward(QObject* sender = nullptr);
    KVFileHistoryButtons* fileHistoryButtons() const { return m_fileHistoryButtons.get(); }
    void editProjectSettings(QObject* sender = nullptr);
    void newREPLTab(QObject* sender = nullptr);
    void newTab(QObject* sender = nullptr) override;
    void newFile(QObject* sender = nullptr);
    void activateConsole(QObject* sender = nullptr);
    void hideFindView(QObject* sender = nullptr) override;
    void findInFile(QObject* sender = nullptr);
    void findAndReplaceInFile(QObject* sender = nullptr);
    void findInProject(QObject* sender = nullptr);
    void findAndReplaceInProject(QObject* sender = nullptr);
    void myFindPanelAction(QObject* sender = nullptr);
    void performFindPanelAction(QObject* sender = nullptr);
    void showReference(QObject* sender = nullptr);
    // The documentation look-up of the word at the caret (or the selected one), as an
    // Alt+click on it asks; the command reaches it where the desktop keeps Alt+click.
    void lookUpInDocumentation(QObject* sender = nullptr);
    void showFilesystemNavigator(QObject* sender = nullptr);
    void showStackTraceNavigator(QObject* sender = nullptr);
    void showBreakpointListNavigator(QObject* sender = nullptr);
    // Puts both split containers back to their preferred sizes.
    void resetLayout(QObject* sender = nullptr);
    // Enables the item by its action (the object name, "run:"); may retitle it.
    bool validateMenuItem(QAction* item);
    bool isTypingInFindPanel() const override;

    void navigatorViewVisibleDidChange(const platform::Notification& notification);
    void canvasViewVisibleDidChange(const platform::Notification& notification);
    void consoleViewVisibleDidChange(const platform::Notification& notification);
    void statusBarVisibleDidChange(const platform::Notification& notification);
    void selectedThemeDidChange(const platform::Notification& notification);
    void webViewControllerTitleDidChange(const platform::Notification& notification);
    void replViewControllerTitleDidChange(const platform::Notification& notification);

    // The answers to the interpreter tabs, their delegate.
    KVReplAdapter& replAdapter() { return m_replAdapter; }
    // The answers to the file navigator and to the find pane, their delegates.
    KVNavigatorAdapter& navigatorAdapter() const { return *m_navigatorAdapter; }
    KVFindPaneAdapter& findPaneAdapter() const { return *m_findPaneAdapter; }
    // Gives the widget the keyboard focus through the window's rules.
    void makeFirstResponder(QWidget* responder) override;

protected:
    // The base's version-browser observers, then the window's own.
    void registerForNotifications() override;

public:
    // ---------------------------------------------------------------------------------------
    // Completion host and look-ups (KVMainWindowController+Completion.cpp)
    // ---------------------------------------------------------------------------------------

    // The window's text views ask their candidates and look-ups of the completion provider.
    KVCompletionProvider& completionProvider() const { return *m_completionProvider; }

    QString documentationHomeURLString() const;

public:
    // ---------------------------------------------------------------------------------------
    // Run and debug (KVMainWindowController+Debug.cpp)
    // ---------------------------------------------------------------------------------------

    // Interrupts the running script, or the selected REPL tab's interpreter.
    void interrupt(QObject* sender = nullptr);

    // Runs and the debugger; the run and debug commands go to it.
    KVRunCoordinator* runCoordinator() const { return m_runCoordinator.get(); }
    // The run action of the selected target's scheme; none when any of them is missing.
    std::shared_ptr<KVRunAction> selectedRunAction() const override;
    // The console's continue, next, step, up and interrupt buttons and its local-variables
    // toggle run those commands; called once the console exists.
    void connectConsoleControlBar();

    // KVRunHost (the rest is above)
    QString runIdentifier() const override { return identifier(); }
    void activateRunConsole() override { activateConsole(nullptr); }
    void clearSelectedShell() override;
    void showStopInEditor(const QString& file, quint64 lineNumber) override;
    void showFrameInEditor(const KVFileLocation& location) override;
    void breakpointsPlaced(const QList<KVBreakpointPlacement>& placements) override {
        m_breakpointSync.applyPlacements(placements);
    }

public:
    // ---------------------------------------------------------------------------------------
    // Breakpoint commands, forwarded to the breakpoint sync (KVMainWindowController+Breakpoints.cpp)
    // ---------------------------------------------------------------------------------------

    // The delegate of every source editor's gutter and of the breakpoint list.
    KVBreakpointSync& breakpointSync() { return m_breakpointSync; }
    void toggleBreakpointsEnabled(QObject* sender = nullptr);
    void breakpointsDidChange(const platform::Notification& notification);
    void didSetBreakpoints() override;

private:
    // ---- Construction, panes, loading (KVMainWindowController.cpp) ----
    void init();
    QString restorableStateKey() const;

    // ---- Tabs and source files (KVMainWindowController+Tabs.cpp) ----
    void layOutForSelectedTab();
    void observeTextViewOfSelectedTab();
    // Hides the text view's vertical scroller and shows it again on the next turn.
    void flashVerticalScroller(LXViewController* viewController);
    // Whether the path really lies inside the source folder (links resolved).
    bool isInsideSourceDir(const QString& path) const { return m_sourceFiles->isInsideSourceDir(path); }
    void bindTabModelToContent(WTTabModel* tabModel);
    void unbindTabModel(WTTabModel* tabModel);
    void saveProjectDocument();
    bool saveProjectAndFiles(bool everyUnsavedFile);
    void itemWasMovedInNavigator(const QString& from, const QString& to) override;
    // True, after telling the user, when `path` (absolute) names no file that can be found.
    bool refuseMissingFile(const QString& path) override;
    // Where opening a location leaves the selection: its range, or the caret after its line's
    // text, scrolled into view.
    void placeSelectionForLocation(LXTextView* textView, const KVFileLocation& location, bool select);

    // ---- Commands (KVMainWindowController+Commands.cpp) ----
    // The "tag" property a menu item or button carries; `fallback` without one.
    static int senderTag(const QObject* sender, int fallback);
    // The find-panel commands of a text view (source, console, REPL): find next (2) and previous
    // (3) the find pane's search text, wrapping around; use the selection for find (7).
    void textViewPerformFindPanelAction(LXTextView* textView, int tag);
    void moveInHistory(bool back, quint64 steps);
    // The find pane with that scope; a beep outside a source tab.
    void showFindViewWithScope(bool entireProject);
    void showNavigatorAtIndex(std::uint64_t index);

    // ---- Run and debug (KVMainWindowController+Debug.cpp) ----
    // Tells the observers of the run's flags what changed with the run's state.
    void runStateDidChange();
    // Before a stop or a frame of the run is shown: the tab that shows its file (an absolute
    // path) is selected when one does, one whose file the run removed from the disk too, as
    // is one when no source tab is selected; otherwise the selected tab goes to the file.
    void selectTabForRunLocation(const QString& file);
    std::unique_ptr<KVRunCoordinator> m_runCoordinator;
    bool m_lastCanRun = true;
    bool m_lastCanStop = false;
    bool m_lastBusy = false;

    // ---- Breakpoints (KVMainWindowController+Breakpoints.cpp) ----

    // ---- Fields (in the order of the window's description) ----
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_typingInFindPanel = false;
    bool m_tabsListViewVisible = false;
    bool m_statusBarVisible = false;
    bool m_navigatorViewVisible = false;
    bool m_consoleViewVisible = false;
    bool m_canvasViewVisible = false;
    // The provider's answers from the window; made before the provider, which holds it.
    KVCompletionAdapter m_completionAdapter{
        *this, [this](const QString& address, const QString& type, platform::Error* error) {
            return addTabWithContentsOfURLString(address, type, error);
        }};
    std::unique_ptr<KVCompletionProvider> m_completionProvider;
    QPointer<KVWindowContainerView> m_windowContainerView;
    QPointer<KVMidContainerView> m_midContainerView;
    QPointer<KVTabbedContentView> m_tabbedContentView;
    QPointer<KVToolbarButtonItem> m_breakpointsEnabledToolbarItem;
    QPointer<QToolBar> m_toolbar;
    QPointer<IDEUberView> m_outerUberView;
    QPointer<IDEUberView> m_innerUberView;
    std::unique_ptr<ZRTabBarController> m_navigatorTabBarController;
    std::unique_ptr<KVFilesystemViewController> m_filesystemViewController;
    std::unique_ptr<KVStackTraceViewController> m_stackTraceViewController;
    std::unique_ptr<KVBreakpointListViewController> m_breakpointListViewController;
    QPointer<ZRViewController> m_canvasViewController; // no canvas content exists; stays none
    std::unique_ptr<KVConsoleViewController> m_consoleViewController;
    std::unique_ptr<KVFindViewController> m_findViewController;
    QPointer<QObject> m_fileWindowController;
    QPointer<QObject> m_projectWindowController;
    QString m_statusText;
    QString m_tempSourceDirPath;
    QMap<QString, KVFileLocation> m_lastFileLocByAbsPath;

    // Bookkeeping of the window itself.
    platform::ObserverTokens m_notificationObservers;
    QMetaObject::Connection m_textChangeConnection;
    QHash<const WTTabModel*, QList<QMetaObject::Connection>> m_tabBindings;
    bool m_settingEditorText = false;
    // The tab hooks are saving the project document for its tab list.
    bool m_savingTabList = false;
    // The close question's Don't Save: the window then closes without writing the project.
    bool m_unsavedItemsDiscarded = false;
    QPointer<KVToolbarButtonItem> m_runToolbarItem;
    QPointer<KVToolbarButtonItem> m_stopToolbarItem;
    QPointer<KVToolbarProgressItem> m_progressToolbarItem;
    QPointer<KVToolbarStatusItem> m_statusToolbarItem;
    bool m_tearingDown = false;

    // The parts with a job of their own.
    std::unique_ptr<KVSourceFileStore> m_sourceFiles = std::make_unique<KVSourceFileStore>(*this);
    std::unique_ptr<KVFileHistoryButtons> m_fileHistoryButtons;
    std::unique_ptr<KVNavigatorAdapter> m_navigatorAdapter =
        std::make_unique<KVNavigatorAdapter>(*this, *m_sourceFiles);
    std::unique_ptr<KVFindPaneAdapter> m_findPaneAdapter =
        std::make_unique<KVFindPaneAdapter>(*this, *m_sourceFiles);
    KVBreakpointSync m_breakpointSync{*this};
    KVReplAdapter m_replAdapter{*this};
    // Keeps the selected navigator in the restorable state.
    std::unique_ptr<ZRTabBarControllerDelegate> m_navigatorBarObserver;
};
