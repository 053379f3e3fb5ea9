// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// The editing markers of a grammar, as its parser names them: the text view pairs brackets,
// comments lines out and indents blocks by them. All empty for a text without a grammar.
struct LXGrammarMarkers {
    QString statementTerminator;
    QString singleLineComment;
    QString multiLineCommentStart;
    QString multiLineCommentEnd;
    QString blockStart;
    QString blockEnd;
    // Openers and closers alternating, separated by blanks: "( ) [ ] { }".
    QString braces;
};
