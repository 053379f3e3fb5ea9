// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A project in more than one window: the window a tab is moved into shows the same project,
// takes the tab's content and unsaved text, and a window that closes while another of the
// project stays hands its unsaved text over (KVTabTransfer).
#include "workspace/window/KVMainWindowController.h"

#include "debug/views/KVReplViewController.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/support/KVPaths.h"
#include "platform/Presenter.h"
#include "workspace/completion/KVCompletionProvider.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/web/KVWebTab.h"
#include "workspace/window/KVTabTransfer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

// Keeps the windows of one project in step and moves tabs between them. Siblings come from the
// document's window controllers, less this window and those being torn down, and file writes and
// navigator moves are passed on to them. For a moved tab, newWindowControllerForMovedTab() makes
// the window, and rehomeRepresentedObjectOfMovedTabModel(), called on the receiving window, ties
// the content to that window's helpers and takes over its unsaved text. On closing,
// windowShouldClose() asks only about files with unsaved text in two windows, since
// windowWillClose() hands the rest over.
QList<KVMainWindowController*> KVMainWindowController::otherWindowsOfProject() const {
    QList<KVMainWindowController*> others;
    if (const platform::Document* doc = document()) {
        for (platform::WindowController* controller : doc->windowControllers()) {
            auto* other = qobject_cast<KVMainWindowController*>(controller);
            if (other && other != this && !other->m_tearingDown)
                others.append(other);
        }
    }
    return others;
}

// Takes the first sibling in the document's order, so with three windows it is not necessarily the
// one used last. Null means no other live window of the project exists.
KVMainWindowController* KVMainWindowController::otherWindowOfProject() const {
    const QList<KVMainWindowController*> others = otherWindowsOfProject();
    return others.isEmpty() ? nullptr : others.first();
}

void KVMainWindowController::fileWasWritten(const QString& path) {
    // The navigator's rows: the file's, and the selected tab's row selected again after a reload.
    if (m_filesystemViewController && m_filesystemViewController->showWrittenFileAtPath(path))
        syncFilesystemViewWithSelectedTab();
    // Each window has its own source file store and navigator, so a write has to be told to every
    // sibling separately.
    for (KVMainWindowController* other : otherWindowsOfProject()) {
        other->m_sourceFiles->fileWasWrittenByAnotherWindow(path);
        if (other->m_filesystemViewController &&
            other->m_filesystemViewController->showWrittenFileAtPath(path))
            other->syncFilesystemViewWithSelectedTab();
    }
}

void KVMainWindowController::itemWasMovedInNavigator(const QString& from, const QString& to) {
    for (KVMainWindowController* other : otherWindowsOfProject()) {
        // Only the siblings are updated here; this window's own navigator is left to the caller.
        // The adapter follows the move first, then the rows are reloaded.
        other->m_navigatorAdapter->followMovedItem(from, to);
        if (other->m_filesystemViewController)
            other->m_filesystemViewController->reloadData();
    }
}

QString KVMainWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const {
    const KVDocument* doc = projectDocument();
    if (!doc)
        return displayName;
    // The name passed in is used only without a project document; from here on the document
    // supplies it. Project "Demo" with the tab "main.py" selected gives "Demo — main.py", and
    // "Demo" alone when no tab is selected.
    const WTTabModel* selected = selectedTabModel();
    const QString tab = selected ? shownTitleForTabModel(*selected) : QString();
    const QString project = doc->displayNameForWindowHost(nullptr);
    return tab.isEmpty() ? project : QStringLiteral("%1 — %2").arg(project, tab);
}

QString KVMainWindowController::shownTitleForTabModel(const WTTabModel& tabModel) const {
    if (tabModel.type() != KVTabModelTypeSourceCodeFile)
        return tabModel.title();
    const QString path = absolutePathForTabModel(&tabModel);
    const QString name = QFileInfo(path).fileName();
    // Only a title that is just the file's name gets folders added; any other title is shown as it
    // stands.
    if (tabModel.title() != name)
        return tabModel.title();
    // Collects the different files that share this name, each path once. With /p/a/util.py and
    // /p/b/util.py open, the first tab's list holds only /p/b/util.py; if the distinguishing
    // folders come back as "a", its title reads "util.py — a".
    QStringList others;
    for (const WTTabModel* tab : tabModels()) {
        const QString other = absolutePathForTabModel(tab);
        if (tab->type() == KVTabModelTypeSourceCodeFile && other != path &&
            QFileInfo(other).fileName() == name && !others.contains(other))
            others.append(other);
    }
    const QString folders = KVDistinguishingFolders(path, others);
    return folders.isEmpty() ? tabModel.title() : QStringLiteral("%1 — %2").arg(tabModel.title(), folders);
}

QString KVMainWindowController::tabsViewControllerTitleForTabModel(WTTabsListViewController&,
                                                                   const WTTabModel& tabModel) {
    return shownTitleForTabModel(tabModel);
}

// The title's mark is the selected tab's: its text differs from its file. The project's own
// changes (breakpoints, the run target) and other tabs' edits leave it clear.
bool KVMainWindowController::isWindowContentEdited() const {
    const WTTabModel* selected = selectedTabModel();
    return selected && selected->type() == KVTabModelTypeSourceCodeFile &&
           isFileDirtyAtPath(absolutePathForTabModel(selected));
}

WTMainWindowController* KVMainWindowController::newWindowControllerForMovedTab() {
    KVDocument* doc = projectDocument();
    if (!doc)
        return nullptr;
    // The project's own window class, as opening the project makes it.
    doc->makeWindowControllers();
    // makeWindowControllers() hands nothing back, so the new controller is read from the end of
    // the document's list. If the last entry is this window, no window was added and the caller
    // gets null.
    auto* made = qobject_cast<KVMainWindowController*>(
        doc->windowControllers().value(doc->windowControllers().size() - 1));
    if (!made || made == this)
        return nullptr;
    made->showWindow();
    // Beside this one rather than on top of it.
    if (QWidget* here = window(); here && made->window())
        made->window()->move(here->pos() + QPoint(30, 30));
    // The caller gets a window already on screen; with this window at (100, 80) the new one stands
    // at (130, 110).
    return made;
}

void KVMainWindowController::rehomeRepresentedObjectOfMovedTabModel(WTTabModel& model,
                                                                    WTMainWindowController& source) {
    // Null when the source is another kind of window: the content is still rewired below, but
    // there is no store to take unsaved text from.
    auto* from = qobject_cast<KVMainWindowController*>(&source);
    if (LXViewController* editor = sourceViewControllerOfTabModel(&model)) {
        // Until these two calls the editor is tied to the source window's completion provider and
        // breakpoint sync, which end with that window.
        m_completionProvider->attachTextView(editor->textView());
        editor->gutterView()->setDelegate(&m_breakpointSync);
        if (from)
            KVTabTransfer::moveUnsavedTextOfFile(absolutePathForTabModel(&model), *from->m_sourceFiles,
                                                 *m_sourceFiles);
        return;
    }
    if (auto* repl = qobject_cast<KVReplViewController*>(model.representedObject())) {
        repl->setDelegate(&m_replAdapter);
        repl->setCompletionPartners(m_completionProvider.get(), m_completionProvider.get());
        // The observer captures this window, so it is kept in m_notificationObservers, which the
        // destructor clears before anything else is released.
        m_notificationObservers.add(platform::NotificationCenter::instance().addObserver(
            KVReplViewControllerTitleDidChangeNotification, repl, this,
            [this](const platform::Notification& notification) {
                replViewControllerTitleDidChange(notification);
            }));
        return;
    }
    if (auto* web = qobject_cast<KVWebTab*>(model.representedObject())) {
        m_notificationObservers.add(platform::NotificationCenter::instance().addObserver(
            KVWebViewControllerTitleDidChangeNotification, web, this,
            [this](const platform::Notification& notification) {
                webViewControllerTitleDidChange(notification);
            }));
    }
}

bool KVMainWindowController::windowShouldClose() {
    KVMainWindowController* other = otherWindowOfProject();
    if (!other)
        return WTMainWindowController::windowShouldClose();
    // With a.py and b.py unsaved here and b.py unsaved in the other window, only b.py is asked
    // about; a.py goes over silently when the window closes.
    const QStringList both = KVTabTransfer::filesWithUnsavedTextInBoth(*m_sourceFiles, *other->m_sourceFiles);
    if (both.isEmpty())
        return true;
    // The other window holds unsaved text of these files too: only one text can stay.
    QStringList names;
    for (const QString& path : both)
        names.append(isInsideSourceDir(path) ? relativeSourceFilePathForAbsoluteSourceFilePath(path) : path);
    platform::Alert alert;
    alert.messageText = tr("Do you want to save the changes made in this window?");
    alert.informativeText =
        tr("Another window of the project has unsaved changes of %1 too. The changes made in this "
           "window will be lost if you don't save them.")
            .arg(names.join(QStringLiteral(", ")));
    alert.addButton(tr("Save"));
    alert.addButton(tr("Don't Save"));
    alert.addCancelButton(tr("Cancel"));
    const int answer = platform::Presenter::instance().runModalAlert(alert);
    if (answer == platform::AlertFirstButtonReturn) {
        // A failed save shows its reason and keeps the window open, so the unsaved text stays at
        // hand.
        const platform::Result<void> saved = saveUnsavedItems();
        if (!saved) {
            platform::Alert failed;
            failed.style = platform::Alert::Critical;
            failed.messageText = saved.error().failureReason;
            failed.addButton(tr("OK"));
            platform::Presenter::instance().runModalAlert(failed);
            return false;
        }
        return true;
    }
    if (answer == platform::AlertSecondButtonReturn) {
        // Drops only the files unsaved in both windows, leaving the other window's text as the one
        // that stays. Files unsaved here alone remain in the store for windowWillClose() to hand
        // over.
        for (const QString& path : both)
            m_sourceFiles->removeDirtySourceForFilePath(path);
        return true;
    }
    // Cancel and any other answer leave the window open with its text untouched.
    return false;
}
