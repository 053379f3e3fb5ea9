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
#include "platform/UndoManager.h"
#include "workspace/toolbar/KVToolbarButton.h"
#include "workspace/window/KVRunCoordinator.h"
#include "workspace/window/KVSourceTabsHost.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>

KVDocument* KVBreakpointSync::document() const {
    KVDocument* document = m_host.projectDocument();
    return document && document->breakpoints() ? document : nullptr;
}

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
    if (doc->breakpoints()->breakpointEqualTo(breakpoint) || !LXBreakpoint::isUsableFile(breakpoint.file()))
        return;
    // Each change the gutter makes is one undoable replacement of the collection.
    captureBreakpointsForUndoInGutterView(gutter);
    doc->breakpoints()->addBreakpoint(breakpoint);
    doc->setBreakpointsEnabled(true);
    updateToolbarItem();
    fireBreakpointsDidChange();
}

void KVBreakpointSync::gutterViewDidRemoveBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) {
    KVDocument* doc = document();
    if (!doc || !doc->breakpoints()->breakpointEqualTo(breakpoint))
        return;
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
    doc->breakpoints()->setBreakpointEnabled(*stored, !stored->enabled());
    fireBreakpointsDidChange();
}

QString KVBreakpointSync::filePathForGutterView(LXGutterView& gutter) {
    WTTabModel* tab = tabModelOfGutter(gutter);
    return tab ? tab->URLString() : QString();
}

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
    if (KVCodeRunner* runner = m_runCoordinator ? m_runCoordinator->codeRunner() : nullptr; runner && doc) {
        runner->setAllBreakpointsIdentifier(doc->breakpointsEnabled() ? allEnabledBreakpointsPlist()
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
    if (m_list) {
        m_list->setCollection(doc->breakpoints().get());
        m_list->reloadData();
    }
    // An Undo or Redo puts a whole collection back without announcing a change: what shows the
    // breakpoints and the running debugger learn of it here.
    const platform::UndoManager* undo = doc->undoManager();
    if (undo && (undo->isUndoing() || undo->isRedoing()))
        breakpointsDidChange();
}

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

void KVBreakpointSync::setToolbarItem(KVToolbarButtonItem* item) {
    m_toolbarItem = item;
    updateToolbarItem();
}

void KVBreakpointSync::updateToolbarItem() {
    const KVDocument* doc = m_host.projectDocument();
    if (!m_toolbarItem || !doc)
        return;
    m_toolbarItem->setChecked(doc->breakpointsEnabled());
    if (KVToolbarButton* button = m_toolbarItem->button())
        button->setChecked(doc->breakpointsEnabled());
}

// --- KVBreakpointListViewControllerDelegate ---

void KVBreakpointSync::breakpointListViewControllerDidActivateFileAtPathLineNumber(
    KVBreakpointListViewController*, const QString& path, quint64 lineNumber) {
    const QString file =
        QDir::isAbsolutePath(path) ? path : QDir::cleanPath(m_host.sourceDirPath() + QLatin1Char('/') + path);
    m_host.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
        KVFileLocation::fileLocationWithURLStringLineNumber(file, lineNumber), true, true);
    m_host.showFindIndicatorForLineNumber(lineNumber);
}

QString KVBreakpointSync::absoluteSourceFilePathForRelativeSourceFilePath(const QString& path) {
    return m_host.absoluteSourceFilePath(path);
}
