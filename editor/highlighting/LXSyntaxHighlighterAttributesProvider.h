// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXTextStyle.h"

#include <QString>

class LXSyntaxHighlighter;

// Where a highlighter gets the styles (selector to style) to highlight a grammar with.
class LXSyntaxHighlighterAttributesProvider {
public:
    virtual ~LXSyntaxHighlighterAttributesProvider() = default;
    virtual LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter& highlighter,
                                                                     const QString& grammarName) = 0;
    // The distance between tab stops that goes with those styles, in points; 0 leaves the
    // text view's own.
    virtual double syntaxHighlighterDefaultTabInterval(LXSyntaxHighlighter& highlighter) {
        (void)highlighter;
        return 0;
    }
};
