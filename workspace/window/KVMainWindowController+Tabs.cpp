// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's tabs: what each kind of tab shows, how the panes are laid out for it,
// and opening a file location in the current tab.
#include "workspace/window/KVMainWindowController.h"

#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVReplViewController.h"
#include "debug/views/KVShellTextView.h"
#include "editor/completion/LXCompletionTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/settings/KVUserDefaults.h"
#include "model/tabs/KVTabModel.h"
#include "platform/MainQueue.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "workspace/completion/KVCompletionProvider.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/layout/KVMainWindow.h"
#include "workspace/web/KVURLStrings.h"
#include "workspace/web/KVWebTab.h"
#include "workspace/web/KVWebViewModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

namespace {

Q_LOGGING_CATEGORY(windowTabsLog, "korvane.workspace.window")

} // namespace

// ---- Paths ---------------------------------------------------------------------------------

QString KVMainWindowController::sourceDirPath() const {
    QString dir;
    if (!m_tempSourceDirPath.isEmpty()) {
        dir = m_tempSourceDirPath;
    } else {
        const KVDocument* doc = projectDocument();
        if (!doc || doc->filePath().isEmpty())
            return {};
        // A name that is not one folder beside the project file ("", ".", "..", a path) never
        // makes another folder the source folder, where saves would write.
        QString name = doc->sourceDirName();
        if (!KVDocument::isAcceptableSourceDirName(name))
            name = KVUserDefaults::instance().defaultSourceDirName();
        if (!KVDocument::isAcceptableSourceDirName(name))
            name = QStringLiteral("source");
        dir = QFileInfo(doc->filePath()).absolutePath() + QLatin1Char('/') + name;
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString KVMainWindowController::absolutePathForTabModel(const WTTabModel* tabModel) const {
    if (!tabModel)
        return {};
    const QString& URLString = tabModel->URLString();
    if (KVSourceFileStore::isAbsoluteOrAddress(URLString))
        return URLString;
    return absoluteSourceFilePath(URLString);
}

// ---- Tab lookups ---------------------------------------------------------------------------

LXViewController* KVMainWindowController::selectedSourceViewController() const {
    return sourceViewControllerOfTabModel(selectedTabModel());
}

KVTabModel* KVMainWindowController::selectedKVTabModel() const {
    return qobject_cast<KVTabModel*>(selectedTabModel());
}

KVHistory<KVFileLocation>* KVMainWindowController::currentHistory() const {
    const KVTabModel* tab = selectedKVTabModel();
    if (!tab || tab->type() != KVTabModelTypeSourceCodeFile)
        return nullptr;
    return tab->history();
}

KVTabModel* KVMainWindowController::lastModifiedTabModelForAbsolutePath(const QString& path) const {
    const QString stored =
        isInsideSourceDir(path) ? relativeSourceFilePathForAbsoluteSourceFilePath(path) : path;
    QList<KVTabModel*> showing;
    for (WTTabModel* tab : WTMainWindowController::tabModels()) {
        if (tab->URLString() == stored) {
            if (auto* model = qobject_cast<KVTabModel*>(tab))
                showing.append(model);
        }
    }
    return KVTabModel::lastModified(showing);
}

void KVMainWindowController::navigateToProjectSettings() {
    const QList<WTTabModel*> tabs = WTMainWindowController::tabModels();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i)->type() == KVTabModelTypeProjectSettings) {
            setSelectedTabIndex(std::uint64_t(i));
            return;
        }
    }
    platform::Error error;
    if (!addTabWithContentsOfURLString(KVProjectSettingsURLString, KVTabModelTypeProjectSettings, &error))
        qCWarning(windowTabsLog, "%s", qPrintable(error.description()));
}

void KVMainWindowController::selectTabWithPath(const QString& path) {
    const QList<WTTabModel*> tabs = WTMainWindowController::tabModels();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i)->type() == KVTabModelTypeSourceCodeFile &&
            absolutePathForTabModel(tabs.at(i)) == path) {
            setSelectedTabIndex(std::uint64_t(i));
            return;
        }
    }
    platform::Error error;
    if (!addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error))
        qCWarning(windowTabsLog, "%s", qPrintable(error.description()));
}

bool KVMainWindowController::addSourceTabOfFile(const QString& path, platform::Error* error) {
    return addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, error);
}

WTTabModel* KVMainWindowController::replaceTabWithTabOfFile(const WTTabModel* tab, const QString& path) {
    const std::uint64_t index = indexOfTabModel(tab);
    platform::Error error;
    std::unique_ptr<WTTabModel> replacement =
        newTabModelWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error);
    if (!error.domain.isEmpty() || error.code != 0)
        qCWarning(windowTabsLog, "%s", qPrintable(error.description()));
    if (!replacement)
        return nullptr;
    removeTabModel(tab);
    std::shared_ptr<WTTabModel> added(std::move(replacement));
    addTabModelAtIndex(added, index);
    return added.get();
}

void KVMainWindowController::reloadTabTitles() {
    if (tabsListViewController())
        tabsListViewController()->updateAllTabModels();
}

// ---- Tab content ---------------------------------------------------------------------------

std::unique_ptr<WTTabModel>
KVMainWindowController::newTabModelWithContentsOfURLString(const QString& URLString, const QString& type,
                                                           platform::Error* error) {
    auto model = std::make_unique<KVTabModel>();
    const QString dir = sourceDirPath();
    QString stored = URLString;
    if (!dir.isEmpty() && URLString.startsWith(dir))
        stored = URLString.mid(dir.size());
    model->initWithURLStringType(stored, type);
    model->setDocument(tabbedDocument());
    model->setRepresentedObject(
        newRepresentedObjectWithContentsOfURLString(URLString, type, error).release());
    return model;
}

std::unique_ptr<QObject> KVMainWindowController::newRepresentedObjectWithContentsOfURLStringTypeError(
    const QString& URLString, const QString& type, platform::Error* error) {
    return newRepresentedObjectWithContentsOfURLString(URLString, type, error);
}

std::unique_ptr<QObject> KVMainWindowController::newRepresentedObjectWithContentsOfURLString(
    const QString& URLString, const QString& type, platform::Error* error) {
    if (type == KVTabModelTypeSourceCodeFile) {
        std::unique_ptr<LXViewController> editor = LXViewController::initWithDefaultNib();
        editor->setEnableDefinitionLinking(true);
        editor->gutterView()->setMinimumNumberOfColumns(3);
        m_completionProvider->attachTextView(editor->textView());
        updateThemeInViewController(editor.get());
        const QString path =
            KVSourceFileStore::isAbsoluteOrAddress(URLString) ? URLString : absoluteSourceFilePath(URLString);
        platform::Error loadError;
        if (const std::optional<LXSource> source = loadSourceForFileAtPathError(path, &loadError)) {
            setEditorSource(editor.get(), source->text(), source->encoding(), true);
            if (!isFileDirtyAtPath(path))
                editor->markTextAsSaved();
        } else if (!loadError.failureReason.isEmpty() || !loadError.domain.isEmpty()) {
            m_sourceFiles->showLoadFailureInEditor(editor.get(), loadError, path);
            platform::setError(error, loadError);
        }
        connect(editor.get(), &LXViewController::textUnavailableActivated, this,
                [this, shown = editor.get()] { m_sourceFiles->retryLoadingIntoEditor(shown); });
        editor->gutterView()->setDelegate(&m_breakpointSync);
        // The text's undo steps join the project's, so one Undo puts back text and breakpoints.
        if (KVDocument* document = projectDocument())
            editor->textView()->setUndoManager(document->undoManager());
        return editor;
    }
    if (type == KVTabModelTypeProjectSettings) {
        if (!hooks().newProjectSettingsViewController)
            return nullptr;
        return hooks().newProjectSettingsViewController(projectDocument());
    }
    if (type == KVTabModelTypeREPL) {
        auto repl = std::make_unique<KVReplViewController>();
        repl->setDelegate(&m_replAdapter);
        repl->setCompletionPartners(m_completionProvider.get(), m_completionProvider.get());
        m_notificationObservers.add(platform::NotificationCenter::instance().addObserver(
            KVReplViewControllerTitleDidChangeNotification, repl.get(), this,
            [this](const platform::Notification& notification) {
                replViewControllerTitleDidChange(notification);
            }));
        return repl;
    }
    if (type == KVTabModelTypeWebLocation) {
        platform::Result<std::unique_ptr<KVWebTab>> made = KVWebViewModule::newWebTab();
        if (!made) {
            platform::setError(error, made.error());
            return nullptr;
        }
        std::unique_ptr<KVWebTab> web = std::move(made).value();
        web->setInitialURLString(URLString.isEmpty() ? documentationHomeURLString() : URLString);
        m_notificationObservers.add(platform::NotificationCenter::instance().addObserver(
            KVWebViewControllerTitleDidChangeNotification, web.get(), this,
            [this](const platform::Notification& notification) {
                webViewControllerTitleDidChange(notification);
            }));
        return web;
    }
    return nullptr;
}

void KVMainWindowController::updateThemeInViewController(LXViewController* viewController) {
    if (viewController)
        viewController->setGrammarNameAttributeProvider(QStringLiteral("py"), &KVThemeManager::instance());
}

void KVMainWindowController::setEditorSource(LXViewController* editor, const QString& text, quint64 encoding,
                                             bool clearUndo) {
    if (!editor)
        return;
    const bool was = m_settingEditorText;
    m_settingEditorText = true;
    editor->setSourceString(text, encoding, clearUndo);
    m_settingEditorText = was;
    // Text of a file without unsaved changes is the text on disk: undoing back to it later
    // makes the file unedited again.
    for (WTTabModel* tab : tabModels()) {
        if (sourceViewControllerOfTabModel(tab) == editor) {
            if (!isFileDirtyAtPath(absolutePathForTabModel(tab)))
                editor->markTextAsSaved();
            break;
        }
    }
}

void KVMainWindowController::setEditorTextUnavailable(LXViewController* editor, const QString& notice) {
    if (!editor)
        return;
    const bool was = m_settingEditorText;
    m_settingEditorText = true;
    editor->setTextUnavailable(notice);
    m_settingEditorText = was;
}

// ---- Hooks of the tab layer ----------------------------------------------------------------

QString KVMainWindowController::newTitleForRepresentedObjectAtIndex(std::uint64_t index) {
    // The copy of the last tab goes at `index`, just after it.
    const WTTabModel* original = index > 0 ? tabModelAtIndex(index - 1) : nullptr;
    return original ? original->title() : QString();
}

void KVMainWindowController::completeCopyOfTabModel(WTTabModel& copy, const WTTabModel& original) {
    if (!copy.representedObject()) {
        // Its own content for the same file or address: an editor's text comes from the
        // file's unsaved text or its most recently changed tab, as for any second tab.
        platform::Error error;
        copy.setRepresentedObject(newRepresentedObjectWithContentsOfURLString(
                                      absolutePathForTabModel(&original), original.type(), &error)
                                      .release());
    }
    if (original.type() == KVTabModelTypeSourceCodeFile || original.type() == KVTabModelTypeProjectSettings)
        copy.setTitle(original.title());
}

void KVMainWindowController::bindTabModelToContent(WTTabModel* tabModel) {
    unbindTabModel(tabModel);
    QList<QMetaObject::Connection> connections;
    if (tabModel->type() == KVTabModelTypeWebLocation) {
        if (auto* web = qobject_cast<KVWebTab*>(tabModel->representedObject())) {
            const auto follow = [tabModel, web] {
                if (!web->URLString().isEmpty() && tabModel->URLString() != web->URLString()) {
                    if (auto* model = qobject_cast<KVTabModel*>(tabModel))
                        model->setURLStringStoreInHistory(web->URLString(), false);
                    else
                        tabModel->setURLString(web->URLString());
                }
                if (!web->title().isEmpty())
                    tabModel->setTitle(web->title());
            };
            connections.append(connect(web, &ZRViewController::titleChanged, tabModel, follow));
            follow();
        }
    } else if (tabModel->type() == KVTabModelTypeREPL) {
        if (auto* repl = qobject_cast<KVReplViewController*>(tabModel->representedObject())) {
            const auto follow = [tabModel, repl] {
                if (!repl->title().isEmpty())
                    tabModel->setTitle(repl->title());
            };
            connections.append(connect(repl, &ZRViewController::titleChanged, tabModel, follow));
            follow();
        }
    }
    if (!connections.isEmpty())
        m_tabBindings.insert(tabModel, connections);
}

void KVMainWindowController::unbindTabModel(WTTabModel* tabModel) {
    for (const QMetaObject::Connection& connection : m_tabBindings.take(tabModel))
        disconnect(connection);
}

void KVMainWindowController::saveProjectDocument() {
    KVDocument* doc = projectDocument();
    // Nor is it written while another program's change of the file waits for the user.
    if (!doc || doc->filePath().isEmpty() || doc->isRestoringTabs() || doc->isProjectFileChangeUnresolved())
        return;
    // Keeping the tab list is bookkeeping, not the user's Save: the selected file's unsaved
    // text is not written with it, so the close question still has the last word.
    const bool was = m_savingTabList;
    m_savingTabList = true;
    doc->saveDocument([](const platform::Result<void>& saved) {
        if (!saved)
            qCWarning(windowTabsLog, "%s", qPrintable(saved.error().description()));
    });
    m_savingTabList = was;
}

void KVMainWindowController::didAddTabModelAtIndex(std::uint64_t index) {
    if (m_tabbedContentView)
        m_tabbedContentView->setNeedsLayout();
    WTTabModel* tab = tabModelAtIndex(index);
    if (tab) {
        bindTabModelToContent(tab);
        if (tab->type() == KVTabModelTypeSourceCodeFile) {
            const auto* model = qobject_cast<KVTabModel*>(tab);
            const KVFileLocation* current = model && model->history() ? model->history()->current() : nullptr;
            if (current && current->hasVisibleRange())
                navigateToFileLocationInCurrentTab(KVFileLocation(*current));
        }
    }
    saveProjectDocument();
    invalidateRestorableState();
}

void KVMainWindowController::willRemoveTabModelAtIndex(std::uint64_t index) {
    WTTabModel* tab = tabModelAtIndex(index);
    if (!tab)
        return;
    unbindTabModel(tab);
    LXViewController* editor = sourceViewControllerOfTabModel(tab);
    if (!editor)
        return;
    const QString path = absolutePathForTabModel(tab);
    // A tab that could not read its file has no text of it to keep.
    if (isFileDirtyAtPath(path) && lastModifiedTabModelForAbsolutePath(path) == tab &&
        !editor->isTextUnavailable())
        putDirtySourceForFilePath(LXSource(editor->sourceString(), editor->sourceStringEncoding()), path);
    KVCompletionProvider::detachTextView(editor->textView());
    if (tab == selectedTabModel())
        disconnect(m_textChangeConnection);
}

void KVMainWindowController::didRemoveTabModel() {
    watchFilesOfTabs();
    if (m_tabbedContentView)
        m_tabbedContentView->setNeedsLayout();
    saveProjectDocument();
    invalidateRestorableState();
}

void KVMainWindowController::didSwapTabModelsAtIndexAndIndex(std::uint64_t, std::uint64_t) {
    saveProjectDocument();
    invalidateRestorableState();
}

void KVMainWindowController::selectedTabIndexWillChange() {
    if (LXViewController* editor = selectedSourceViewController())
        editor->textView()->closeList();
    disconnect(m_textChangeConnection);
}

void KVMainWindowController::selectedTabIndexDidChange() {
    layOutForSelectedTab();
    invalidateRestorableState();
}

void KVMainWindowController::observeTextViewOfSelectedTab() {
    disconnect(m_textChangeConnection);
    LXViewController* editor = selectedSourceViewController();
    if (!editor)
        return;
    // The pieces of a large text coming in are no change of the file.
    const QPointer<LXViewController> observed(editor);
    m_textChangeConnection =
        connect(editor->textView()->document(), &QTextDocument::contentsChange, this,
                [this, observed](int, int removed, int added) {
                    if (!m_settingEditorText && !(observed && observed->isSettingText()) &&
                        (removed != 0 || added != 0))
                        textDidChange();
                });
}

void KVMainWindowController::flashVerticalScroller(LXViewController* viewController) {
    if (!viewController)
        return;
    LXTextView* textView = viewController->textView();
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QPointer<LXTextView> guarded(textView);
    platform::runOnMainQueueAfter(0, this, [guarded] {
        if (guarded)
            guarded->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    });
}

void KVMainWindowController::layOutForSelectedTab() {
    WTTabModel* tab = selectedTabModel();
    if (!tab || !m_outerUberView || !m_innerUberView)
        return;
    const KVUserDefaults& settings = KVUserDefaults::instance();
    const QString& type = tab->type();
    QWidget* innerMid = nullptr;
    QWidget* outerMid = nullptr;
    bool navigatorOpen = false;
    bool canvasOpen = false;
    bool consoleInBottom = false;

    if (type == KVTabModelTypeProjectSettings) {
        if (auto* settingsPage = qobject_cast<ZRViewController*>(tab->representedObject())) {
            innerMid = settingsPage->view();
            innerMid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        outerMid = m_midContainerView;
        navigatorOpen = settings.navigatorViewVisible();
        syncFilesystemViewWithSelectedTab();
    } else if (type == KVTabModelTypeSourceCodeFile) {
        LXViewController* editor = sourceViewControllerOfTabModel(tab);
        if (editor) {
            LXTextView* textView = editor->textView();
            textView->closeList();
            textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            const QPointer<LXTextView> guarded(textView);
            platform::runOnMainQueueAfter(0, this, [this, guarded] {
                if (!guarded)
                    return;
                guarded->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                if (canStop())
                    return;
                QWidget* focus = window() ? window()->focusWidget() : nullptr;
                const QTreeView* outline =
                    m_filesystemViewController ? m_filesystemViewController->outlineView() : nullptr;
                if (outline && focus && (focus == outline || outline->isAncestorOf(focus)))
                    return;
                if (auto* mainWindow = qobject_cast<KVMainWindow*>(window()))
                    mainWindow->makeFirstResponder(guarded);
                else
                    guarded->setFocus();
            });
            const QString path = absolutePathForTabModel(tab);
            if (isFileDirtyAtPath(path)) {
                if (const std::optional<LXSource> source = loadSourceForFileAtPathError(path, nullptr))
                    setEditorSource(editor, source->text(), source->encoding(), true);
            }
            observeTextViewOfSelectedTab();
            innerMid = editor->view();
        }
        outerMid = m_midContainerView;
        navigatorOpen = settings.navigatorViewVisible();
        canvasOpen = settings.canvasViewVisible();
        consoleInBottom = settings.consoleViewVisible();
    } else if (type == KVTabModelTypeREPL) {
        // The navigator stands beside an interpreter or a web page as beside a file, as View
        // says; the debug area belongs to the editor's column, which they replace.
        navigatorOpen = settings.navigatorViewVisible();
        if (auto* repl = qobject_cast<KVReplViewController*>(tab->representedObject())) {
            outerMid = repl->view();
            if (LXTextView* textView = repl->textView()) {
                textView->closeList();
                if (auto* mainWindow = qobject_cast<KVMainWindow*>(window()))
                    mainWindow->makeFirstResponder(textView);
                else
                    textView->setFocus();
            }
        }
    } else if (type == KVTabModelTypeWebLocation) {
        navigatorOpen = settings.navigatorViewVisible();
        if (auto* web = qobject_cast<KVWebTab*>(tab->representedObject()))
            outerMid = web->view();
    }

    updateWindowTitle();
    const KVHistory<KVFileLocation>* history = currentHistory();
    setCanGoBack(history && history->canGoBack());
    setCanGoForward(history && history->canGoForward());

    if (navigatorOpen) {
        m_outerUberView->openLeftTopView(nullptr);
        navigateToSourceDir();
        syncFilesystemViewWithSelectedTab();
    } else {
        m_outerUberView->closeLeftTopView(nullptr);
    }
    if (canvasOpen)
        m_outerUberView->openRightTopView(nullptr);
    else
        m_outerUberView->closeRightTopView(nullptr);
    // The find pane stays while the user goes through its results: opening a hit in another
    // file selects that file, and must not take the results away.
    const bool findShown = m_findViewController && m_findViewController->isViewLoaded() &&
                           m_innerUberView->bottomView() == m_findViewController->view() &&
                           m_innerUberView->isBottomViewOpen();
    if (type == KVTabModelTypeSourceCodeFile && findShown) {
        // as it is
    } else if (consoleInBottom && m_consoleViewController) {
        m_innerUberView->setBottomView(m_consoleViewController->view());
        m_innerUberView->openBottomView(nullptr);
    } else {
        m_innerUberView->setBottomView(nullptr);
        m_innerUberView->closeBottomView(nullptr);
    }
    if (innerMid)
        m_innerUberView->setMidView(innerMid);
    if (outerMid && m_tabbedContentView)
        m_tabbedContentView->setContentView(outerMid);
    watchFilesOfTabs();
    m_outerUberView->update();
    if (m_tabbedContentView)
        m_tabbedContentView->setNeedsLayout();
}

// ---- Opening a location in the current tab -------------------------------------------------

void KVMainWindowController::navigateToFileLocationInCurrentTab(const KVFileLocation& location) {
    navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, true, true);
}

void KVMainWindowController::navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
    const KVFileLocation& location, bool select, bool store) {
    const QString dir = sourceDirPath();
    QString target = location.URLString();
    if (!target.startsWith(QLatin1Char('/')) && !(!dir.isEmpty() && target.startsWith(dir)))
        target = dir + target;
    const QString stored = !dir.isEmpty() && target.startsWith(dir) ? target.mid(dir.size()) : target;

    // A file that can't be found (gone, a link that leads nowhere or round in a loop) has no
    // text to show: the alert says so, and the window stays as it was. The selected tab's own
    // file gone from the disk is still shown there, with the text the tab keeps (its going
    // was said when it went).
    const bool inSelectedTab = selectedSourceViewController() && selectedKVTabModel() &&
                               absolutePathForTabModel(selectedKVTabModel()) == target;
    if (!inSelectedTab && refuseMissingFile(target))
        return;

    // Without an editor in the selected tab (no tab, settings, an interpreter or a web page), the
    // file's own tab is selected, or made, and the location opens there.
    if (!selectedSourceViewController()) {
        selectTabWithPath(target);
        if (!selectedSourceViewController())
            return;
    }

    KVTabModel* tab = selectedKVTabModel();
    LXViewController* editor = selectedSourceViewController();
    LXTextView* textView = editor->textView();
    const QString tabPath = absolutePathForTabModel(tab);

    // The text the tab leaves is kept (a tab that could not read its file holds none).
    if (isFileDirtyAtPath(tabPath) && !editor->isTextUnavailable())
        putDirtySourceForFilePath(LXSource(editor->sourceString(), editor->sourceStringEncoding()), tabPath);

    const bool sameFile = stored == tab->URLString();
    if (!sameFile && store)
        updateCurrentFileLocationInHistory();

    const QString extension = QFileInfo(target).suffix();
    if (extension == QLatin1String("py") || extension == QLatin1String("h")) {
        const QString grammar = extension == QLatin1String("py") ? QStringLiteral("py") : QStringLiteral("c");
        editor->setUseDefaultAttributes(false);
        if (editor->grammarName() != grammar)
            editor->setGrammarNameAttributeProvider(grammar, &KVThemeManager::instance());
    } else {
        editor->setUseDefaultAttributes(true);
    }

    if (!sameFile) {
        textView->setHighlightedLineNumber(0);
        platform::Error error;
        const std::optional<LXSource> source = loadSourceForFileAtPathError(target, &error);
        flashVerticalScroller(editor);
        tab->setURLStringStoreInHistory(stored, store);
        if (source)
            setEditorSource(editor, source->text(), source->encoding(), true);
        else if (!error.failureReason.isEmpty() || !error.domain.isEmpty())
            m_sourceFiles->showLoadFailureInEditor(editor, error, target);
        else
            setEditorSource(editor, QString(), platform::UTF8StringEncoding, true);
        setSelectedTabIndex(selectedTabIndex());
        const KVHistory<KVFileLocation>* history = currentHistory();
        setCanGoBack(history && history->canGoBack());
        setCanGoForward(history && history->canGoForward());
        updateWindowTitle();
    } else if (editor->useDefaultAttributes()) {
        editor->setRefreshScope(LXRefreshScope::Whole);
        editor->refresh();
    }

    // A large text that is still coming in takes its selection once the whole of it is in,
    // unless the user has put the caret somewhere meanwhile: the keys held for the end of the
    // loading are typed where the user put it.
    const QPointer<LXTextView> guarded(textView);
    const platform::Range selectedWhenAsked = textView->selectedRange();
    editor->afterTextLoaded([this, guarded, location, select, selectedWhenAsked] {
        if (guarded && guarded->selectedRange() == selectedWhenAsked)
            placeSelectionForLocation(guarded, location, select);
    });
}

bool KVMainWindowController::refuseMissingFile(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || QFileInfo::exists(path))
        return false;
    m_sourceFiles->presentMissingFiles({path});
    // The navigator's row goes back to the file the tab shows, once the click that chose the
    // link is done with its selection: left without a current row, the navigator would give
    // the focus coming back from the alert to its first row, the project's, and open the
    // settings page.
    platform::runOnMainQueueAfter(0, this, [this] { syncFilesystemViewWithSelectedTab(); });
    return true;
}

void KVMainWindowController::placeSelectionForLocation(LXTextView* textView, const KVFileLocation& location,
                                                       bool select) {
    const std::uint64_t length = textView->textLength();
    if (location.hasSelectedRange()) {
        const platform::Range selected = location.selectedRange();
        // A range that ends exactly at the end of the text (a file without a final newline)
        // is selected too; only one beyond it is not.
        if (selected.location + selected.length > length)
            return;
        if (!location.hasVisibleRange()) {
            select ? textView->selectAndShowRange(selected) : textView->showRange(selected);
            return;
        }
        // The view as it was left: its first line at the top.
        if (select)
            textView->setSelectedRange(selected);
        const platform::Range visible = location.visibleRange();
        if (visible.location <= length)
            textView->verticalScrollBar()->setValue(
                textView->document()->findBlock(int(visible.location)).firstLineNumber());
        return;
    }
    platform::Range range = textView->rangeOfNonWhitespaceInLine(location.lineNumber());
    if (range.isNotFound())
        range = textView->rangeOfLine(location.lineNumber());
    if (!select || range.isNotFound())
        return;
    textView->selectAndShowRange({range.location + range.length, 0});
}

void KVMainWindowController::showFindIndicatorForLineNumber(quint64 lineNumber) {
    LXViewController* editor = selectedSourceViewController();
    if (!editor)
        return;
    LXTextView* textView = editor->textView();
    const platform::Range range = textView->rangeOfNonWhitespaceInLine(lineNumber);
    if (range.isNotFound())
        return;
    textView->showRange(range);
    textView->showFindIndicatorForRange(range);
}

bool KVMainWindowController::entryNamesFile(const KVFileLocation& entry, const QString& path) const {
    const QString& url = entry.URLString();
    return (KVSourceFileStore::isAbsoluteOrAddress(url) ? url : absoluteSourceFilePath(url)) == path;
}

bool KVMainWindowController::recordTabPlaces() {
    bool moved = false;
    for (WTTabModel* tab : tabModels()) {
        auto* model = qobject_cast<KVTabModel*>(tab);
        LXViewController* editor = sourceViewControllerOfTabModel(tab);
        KVFileLocation* current = model && model->history() ? model->history()->current() : nullptr;
        // After a find hit the tab shows a file its current entry does not name: that entry keeps
        // its own file's place.
        if (!editor || !current || !entryNamesFile(*current, absolutePathForTabModel(tab)))
            continue;
        // A tab never placed stands at the start of its text.
        const platform::Range recorded =
            current->hasSelectedRange() ? current->selectedRange() : platform::Range{0, 0};
        const platform::Range selected = editor->textView()->selectedRange();
        if (selected == recorded)
            continue;
        current->setSelectedRange(selected);
        current->setVisibleRange(editor->textView()->visibleRange());
        moved = true;
    }
    return moved;
}

void KVMainWindowController::updateCurrentFileLocationInHistory() {
    KVTabModel* tab = selectedKVTabModel();
    LXViewController* editor = sourceViewControllerOfTabModel(tab);
    if (!editor || !tab->history())
        return;
    KVFileLocation* current = tab->history()->current();
    if (!current)
        return;
    const QString path = absolutePathForTabModel(tab);
    const platform::Range selected = editor->textView()->selectedRange();
    const platform::Range visible = editor->textView()->visibleRange();
    // A find hit shows its file without an entry of its own: the current entry is then another
    // file's and keeps its place, and the place is remembered for the file the tab shows.
    if (!entryNamesFile(*current, path)) {
        m_lastFileLocByAbsPath.insert(
            path, KVFileLocation::fileLocationWithURLStringSelectedRangeVisibleRange(tab->URLString(),
                                                                                     selected, visible));
        return;
    }
    current->setSelectedRange(selected);
    current->setVisibleRange(visible);
    m_lastFileLocByAbsPath.insert(path, *current);
}
