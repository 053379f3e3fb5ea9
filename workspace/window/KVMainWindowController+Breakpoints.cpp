// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// Breakpoint editing and synchronisation: the gutter's questions and edits answered from the
// project document, every change announced, and the running debugger given the enabled set
// again after each one.

#include "workspace/window/KVMainWindowController.h"

#include "debug/navigators/KVBreakpointListViewController.h"
#include "debug/runner/KVCodeRunner.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>

// --- LXGutterViewDelegate ---

void KVMainWindowController::captureBreakpointsForUndoInGutterView(LXGutterView&)
{
    KVDocument* document = projectDocument();
    if (!document || !document->breakpoints())
        return;
    // The document keeps the collection it replaces for Undo; the edit then changes the copy.
    document->setBreakpoints(std::make_shared<KVBreakpointCollection>(document->breakpoints()->copy()));
}

void KVMainWindowController::gutterViewDidAddBreakpoint(LXGutterView&, const LXBreakpoint& breakpoint)
{
    KVDocument* document = projectDocument();
    WTTabModel* tab = selectedTabModel();
    if (!document || !document->breakpoints() || !tab || tab->type() != KVTabModelTypeSourceCodeFile
        || QFileInfo(tab->URLString()).suffix() != QLatin1String("py"))
        return;
    if (!document->breakpoints()->addBreakpoint(breakpoint))
        return;
    document->setBreakpointsEnabled(true);
    updateBreakpointsEnabledToolbarItem();
    fireBreakpointsDidChange();
}

void KVMainWindowController::gutterViewDidRemoveBreakpoint(LXGutterView&, const LXBreakpoint& breakpoint)
{
    KVDocument* document = projectDocument();
    if (!document || !document->breakpoints())
        return;
    document->breakpoints()->removeBreakpoint(breakpoint);
    fireBreakpointsDidChange();
}

void KVMainWindowController::gutterViewDidToggleBreakpoint(LXGutterView&, const LXBreakpoint& breakpoint)
{
    KVDocument* document = projectDocument();
    if (!document || !document->breakpoints())
        return;
    // The stored breakpoint carries the state to flip; the set is changed through the collection.
    const std::optional<LXBreakpoint> stored = document->breakpoints()->breakpointEqualTo(breakpoint);
    if (!stored)
        return;
    document->breakpoints()->setBreakpointEnabled(*stored, !stored->enabled());
    fireBreakpointsDidChange();
}

QString KVMainWindowController::filePathForGutterView(LXGutterView&)
{
    WTTabModel* tab = selectedTabModel();
    return tab ? tab->URLString() : QString();
}

std::optional<QMap<quint64, LXBreakpoint>> KVMainWindowController::breakpointsForGutterView(LXGutterView& gutter)
{
    const QString path = filePathForGutterView(gutter);
    KVDocument* document = projectDocument();
    if (path.isEmpty() || !document || !document->breakpoints())
        return std::nullopt;
    const QMap<quint64, LXBreakpoint> breakpoints = document->breakpoints()->breakpointsDictionaryForFile(path);
    if (breakpoints.isEmpty())
        return std::nullopt;
    return breakpoints;
}

bool KVMainWindowController::breakpointsEnabledForGutterView(LXGutterView&)
{
    KVDocument* document = projectDocument();
    return document && document->breakpointsEnabled();
}

LXTextStylePtr KVMainWindowController::defaultAttributesForGutterView(LXGutterView&)
{
    const KVThemePtr& theme = KVThemeManager::instance().selectedTheme();
    return theme ? theme->attributes().value(QStringLiteral(".default")) : LXTextStylePtr();
}

KVBreakpointCollection* KVMainWindowController::breakpointCollectionForGutterView(LXGutterView&)
{
    KVDocument* document = projectDocument();
    return document ? document->breakpoints().get() : nullptr;
}

// --- Commands and notifications ---

void KVMainWindowController::toggleBreakpointsEnabled(QObject* sender)
{
    KVDocument* document = projectDocument();
    if (!document)
        return;
    document->setBreakpointsEnabled(!document->breakpointsEnabled());
    // The pressed button shows the new state; the toolbar item always does.
    if (auto* button = qobject_cast<QAbstractButton*>(sender); button && button->isCheckable())
        button->setChecked(document->breakpointsEnabled());
    updateBreakpointsEnabledToolbarItem();
    fireBreakpointsDidChange();
}

void KVMainWindowController::fireBreakpointsDidChange()
{
    if (KVDocument* document = projectDocument())
        platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, document);
}

void KVMainWindowController::breakpointsDidChange(const platform::Notification&)
{
    KVDocument* document = projectDocument();
    if (KVCodeRunner* runner = codeRunner(); runner && document) {
        runner->setAllBreakpointsIdentifier(
            document->breakpointsEnabled() ? allEnabledBreakpointsPlist() : std::optional<QVariantList>(),
            identifier());
    }
    if (LXViewController* editor = selectedSourceViewController(); editor && editor->gutterView())
        editor->gutterView()->update();
}

void KVMainWindowController::didSetBreakpoints()
{
    KVDocument* document = projectDocument();
    if (!m_breakpointListViewController || !document)
        return;
    m_breakpointListViewController->setCollection(document->breakpoints().get());
    m_breakpointListViewController->reloadData();
}

// --- KVBreakpointListViewControllerDelegate ---

void KVMainWindowController::breakpointListViewControllerDidActivateFileAtPathLineNumber(
    KVBreakpointListViewController*, const QString& path, quint64 lineNumber)
{
    const QString sourceDir = sourceDirPath();
    const QString file = QDir::isAbsolutePath(path) ? path : QDir::cleanPath(sourceDir + QLatin1Char('/') + path);
    navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(file, lineNumber));
    showFindIndicatorForLineNumber(lineNumber);
}
