// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVBreakpointSync.h"

#include "debug/navigators/KVBreakpointListViewController.h"
#include "debug/runner/KVCodeRunner.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "model/tabs/KVTabModel.h"
#include "workspace/toolbar/KVToolbarButton.h"
#include "workspace/window/KVRunCoordinator.h"
#include "workspace/window/KVSourceTabsHost.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>

// Keeps the project's breakpoint collection in step with the gutters, the breakpoint list, the
// toolbar button and a running debugger. A gutter edit puts a copy of the collection into the
// document, changes that copy and posts the change notification, so the replaced collection stays
// intact for Undo. breakpointsDidChange and didSetBreakpoints carry the current state outward to
// the runner and the views. The run coordinator's line map translates between the lines now shown
// and those the run started with: towards the run when breakpoints are sent, back again when
// placements are applied.
KVDocument* KVBreakpointSync::document() const {
    KVDocument* document = m_host.projectDocument();
    return document && document->breakpoints() ? document : nullptr;
}

// Compares gutters by address across the host's tabs. A gutter that matches none falls back to the
// selected tab, so the result can belong to another editor, or be null when nothing is selected.
WTTabModel* KVBreakpointSync::tabModelOfGutter(LXGutterView& gutter) const {
    for (WTTabModel* tab : m_host.tabModels()) {
        const LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(tab);
        if (editor && editor->gutterView() == &gutter)
            return tab;
    }
    return m_host.selectedTabModel();
}

// --- LXGutterViewDelegate ---

void KVBreakpointSync::captureBreakpointsForUndoInGutterView(LXGutterView&) {
    KVDocument* doc = document();
    if (!doc)
        return;
    // The document keeps the collection it replaces for Undo; the edit then changes the copy.
    doc->setBreakpoints(std::make_shared<KVBreakpointCollection>(doc->breakpoints()->copy()));
}

void KVBreakpointSync::gutterViewDidAddBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) {
    KVDocument* doc = document();
    WTTabModel* tab = tabModelOfGutter(gutter);
    if (!doc || !tab || tab->type() != KVTabModelTypeSourceCodeFile ||
        QFileInfo(tab->URLString()).suffix() != QLatin1String("py"))
        return;
    // Leaving here for a duplicate or an unusable file comes before the capture, so such a click
    // adds no Undo step.
    if (doc->breakpoints()->breakpointEqualTo(breakpoint) || !LXBreakpoint::isUsableFile(breakpoint.file()))
        return;
    // Each change the gutter makes is one undoable replacement of the collection.
    captureBreakpointsForUndoInGutterView(gutter);
    // The collection has to be fetched again after the capture: it is now the copy. A pointer
    // taken earlier would change the collection kept for Undo.
    doc->breakpoints()->addBreakpoint(breakpoint);
    // Adding a breakpoint also turns breakpoints on for the whole project, which is why the
    // toolbar is updated here and not after a removal.
    doc->setBreakpointsEnabled(true);
    updateToolbarItem();
    fireBreakpointsDidChange();
}

void KVBreakpointSync::gutterViewDidRemoveBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) {
    KVDocument* doc = document();
    if (!doc || !doc->breakpoints()->breakpointEqualTo(breakpoint))
        return;
    // Reached only for a breakpoint the collection holds, so removing an unknown one leaves
    // neither an Undo step nor a notification.
    captureBreakpointsForUndoInGutterView(gutter);
    doc->breakpoints()->removeBreakpoint(breakpoint);
    fireBreakpointsDidChange();
}

void KVBreakpointSync::gutterViewDidToggleBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) {
    KVDocument* doc = document();
    if (!doc)
        return;
    // The stored breakpoint carries the state to flip; the set is changed through the collection.
    const std::optional<LXBreakpoint> stored = doc->breakpoints()->breakpointEqualTo(breakpoint);
    if (!stored)
        return;
    captureBreakpointsForUndoInGutterView(gutter);
    // The stored breakpoint was returned by value, so it still holds the old state after the
    // capture swapped collections; an enabled one is therefore set to disabled and the reverse.
    doc->breakpoints()->setBreakpointEnabled(*stored, !stored->enabled());
    fireBreakpointsDidChange();
}

QString KVBreakpointSync::filePathForGutterView(LXGutterView& gutter) {
    WTTabModel* tab = tabModelOfGutter(gutter);
    return tab ? tab->URLString() : QString();
}

// Answers nullopt, never an empty map, when the gutter has no path, the project has no collection
// or the file has no breakpoints.
std::optional<QMap<quint64, LXBreakpoint>> KVBreakpointSync::breakpointsForGutterView(LXGutterView& gutter) {
    const QString path = filePathForGutterView(gutter);
    KVDocument* doc = document();
    if (path.isEmpty() || !doc)
        return std::nullopt;
    const QMap<quint64, LXBreakpoint> breakpoints = doc->breakpoints()->breakpointsDictionaryForFile(path);
    if (breakpoints.isEmpty())
        return std::nullopt;
    return breakpoints;
}

bool KVBreakpointSync::breakpointsEnabledForGutterView(LXGutterView&) {
    const KVDocument* doc = m_host.projectDocument();
    return doc && doc->breakpointsEnabled();
}

void KVBreakpointSync::gutterViewDidChangeLines(LXGutterView& gutter, const LXLineChange& change) {
    KVDocument* doc = document();
    const QString path = filePathForGutterView(gutter);
    // A debug run goes on with the text it started with: its lines are kept apart from these.
    if (m_runCoordinator && !path.isEmpty())
        m_runCoordinator->lineMap().followLineChange(path, change);
    // This check must stay below the line map's update: a run needs edits followed even in a file
    // that has no breakpoints at present.
    if (!doc || path.isEmpty() || doc->breakpoints()->breakpointsForFile(path).isEmpty())
        return;
    // Worked out on a copy: only an edit that really moves or removes a breakpoint reaches the
    // project, as one undoable replacement of the collection in the same undo step as the text.
    KVBreakpointCollection followed = doc->breakpoints()->copy();
    if (!followed.followLineChange(path, change))
        return;
    doc->setBreakpoints(std::make_shared<KVBreakpointCollection>(std::move(followed)));
    fireBreakpointsDidChange();
}

// --- Commands and notifications ---

void KVBreakpointSync::toggleBreakpointsEnabled(QObject* sender) {
    KVDocument* doc = m_host.projectDocument();
    if (!doc)
        return;
    doc->setBreakpointsEnabled(!doc->breakpointsEnabled());
    // The pressed button shows the new state; the toolbar item always does.
    if (auto* button = qobject_cast<QAbstractButton*>(sender); button && button->isCheckable())
        button->setChecked(doc->breakpointsEnabled());
    updateToolbarItem();
    fireBreakpointsDidChange();
}

void KVBreakpointSync::fireBreakpointsDidChange() {
    if (KVDocument* doc = m_host.projectDocument())
        platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, doc);
}

void KVBreakpointSync::breakpointsDidChange() {
    KVDocument* doc = m_host.projectDocument();
    // The runner gets nullopt while breakpoints are switched off, the same value it gets when the
    // project has none.
    if (KVCodeRunner* runner = m_runCoordinator ? m_runCoordinator->codeRunner() : nullptr; runner && doc) {
        runner->setAllBreakpointsIdentifier(doc->breakpointsEnabled() ? allEnabledBreakpointsPlistForRun()
                                                                      : std::optional<QVariantList>(),
                                            m_runCoordinator->runIdentifier());
    }
    if (LXViewController* editor = m_host.selectedSourceViewController(); editor && editor->gutterView())
        editor->gutterView()->update();
}

void KVBreakpointSync::didSetBreakpoints() {
    KVDocument* doc = m_host.projectDocument();
    if (!doc)
        return;
    // The list holds a plain pointer, and edits replace the collection object, so it must be given
    // the new one before it reloads.
    if (m_list) {
        m_list->setCollection(doc->breakpoints().get());
        m_list->reloadData();
    }
    // An Undo or Redo puts a whole collection back without announcing a change, and so does
    // reading the project file again after another program changed it: what shows the
    // breakpoints (the gutter, the toolbar's button) and the running debugger learn of it here.
    breakpointsDidChange();
    updateToolbarItem();
}

// Tells two cases apart: no breakpoints at all gives nullopt, while three breakpoints that are all
// disabled give an empty list.
std::optional<QVariantList> KVBreakpointSync::allEnabledBreakpointsPlist() const {
    const KVDocument* doc = document();
    if (!doc)
        return std::nullopt;
    const QList<LXBreakpoint> all = doc->breakpoints()->allBreakpoints();
    if (all.isEmpty())
        return std::nullopt;
    QVariantList enabled;
    for (const LXBreakpoint& breakpoint : all) {
        if (breakpoint.enabled())
            enabled.append(breakpoint.asPlist());
    }
    return enabled;
}

std::optional<QVariantList> KVBreakpointSync::allEnabledBreakpointsPlistForRun() const {
    std::optional<QVariantList> list = allEnabledBreakpointsPlist();
    if (!list || !m_runCoordinator || !m_runCoordinator->lineMap().isFollowing())
        return list;
    const KVRunLineMap& lines = m_runCoordinator->lineMap();
    // toMap returns a copy, so the changed map has to be assigned back to the entry for the new
    // line number to reach the list.
    for (QVariant& entry : *list) {
        QVariantMap breakpoint = entry.toMap();
        const QString file = breakpoint.value(QStringLiteral("file")).toString();
        breakpoint.insert(QStringLiteral("lineNumber"),
                          lines.runLine(file, breakpoint.value(QStringLiteral("lineNumber")).toULongLong()));
        entry = breakpoint;
    }
    return list;
}

// Moves breakpoints to where the debugger really put them. Say two lines were inserted above a
// breakpoint during the run: it shows at 12 but was sent as 10. A placement at 11 maps back to 13,
// so the breakpoint moves from 12 to 13. All placements are worked out on one copy, making them a
// single replacement.
void KVBreakpointSync::applyPlacements(const QList<KVBreakpointPlacement>& placements) {
    KVDocument* doc = document();
    if (!doc || !m_runCoordinator)
        return;
    const KVRunLineMap& lines = m_runCoordinator->lineMap();
    KVBreakpointCollection placed = doc->breakpoints()->copy();
    bool changed = false;
    for (const KVBreakpointPlacement& placement : placements) {
        std::optional<LXBreakpoint> given = LXBreakpoint::fromPlist(placement.breakpoint);
        if (!given)
            continue;
        // The collection is kept in shown lines, so the run's line must be translated before the
        // lookup.
        given->setLineNumber(lines.shownLine(given->file(), given->lineNumber()));
        const std::optional<LXBreakpoint> stored = placed.breakpointEqualTo(*given);
        // A breakpoint removed or disabled in the meantime is left as it is.
        if (!stored || !stored->enabled())
            continue;
        if (placement.line == 0) {
            changed = placed.setBreakpointEnabled(*stored, false) || changed;
            continue;
        }
        const quint64 line = lines.shownLine(stored->file(), placement.line);
        if (line == stored->lineNumber())
            continue;
        LXBreakpoint moved = *stored;
        moved.setLineNumber(line);
        placed.removeBreakpoint(*stored);
        placed.addBreakpoint(moved); // one already there stays, and this one merges into it
        changed = true;
    }
    if (!changed)
        return;
    doc->setBreakpoints(std::make_shared<KVBreakpointCollection>(std::move(placed)));
    fireBreakpointsDidChange();
}

void KVBreakpointSync::setToolbarItem(KVToolbarButtonItem* item) {
    m_toolbarItem = item;
    updateToolbarItem();
}

void KVBreakpointSync::updateToolbarItem() {
    const KVDocument* doc = m_host.projectDocument();
    if (!m_toolbarItem || !doc)
        return;
    // Both the item and its button are set, as the item may have no button yet.
    m_toolbarItem->setChecked(doc->breakpointsEnabled());
    if (KVToolbarButton* button = m_toolbarItem->button())
        button->setChecked(doc->breakpointsEnabled());
}

// --- KVBreakpointListViewControllerDelegate ---

void KVBreakpointSync::breakpointListViewControllerDidActivateFileAtPathLineNumber(
    KVBreakpointListViewController*, const QString& path, quint64 lineNumber) {
    // A relative path is taken from the source folder: "pkg/a.py" under "/proj/src" becomes
    // "/proj/src/pkg/a.py".
    const QString file =
        QDir::isAbsolutePath(path) ? path : QDir::cleanPath(m_host.sourceDirPath() + QLatin1Char('/') + path);
    m_host.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
        KVFileLocation::fileLocationWithURLStringLineNumber(file, lineNumber), true, true);
    // A file that could not be opened (gone, unreadable) leaves another file shown: its line
    // of that number is not the breakpoint's.
    const WTTabModel* shown = m_host.selectedTabModel();
    // Both paths are cleaned before comparing, so "/proj/./a.py" and "/proj/a.py" count as the
    // same file.
    if (shown && m_host.selectedSourceViewController() &&
        QDir::cleanPath(m_host.absolutePathForTabModel(shown)) == QDir::cleanPath(file))
        m_host.showFindIndicatorForLineNumber(lineNumber);
}

QString KVBreakpointSync::absoluteSourceFilePathForRelativeSourceFilePath(const QString& path) {
    return m_host.absoluteSourceFilePath(path);
}
