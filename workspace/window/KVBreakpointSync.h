// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/navigators/KVBreakpointListViewControllerDelegate.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "editor/gutter/LXGutterViewDelegate.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"

#include <QPointer>
#include <QVariantList>

#include <optional>

class KVBreakpointListViewController;
class KVDocument;
class KVRunCoordinator;
class KVSourceTabsHost;
class WTTabModel;

// Keeps the project's breakpoints and what shows them in step: it answers every source editor's
// gutter from the project document, applies the gutter's edits and the line changes of text
// edits to the document's collection (each undoably, and only when a breakpoint really moves or
// goes), announces each change, and hands the running debugger the enabled set again after it.
// It is also the breakpoint list's delegate (a row opens its line) and keeps the toolbar's
// Breakpoints button showing whether they are active. The project window owns one and lends it
// its tabs through KVSourceTabsHost.
class KVBreakpointSync : public LXGutterViewDelegate, public KVBreakpointListViewControllerDelegate {
public:
    explicit KVBreakpointSync(KVSourceTabsHost& host) : m_host(host) {}

    // What shows the breakpoints besides the gutters, and the run that is handed them; none of
    // them is owned.
    void setListViewController(KVBreakpointListViewController* list) { m_list = list; }
    void setToolbarItem(KVToolbarButtonItem* item);
    void setRunCoordinator(KVRunCoordinator* coordinator) { m_runCoordinator = coordinator; }

    // LXGutterViewDelegate; a gutter's file is the file of the tab whose editor it belongs to.
    void captureBreakpointsForUndoInGutterView(LXGutterView& gutter) override;
    void gutterViewDidAddBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override;
    void gutterViewDidRemoveBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override;
    void gutterViewDidToggleBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override;
    QString filePathForGutterView(LXGutterView& gutter) override;
    std::optional<QMap<quint64, LXBreakpoint>> breakpointsForGutterView(LXGutterView& gutter) override;
    bool breakpointsEnabledForGutterView(LXGutterView& gutter) override;
    void gutterViewDidChangeLines(LXGutterView& gutter, const LXLineChange& change) override;

    // KVBreakpointListViewControllerDelegate
    void breakpointListViewControllerDidActivateFileAtPathLineNumber(
        KVBreakpointListViewController* controller, const QString& path, quint64 lineNumber) override;
    QString absoluteSourceFilePathForRelativeSourceFilePath(const QString& path) override;

    // Activate/Deactivate Breakpoints: flips the project's flag; a checkable `sender` button
    // shows the new state, and so does the toolbar's.
    void toggleBreakpointsEnabled(QObject* sender);
    // Posts the breakpoints-changed notification for the project document.
    void fireBreakpointsDidChange();
    // After any change: the running debugger gets the enabled set, the selected gutter redraws.
    void breakpointsDidChange();
    // Where the debugger took the breakpoints it was given (lines of the run's text): each
    // moves to the line it stops at, and one refused is disabled, drawn as not set; one
    // undoable change.
    void applyPlacements(const QList<KVBreakpointPlacement>& placements);
    // The document replaced its collection (an edit that can be undone, or its undo).
    void didSetBreakpoints();
    // None when the collection holds no breakpoint at all; otherwise the property-list forms
    // of the enabled ones (possibly none).
    std::optional<QVariantList> allEnabledBreakpointsPlist() const;
    // The same, each at its line in the text a debug run started with.
    std::optional<QVariantList> allEnabledBreakpointsPlistForRun() const;
    // The toolbar's Breakpoints button shows whether the project's breakpoints are active.
    void updateToolbarItem();

private:
    KVDocument* document() const;
    // The tab whose editor shows `gutter`; the selected tab when none does.
    WTTabModel* tabModelOfGutter(LXGutterView& gutter) const;

    KVSourceTabsHost& m_host;
    KVBreakpointListViewController* m_list = nullptr;
    QPointer<KVToolbarButtonItem> m_toolbarItem;
    KVRunCoordinator* m_runCoordinator = nullptr;
};
