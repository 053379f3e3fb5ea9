// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's commands, notifications, menu validation and its answers to the
// interpreter tabs.
#include "workspace/window/KVMainWindowController.h"

#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVReplViewController.h"
#include "debug/views/KVShellTextView.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/breakpoints/LXBreakpoint.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "model/project/KVEnvironmentVariable.h"
#include "model/project/KVRunAction.h"
#include "model/settings/KVUserDefaults.h"
#include "model/support/KVPaths.h"
#include "model/tabs/KVTabModel.h"
#include "platform/MainWindowState.h"
#include "platform/Presenter.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/layout/KVMainWindow.h"
#include "workspace/web/KVDocumentationURLs.h"
#include "workspace/web/KVWebTab.h"
#include "workspace/window/KVRunCoordinator.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Failures to open a tab are only logged here through logError(). The commands tell the user that
// nothing can be done by beeping, or in showReference() with an alert sheet.
Q_LOGGING_CATEGORY(commandsLog, "korvane.workspace.window")

void beep() {
    platform::Presenter::instance().beep();
}

void logError(const platform::Error& error) {
    // The description is passed as an argument to "%s", so a percent sign in it, as a path may
    // hold, is not read as a format.
    qCWarning(commandsLog, "%s", qUtf8Printable(error.description()));
}

// The find-panel tags the window forwards (menu items carry them as their "tag" property).
enum FindPanelTag {
    // senderTag() hands the raw number to the switches below, so these values must equal the tags
    // set on the menu items. A tag with no case of its own falls to the default branch there.
    ShowFindPanel = 1,
    FindNext = 2,
    FindPrevious = 3,
    SetFindString = 7,
    ReplaceInFile = 12
};

// The navigator tab bar's pages.
enum NavigatorIndex : std::uint64_t {
    // The values go unchanged to the tab bar's setSelectedIndex(), so they must follow the order
    // of its pages.
    FilesystemNavigator = 0,
    StackTraceNavigator = 1,
    BreakpointNavigator = 2
};

// Null for a null model, for a tab of another type and for an object of another class, so callers
// can pass selectedTabModel() without testing it first.
KVWebTab* webViewControllerOfTabModel(const WTTabModel* tabModel) {
    if (!tabModel || tabModel->type() != KVTabModelTypeWebLocation)
        return nullptr;
    return qobject_cast<KVWebTab*>(tabModel->representedObject());
}

KVReplViewController* replViewControllerOfTabModel(const WTTabModel* tabModel) {
    if (!tabModel || tabModel->type() != KVTabModelTypeREPL)
        return nullptr;
    return qobject_cast<KVReplViewController*>(tabModel->representedObject());
}

} // namespace

// ---- Helpers ---------------------------------------------------------------------------------

int KVMainWindowController::senderTag(const QObject* sender, int fallback) {
    // A sender without the property gives an invalid variant, for which toInt() reports failure,
    // and the fallback is used. A tag that is really 0 counts as a tag and is returned as 0.
    if (!sender)
        return fallback;
    bool ok = false;
    const int tag = sender->property("tag").toInt(&ok);
    return ok ? tag : fallback;
}

void KVMainWindowController::makeFirstResponder(QWidget* responder) {
    if (!responder)
        return;
    // Focus goes through the project window when it is loaded and of the expected class. In other
    // cases the widget takes plain Qt focus itself.
    if (auto* window = qobject_cast<KVMainWindow*>(isWindowLoaded() ? this->window() : nullptr))
        window->makeFirstResponder(responder);
    else
        responder->setFocus(Qt::OtherFocusReason);
}

// Serves the editor, the console and a REPL alike: the caller picks the text view, while the term
// comes from the window's one find pane. A null view is ignored without a beep; a command that
// cannot be carried out beeps.
void KVMainWindowController::textViewPerformFindPanelAction(LXTextView* textView, int tag) {
    if (!textView)
        return;
    switch (tag) {
    case SetFindString: {
        const platform::Range selection = textView->selectedRange();
        // With nothing selected the pane keeps the term it has, instead of getting an empty one.
        if (selection.length == 0 || !m_findViewController) {
            beep();
            return;
        }
        m_findViewController->setSearchText(
            textView->string().mid(qsizetype(selection.location), qsizetype(selection.length)));
        return;
    }
    case FindNext:
    case FindPrevious: {
        // Without a find pane the term stays empty, which ends in the same beep as an empty search
        // field.
        const QString term = m_findViewController ? m_findViewController->searchText() : QString();
        if (term.isEmpty()) {
            beep();
            return;
        }
        // The find pane's options: Match Case, Regular Expression and Wrap Around.
        const KVUserDefaults& options = KVUserDefaults::instance();
        const bool backward = tag == FindPrevious;
        QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        if (options.findInProjectMatchCase())
            flags |= QTextDocument::FindCaseSensitively;
        QRegularExpression expression;
        // Match Case reaches the search both ways: in the flags, which the plain search reads, and
        // in the options of the expression.
        if (options.findInProjectUseRegex()) {
            expression.setPattern(term);
            expression.setPatternOptions(options.findInProjectMatchCase()
                                             ? QRegularExpression::NoPatternOption
                                             : QRegularExpression::CaseInsensitiveOption);
            // A half-typed pattern such as "(" is refused here, before the document is searched
            // with it.
            if (!expression.isValid()) {
                beep();
                return;
            }
        }
        QTextDocument* document = textView->document();
        // The next match from `from` that is not empty: an expression that matches empty text
        // ("x*") is looked for again one character on, so the command moves through the text.
        const auto findFrom = [&](QTextCursor from) {
            for (;;) {
                // Given a cursor with a selection, Qt searches on from the selection's end, or
                // backward from its start. A hit still selected from the last command is therefore
                // passed over, and repeating the command moves on.
                QTextCursor found = options.findInProjectUseRegex() ? document->find(expression, from, flags)
                                                                    : document->find(term, from, flags);
                if (found.isNull() || found.hasSelection())
                    return found;
                const int at = found.position();
                // characterCount() includes the final paragraph separator, so the last valid
                // position is one less: "abc" counts 4 and ends at 3. Without this stop,
                // setPosition() would be given a position outside the text and the loop might
                // never end.
                if (backward ? at == 0 : at >= document->characterCount() - 1)
                    return QTextCursor();
                from = QTextCursor(document);
                // An empty match at 5 is retried from 6 going forward and from 4 going backward.
                from.setPosition(backward ? at - 1 : at + 1);
            }
        };
        QTextCursor found = findFrom(textView->textCursor());
        if (found.isNull() && options.findInProjectWrapAround()) {
            // Wrap around once.
            QTextCursor start(document);
            // A new cursor stands at position 0, the right start for a forward search; a backward
            // one has to begin at the end. The second pass covers the whole text, so a lone match
            // that is already selected is found again rather than reported as missing.
            if (backward)
                start.movePosition(QTextCursor::End);
            found = findFrom(start);
        }
        if (found.isNull()) {
            beep();
            return;
        }
        // Start and length, not start and end: a match from 10 to 14 becomes {10, 4}.
        const platform::Range range{std::uint64_t(found.selectionStart()),
                                    std::uint64_t(found.selectionEnd() - found.selectionStart())};
        textView->selectAndShowRange(range);
        textView->showFindIndicatorForRange(range);
        return;
    }
    default:
        beep();
        return;
    }
}

// Shared by goBack() and goForward(). When the history cannot move that way nothing happens, not
// even an update of the current entry.
void KVMainWindowController::moveInHistory(bool back, quint64 steps) {
    KVHistory<KVFileLocation>* history = currentHistory();
    if (!history || !(back ? history->canGoBack() : history->canGoForward()))
        return;
    // Must come before the move: once goBackBy() or goForwardBy() has run, the current entry is a
    // different one.
    updateCurrentFileLocationInHistory();
    const std::optional<KVFileLocation> location =
        back ? history->goBackBy(steps) : history->goForwardBy(steps);
    // Selects the place but does not store it: it is in the history already, and storing it would
    // record a step through the history as a new visit.
    if (location)
        navigateToFileLocationInCurrentTabAndSelectStoreInHistory(*location, true, false);
    // The history may have moved within one file, which does not refresh the flags.
    KVHistory<KVFileLocation>* current = currentHistory();
    setCanGoBack(current && current->canGoBack());
    setCanGoForward(current && current->canGoForward());
}

// ---- Commands --------------------------------------------------------------------------------

void KVMainWindowController::goBack(QObject* sender) {
    // A sender without a tag moves one step and a tag of 3 moves three. The lower bound also
    // matters for the cast: a tag of -1 would otherwise turn into a huge unsigned count.
    moveInHistory(true, quint64(std::max(1, senderTag(sender, 1))));
}

void KVMainWindowController::goForward(QObject* sender) {
    moveInHistory(false, quint64(std::max(1, senderTag(sender, 1))));
}

void KVMainWindowController::editProjectSettings(QObject*) {
    navigateToProjectSettings();
    syncFilesystemViewWithSelectedTab();
}

void KVMainWindowController::newREPLTab(QObject*) {
    platform::Error error;
    if (!addTabWithContentsOfURLString(QStringLiteral("REPL"), KVTabModelTypeREPL, &error))
        logError(error);
}

// Opens the selected editor's file once more with the same selection, or the project's main source
// file when the selected tab is no source tab.
void KVMainWindowController::newTab(QObject*) {
    QString path;
    platform::Range range{0, 0};
    if (LXViewController* editor = selectedSourceViewController()) {
        // Path and selection are read before the tab is added, because the calls after that ask
        // for the selected editor again and expect the new tab's.
        path = absolutePathForTabModel(selectedTabModel());
        range = editor->textView()->selectedRange();
    } else {
        path = mainSourceFilePath();
    }
    platform::Error error;
    if (!addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error)) {
        logError(error);
        return;
    }
    LXViewController* editor = selectedSourceViewController();
    if (!editor)
        return;
    LXTextView* textView = editor->textView();
    // The new tab's text may be shorter than the text the range was taken from. A range {90, 20}
    // ends at 110, so in a text of 100 characters it is dropped and the caret stays where the tab
    // put it.
    if (range.end() > std::uint64_t(textView->string().size()))
        return;
    textView->setSelectedRange(range);
    textView->ensureCursorVisible();
}

void KVMainWindowController::newFile(QObject*) {
    runNewFileSheetWithDirPath(sourceDirPath());
}

void KVMainWindowController::activateConsole(QObject*) {
    // togglePaneVisible() flips the pane, so it may be called only while the pane is hidden;
    // called regardless, it would close a console that is already open.
    if (!KVUserDefaults::instance().consoleViewVisible())
        togglePaneVisible(KVWindowPane::Console);
    showConsoleView();
    if (!m_consoleViewController)
        return;
    LXTextView* textView = m_consoleViewController->textView();
    if (!textView)
        return;
    makeFirstResponder(textView);
    // An empty range at the end of the text puts the caret after the last output, ready for
    // typing.
    textView->setSelectedRange({std::uint64_t(textView->string().size()), 0});
}

void KVMainWindowController::hideFindView(QObject*) {
    showConsoleView();
    // The pane goes away with the find pane when the debug area is hidden.
    if (m_innerUberView && !KVUserDefaults::instance().consoleViewVisible())
        m_innerUberView->closeBottomView(nullptr);
    // The keyboard goes back to the editor, so typing continues in the text and not in the pane
    // that was put away.
    if (LXViewController* editor = selectedSourceViewController())
        makeFirstResponder(editor->textView());
}

// Find and replace share this path, and only the scope differs. It needs a selected source editor;
// with a web or REPL tab in front it beeps and leaves the panes alone.
void KVMainWindowController::showFindViewWithScope(bool entireProject) {
    if (!selectedSourceViewController()) {
        beep();
        return;
    }
    showFindView();
    // The scope is set after showFindView(), and the pane is tested only then, so a pane that
    // first appears with that call gets its scope too.
    if (m_findViewController)
        m_findViewController->setSearchEntireProject(entireProject);
}

void KVMainWindowController::findInFile(QObject*) {
    showFindViewWithScope(false);
}

void KVMainWindowController::findAndReplaceInFile(QObject*) {
    showFindViewWithScope(false);
}

void KVMainWindowController::findInProject(QObject*) {
    showFindViewWithScope(true);
}

void KVMainWindowController::findAndReplaceInProject(QObject*) {
    showFindViewWithScope(true);
}

void KVMainWindowController::myFindPanelAction(QObject* sender) {
    // The fallback 0 matches no case, so a sender without a tag reaches performFindPanelAction(),
    // which reads the tag again with ShowFindPanel as its own fallback.
    const int tag = senderTag(sender, 0);
    switch (tag) {
    case FindNext:
    case FindPrevious:
    case SetFindString:
        if (LXViewController* editor = selectedSourceViewController()) {
            // The pane is put away first, which also focuses the editor. The search then still
            // reads its term from m_findViewController, so hiding the pane must not destroy that
            // controller or clear its text.
            hideFindView(sender);
            textViewPerformFindPanelAction(editor->textView(), tag);
        } else if (KVWebTab* web = webViewControllerOfTabModel(selectedTabModel())) {
            web->performFindPanelAction(tag);
        }
        return;
    case ReplaceInFile:
        findAndReplaceInFile(sender);
        return;
    default:
        performFindPanelAction(sender);
        return;
    }
}

// Routes by the selected tab. With a source tab the focus decides between the console's text and
// the find pane; a web tab handles the tag itself, and a REPL is searched in its own text view.
void KVMainWindowController::performFindPanelAction(QObject* sender) {
    const int tag = senderTag(sender, ShowFindPanel);
    const WTTabModel* selected = selectedTabModel();
    if (selectedSourceViewController()) {
        // The view is asked for only once it is loaded, so a find command does not cause it to be
        // made.
        QWidget* consoleView = m_consoleViewController && m_consoleViewController->isViewLoaded()
                                   ? m_consoleViewController->view()
                                   : nullptr;
        LXTextView* consoleText = consoleView ? m_consoleViewController->textView() : nullptr;
        QWidget* responder = QApplication::focusWidget();
        // isAncestorOf() does not count a widget as its own ancestor, hence the separate
        // comparison with the console view itself.
        const bool inConsole =
            responder && consoleView &&
            (responder == consoleText || responder == consoleView || consoleView->isAncestorOf(responder));
        if (inConsole)
            textViewPerformFindPanelAction(consoleText, tag);
        else
            findInFile(sender);
    } else if (KVWebTab* web = webViewControllerOfTabModel(selected)) {
        web->performFindPanelAction(tag);
    } else if (KVReplViewController* repl = replViewControllerOfTabModel(selected)) {
        // A REPL whose view is not loaded passes null, which makes the call do nothing.
        textViewPerformFindPanelAction(repl->isViewLoaded() ? repl->textView() : nullptr, tag);
    }
}

// Shows the documentation home in a web tab that already has it, or else in a new one. If the
// documentation is missing, the alert ends the command before a tab is touched.
void KVMainWindowController::showReference(QObject*) {
    const QString home = documentationHomeURLString();
    if (const std::optional<platform::Alert> missing = KVDocumentationURLs::missingDocumentationAlert(home)) {
        platform::Presenter::instance().beginAlertSheet(*missing, sheetWindow(), [](int) {});
        return;
    }
    const QList<WTTabModel*> models = tabModels();
    for (qsizetype i = 0; i < models.size(); ++i) {
        // Compared by ending, since a tab's URL string may carry something in front of the home
        // string. The first matching web tab wins.
        if (KVWebTab* web = webViewControllerOfTabModel(models.at(i));
            web && models.at(i)->URLString().endsWith(home)) {
            setSelectedTabIndex(std::uint64_t(i));
            web->openLocation();
            return;
        }
    }
    platform::Error error;
    if (!addTabWithContentsOfURLString(home, KVTabModelTypeWebLocation, &error))
        logError(error);
    if (KVWebTab* web = webViewControllerOfTabModel(selectedTabModel()))
        web->openLocation();
}

void KVMainWindowController::showNavigatorAtIndex(std::uint64_t index) {
    // As in activateConsole(), the toggle is used only while the pane is hidden, so choosing a
    // page never closes the navigator.
    if (!KVUserDefaults::instance().navigatorViewVisible())
        togglePaneVisible(KVWindowPane::Navigator);
    if (m_navigatorTabBarController)
        m_navigatorTabBarController->setSelectedIndex(index);
}

void KVMainWindowController::showFilesystemNavigator(QObject*) {
    // The page is brought up first, so that the move to the source folder happens in a visible
    // navigator.
    showNavigatorAtIndex(FilesystemNavigator);
    navigateToSourceDir();
}

void KVMainWindowController::showStackTraceNavigator(QObject*) {
    showNavigatorAtIndex(StackTraceNavigator);
}

void KVMainWindowController::showBreakpointListNavigator(QObject*) {
    showNavigatorAtIndex(BreakpointNavigator);
}

void KVMainWindowController::resetLayout(QObject*) {
    for (IDEUberView* container : {m_outerUberView.data(), m_innerUberView.data()}) {
        if (container)
            container->resetToPreferredSplitPositions();
    }
    if (m_windowContainerView)
        m_windowContainerView->setNeedsLayout();
    if (m_tabbedContentView)
        m_tabbedContentView->setNeedsLayout();
}

// ---- Menu validation -------------------------------------------------------------------------

bool KVMainWindowController::validateMenuItem(QAction* item) {
    if (!item)
        return false;
    // The object name holds the command's name with a colon at its end. These strings must match
    // the names given to the actions letter for letter, "contine:" included; a name that matches
    // nothing here leaves its item enabled.
    const QString action = item->objectName();
    if (action == QLatin1String("run:"))
        return m_runCoordinator->canRun();
    if (action == QLatin1String("stop:"))
        return canStop();
    // A step command goes to the debugger only while it waits at its prompt.
    if (action == QLatin1String("contine:") || action == QLatin1String("next:") ||
        action == QLatin1String("step:") || action == QLatin1String("up:"))
        return m_runCoordinator->canStep();
    if (action == QLatin1String("interrupt:"))
        return canInterrupt();
    if (action == QLatin1String("toggleBreakpointsEnabled:")) {
        // Validation also sets the title to what the command would do next. Without a document the
        // item reads "Activate Breakpoints" and stays enabled.
        const KVDocument* document = projectDocument();
        item->setText(document && document->breakpointsEnabled() ? tr("Deactivate Breakpoints")
                                                                 : tr("Activate Breakpoints"));
        return true;
    }
    // These flags are kept up to date elsewhere, for instance at the end of moveInHistory(), so
    // validation need not ask the history.
    if (action == QLatin1String("goBack:"))
        return m_canGoBack;
    if (action == QLatin1String("goForward:"))
        return m_canGoForward;
    if (action == QLatin1String("findInProject:") || action == QLatin1String("findAndReplaceInProject:") ||
        action == QLatin1String("lookUpInDocumentation:"))
        return selectedSourceViewController() != nullptr;
    return true;
}

bool KVMainWindowController::isTypingInFindPanel() const {
    const KVWebTab* web = webViewControllerOfTabModel(selectedTabModel());
    return web && web->isTypingInFindPanel();
}

// ---- Notifications ---------------------------------------------------------------------------

void KVMainWindowController::registerForNotifications() {
    WTMainWindowController::registerForNotifications();
    auto& center = platform::NotificationCenter::instance();
    const auto observe = [&](const QString& name, QObject* object,
                             void (KVMainWindowController::*handler)(const platform::Notification&)) {
        // The observer's token goes into m_notificationObservers, which holds the registrations
        // together. The handler is captured by value because the parameter is gone by the time a
        // notification arrives.
        m_notificationObservers.add(
            center.addObserver(name, object, this, [this, handler](const platform::Notification& note) {
                (this->*handler)(note);
            }));
    };
    observe(KVNavigatorViewVisibleDidChangeNotification, nullptr,
            &KVMainWindowController::navigatorViewVisibleDidChange);
    observe(KVCanvasViewVisibleDidChangeNotification, nullptr,
            &KVMainWindowController::canvasViewVisibleDidChange);
    observe(KVConsoleViewVisibleDidChangeNotification, nullptr,
            &KVMainWindowController::consoleViewVisibleDidChange);
    observe(KVStatusBarVisibleDidChangeNotification, nullptr,
            &KVMainWindowController::statusBarVisibleDidChange);
    observe(KVSelectedThemeDidChangeNotification, nullptr, &KVMainWindowController::selectedThemeDidChange);
    // Registered for this window's own document, unlike the settings above, which name no object.
    // Without a document at this point, breakpoint changes are not observed.
    if (KVDocument* document = projectDocument())
        observe(KVBreakpointsDidChangeNotification, document, &KVMainWindowController::breakpointsDidChange);
    // Coming to the front, the window looks for files other programs changed meanwhile.
    if (QWidget* projectWindow = window()) {
        platform::observeMainState(m_notificationObservers, projectWindow, this,
                                   [this](const platform::Notification&) {
                                       // The handler goes on only if this window is the main one
                                       // at that moment, so a change that takes it out of the
                                       // front does not start a check of the disk.
                                       if (!platform::isMainWindow(window()))
                                           return;
                                       m_sourceFiles->checkFilesOnDisk();
                                       if (KVDocument* document = projectDocument())
                                           document->checkProjectFileOnDisk();
                                   });
    }
}

// The pane follows its setting: a plain flip would open a pane the layout had closed (a REPL
// or web tab closes the navigator) when the setting is turned off.
void KVMainWindowController::navigatorViewVisibleDidChange(const platform::Notification&) {
    if (!m_outerUberView)
        return;
    if (KVUserDefaults::instance().navigatorViewVisible())
        m_outerUberView->openLeftTopView();
    else
        m_outerUberView->closeLeftTopView();
}

void KVMainWindowController::canvasViewVisibleDidChange(const platform::Notification&) {
    if (!m_outerUberView)
        return;
    if (KVUserDefaults::instance().canvasViewVisible())
        m_outerUberView->openRightTopView();
    else
        m_outerUberView->closeRightTopView();
}

void KVMainWindowController::consoleViewVisibleDidChange(const platform::Notification&) {
    if (!m_innerUberView || !m_consoleViewController)
        return;
    QWidget* console = m_consoleViewController->view();
    // A console view with a parent is already in the layout and merely follows the setting. One
    // without a parent is first put in as the bottom view and then opened, whichever way the
    // setting changed.
    if (console && console->parentWidget()) {
        if (KVUserDefaults::instance().consoleViewVisible())
            m_innerUberView->openBottomView();
        else
            m_innerUberView->closeBottomView();
        return;
    }
    m_innerUberView->setBottomView(console);
    m_innerUberView->openBottomView();
}

void KVMainWindowController::statusBarVisibleDidChange(const platform::Notification&) {
    if (m_midContainerView)
        m_midContainerView->setNeedsLayout();
}

void KVMainWindowController::selectedThemeDidChange(const platform::Notification&) {
    for (const WTTabModel* model : tabModels()) {
        // Tabs that hold no source editor give null here and are skipped.
        if (LXViewController* editor = sourceViewControllerOfTabModel(model))
            updateThemeInViewController(editor);
    }
}

void KVMainWindowController::webViewControllerTitleDidChange(const platform::Notification&) {
    // A tab's title appears both in the tab list and in the window's title, so both are refreshed.
    if (tabsListViewController())
        tabsListViewController()->updateAllTabModels();
    updateWindowTitle();
}

void KVMainWindowController::replViewControllerTitleDidChange(const platform::Notification&) {
    if (tabsListViewController())
        tabsListViewController()->updateAllTabModels();
    updateWindowTitle();
}
