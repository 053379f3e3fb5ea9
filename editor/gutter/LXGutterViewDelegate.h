// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/breakpoints/LXBreakpoint.h"
#include "model/breakpoints/LXLineChange.h"
#include "parsing/grammars/minicss/LXTextStyle.h"

#include <QMap>
#include <QString>

#include <optional>

class LXGutterView;

// The owner of the breakpoints a gutter shows (the workspace window). Every operation is called
// without asking first.
class LXGutterViewDelegate {
public:
    virtual ~LXGutterViewDelegate() = default;

    // Keep the current breakpoints, so that the coming change can be undone.
    virtual void captureBreakpointsForUndoInGutterView(LXGutterView& gutter) = 0;
    virtual void gutterViewDidAddBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) = 0;
    virtual void gutterViewDidRemoveBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) = 0;
    // Flip the enabled state of the stored breakpoint equal to `breakpoint`.
    virtual void gutterViewDidToggleBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) = 0;
    // The file name new breakpoints carry.
    virtual QString filePathForGutterView(LXGutterView& gutter) = 0;
    // The file's breakpoints by line, or none.
    virtual std::optional<QMap<quint64, LXBreakpoint>> breakpointsForGutterView(LXGutterView& gutter) = 0;
    // Whether breakpoints are active for the project.
    virtual bool breakpointsEnabledForGutterView(LXGutterView& gutter) = 0;
    // An edit of the gutter's text renumbered its lines (`change`): the breakpoints of its file
    // follow. Called for edits the user makes, not for undo and redo, which restore the
    // breakpoints they changed themselves.
    virtual void gutterViewDidChangeLines(LXGutterView& gutter, const LXLineChange& change) = 0;
};
