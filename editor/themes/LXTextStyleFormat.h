// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXTextStyle.h"

#include <QColor>
#include <QTextCharFormat>

#include <optional>

// A style's colour as the editor paints it, and a colour the editor chose as a style's.
QColor LXQColorOf(const LXColor& colour);
std::optional<QColor> LXQColorOf(const std::optional<LXColor>& colour);
LXColor LXColorOf(const QColor& colour);

// The text format a theme style paints with: its font (only what the style specifies), colours,
// bold, italic and underline. Every editor, the shell and the console paint through it.
QTextCharFormat LXCharFormatForStyle(const LXTextStylePtr& style);

// The same, for a style laid over text written with another style (a highlighting run): a style
// without background shows none, rather than the background the text was written with (an
// earlier theme's, after a theme change). A background equal to `viewBackground`, the colour the
// view paints behind all text anyway, is left out too, so that what the view draws beneath the
// text (the debugger's line band) shows through it.
QTextCharFormat LXLayoutFormatForStyle(const LXTextStylePtr& style,
                                       const std::optional<QColor>& viewBackground = {});

// A colour `amount` of the way from one colour to another: the shades of a theme's text colour
// over its background that the gutter and the lists beside the text are drawn in.
QColor LXMixedColor(const QColor& from, const QColor& to, double amount);
