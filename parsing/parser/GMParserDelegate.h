// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

class GMAssembly;
class GMParser;

// A grammar's rule, in the grammar's own numbering (each grammar declares an enum of them).
using GMRuleId = int;

// The syntax callbacks a delegate may answer.
enum class GMParserCallback : unsigned {
    WillMatchLeaf = 1u << 0,
    DidMatchLeaf = 1u << 1,
    WillMatchInterior = 1u << 2,
    DidMatchInterior = 1u << 3,
    DidFailToMatch = 1u << 4,
};

// Receives a parse's events. Every callback is optional: a delegate says which ones it wants
// (`respondsToCallback`, `respondsToRule`), and the parser does no work for the others. Nothing
// is sent while the parser is inside a trial.
class GMParserDelegate {
public:
    virtual ~GMParserDelegate() = default;

    // Asked when the delegate is set and at the start of every parse.
    virtual bool respondsToCallback(GMParserCallback) const { return false; }
    // Asked before each rule action.
    virtual bool respondsToRule(GMRuleId) const { return false; }

    // Syntax grammars: a leaf rule (one that matches tokens) or interior rule (one made of
    // other rules) begins, or has matched its tokens, which lie on the assembly.
    virtual void parserWillMatchLeaf(GMParser&, const QString& /*ruleName*/) {}
    virtual void parserDidMatchLeaf(GMParser&, const QString& /*ruleName*/) {}
    virtual void parserWillMatchInterior(GMParser&, const QString& /*ruleName*/) {}
    virtual void parserDidMatchInterior(GMParser&, const QString& /*ruleName*/) {}
    // Action grammars: the rule has matched ("parser:didMatchRuleset:" and so on).
    virtual void parserDidMatchRule(GMParser&, GMRuleId, GMAssembly&) {}
    // Error recovery skipped tokens onto the assembly and stands on a token it can go on at.
    virtual void parserDidFailToMatch(GMParser&, GMAssembly&) {}
};
