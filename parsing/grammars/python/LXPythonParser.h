// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/python/LXPythonTables.h"
#include "parsing/parser/GMCombinators.h"

#include <QString>

#include <array>

// The Python highlighting grammar ("py"). It builds no tree: it classifies every token, and
// the short runs that make class and function headers, and tells its delegate the rule each
// begins and has matched; the rule names are the selectors of the theme's styles. It also
// knows the debugger's "(Pdb)" prompt and its "***" error lines, since the console and the
// interpreter panes are coloured with it too.
//
// One parser serves many parses: each parse applies the tokenizer set-up again to the same
// tokenizer, and a failure that no class or function header absorbs skips to the end of the
// text, so a parse never fails while automatic error recovery is on.
class LXPythonParser : public GMCombinatorParser {
public:
    explicit LXPythonParser(GMParserDelegate* delegate = nullptr);

    using Rule = LXPythonTables::Rule;
    // The rule's name, as the delegate receives it.
    static const QString& ruleName(Rule rule) { return s_ruleNames[std::size_t(rule)]; }

protected:
    void start() override;

private:
    // Made as the program starts, so that a rule event's name costs one read.
    static const std::array<QString, LXPythonTables::ruleCount> s_ruleNames;
    using RuleEntry = void (LXPythonParser::*)();
    // The memo entry of the one-token leaf rule of each grammar kind (none for kinds that a
    // choice rule matches directly), indexed by kind minus 14.
    static const RuleEntry leafEntryByKind[LXPythonTables::kindCount];
    // Enters the leaf rule of the next token's kind; false when that kind has none.
    bool enterLeafOfNextKind();

    void applyTokenizerSetUp();

    // The n-th token ahead that is not whitespace, seen without consuming anything; valid
    // until the lookahead grows.
    const GMToken& significantAhead(int n);
    // Whether the next word is a soft keyword here: match or case beginning a statement whose
    // line ends with its colon, or the wildcard "_" right after such a case.
    bool nextWordIsSoftKeyword(bool afterCase);
    // Whether the next built-in name is the `type` of a `type X = ...` statement.
    bool nextBuiltinBeginsTypeStatement();
    // Whether only blanks stand between the token and the start of its line (or a ";").
    bool beginsStatement(const GMToken& token);
    // Whether the logical line of the next token ends with a colon, after at least one token.
    // With `bodyMayFollow` a colon outside brackets that has at least one token before it is
    // enough, whatever follows it on the line (`case 0: return x`).
    bool logicalLineEndsWithColon(bool bodyMayFollow);

    // Inside a class or function header: the comments before a parameter, and the ordinary
    // code after it (annotation, default value, keyword argument) up to the "," or ")" that
    // ends it, with brackets inside it kept together. Both stop at a keyword that can only
    // begin a statement, where the header has been left unfinished.
    void headerComments();
    void headerCode();
    // The header's ")", unless a statement keyword ends it first.
    void closeHeader();
    void classParameter();
    void functionParameter();
    // The name a class or function header defines: a word, or a built-in name used as one.
    void keepDefinedName();

    // The next word is a soft keyword that `keyword` takes (set by `element`).
    bool m_softKeywordNext = false;
    // The last element was the `case` of a case clause.
    bool m_afterCase = false;

#include "parsing/grammars/python/LXPythonParserRules.inc"
};
