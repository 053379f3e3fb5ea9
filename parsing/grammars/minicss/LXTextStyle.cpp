// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/minicss/LXTextStyle.h"

// Merges entry by entry: one set in `other` wins, one absent there keeps the value it has here, so
// adding blocks in order lets the last declaration win.
void LXCSSProperties::addEntriesFrom(const LXCSSProperties& other) {
    if (other.color)
        color = other.color;
    if (other.backgroundColor)
        backgroundColor = other.backgroundColor;
    if (other.background)
        background = other.background;
    if (other.fontFamily)
        fontFamily = other.fontFamily;
    if (other.fontSize)
        fontSize = other.fontSize;
    if (other.fontStyle)
        fontStyle = other.fontStyle;
}
