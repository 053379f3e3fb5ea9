// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/gutter/LXGutterViewDelegate.h"

#include <QVariantList>

#include <optional>

class KVDocument;
class KVMainWindowController;
class WTTabModel;

// Keeps the project's breakpoints and what shows them in step: it answers every source editor's
// gutter from the project document, applies the gutter's edits and the line changes of text
// edits to the document's collection (each undoably, and only when a breakpoint really moves or
// goes), announces each change, and hands the running debugger the enabled set again after it.
// The project window owns one and forwards its breakpoint commands to it.
class KVBreakpointSync : public LXGutterViewDelegate {
public:
    explicit KVBreakpointSync(KVMainWindowController& window) : m_window(window) {}

    // LXGutterViewDelegate; a gutter's file is the file of the tab whose editor it belongs to.
    void captureBreakpointsForUndoInGutterView(LXGutterView& gutter) override;
    void gutterViewDidAddBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override;
    void gutterViewDidRemoveBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override;
    void gutterViewDidToggleBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override;
    QString filePathForGutterView(LXGutterView& gutter) override;
    std::optional<QMap<quint64, LXBreakpoint>> breakpointsForGutterView(LXGutterView& gutter) override;
    bool breakpointsEnabledForGutterView(LXGutterView& gutter) override;
    LXTextStylePtr defaultAttributesForGutterView(LXGutterView& gutter) override;
    void gutterViewDidChangeLines(LXGutterView& gutter, const LXLineChange& change) override;

    // Activate/Deactivate Breakpoints: flips the project's flag; a checkable `sender` button
    // shows the new state, and so does the toolbar's.
    void toggleBreakpointsEnabled(QObject* sender);
    // Posts the breakpoints-changed notification for the project document.
    void fireBreakpointsDidChange();
    // After any change: the running debugger gets the enabled set, the selected gutter redraws.
    void breakpointsDidChange();
    // The document replaced its collection (an edit that can be undone, or its undo).
    void didSetBreakpoints();
    // None when the collection holds no breakpoint at all; otherwise the property-list forms
    // of the enabled ones (possibly none).
    std::optional<QVariantList> allEnabledBreakpointsPlist() const;

private:
    KVDocument* document() const;
    // The tab whose editor shows `gutter`; the selected tab when none does.
    WTTabModel* tabModelOfGutter(LXGutterView& gutter) const;

    KVMainWindowController& m_window;
};
