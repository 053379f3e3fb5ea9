// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The combinator layer for grammars that decide by trial: every form answers whether it
// matched, so a failed trial is a false that goes back up, never an exception that unwinds
// the rules between. A rule body reads as the sequence it is:
//
//       bool ruleset_body()
//       {
//           return action(RuleRuleset, [this] {
//               return selectors_() && keep(KindOpenCurly) && decls_() && drop(KindCloseCurly);
//           });
//       }
//
// The forms mean what those of GMCombinators.h mean, and the parser's state moves the same
// way. A failure outside a trial (where the parse ends, since these grammars do not recover)
// leaves its texts in the parser's recognition exception; the grammar's start then gives it to
// the parse entry with throwRecognitionFailure(), which makes the error record of it.

#include "parsing/parser/GMCombinators.h"

#include <initializer_list>

using GMCheckedBlock = GMBlockOf<bool>;

struct GMCheckedAlternative {
    GMPrediction prediction;
    GMCheckedBlock body;
};

class GMCheckedCombinatorParser : public GMParser {
public:
    using GMParser::GMParser;

protected:
    template <typename Body> bool memo(GMMemoTable& table, Body&& body) {
        return checkedParseRuleWithMemo(body, table);
    }
    // The rule's action after its definition matched.
    template <typename Body> bool action(GMRuleId rule, Body&& body) {
        if (!body())
            return false;
        fireDelegateSelector(rule);
        return true;
    }

    bool keep(std::int64_t kind) { return checkedMatchDiscard(kind, false); }
    bool drop(std::int64_t kind) { return checkedMatchDiscard(kind, true); }

    bool predictChoice(const QString& ruleName, std::initializer_list<GMCheckedAlternative> alternatives) {
        for (const GMCheckedAlternative& a : alternatives) {
            if (a.prediction.holdsFor(*this))
                return a.body();
        }
        return failNoViableAlternative(ruleName);
    }
    bool trialChoice(const QString& ruleName, std::initializer_list<GMCheckedBlock> alternatives) {
        for (const GMCheckedBlock& a : alternatives) {
            if (checkedSpeculate(a))
                return a();
        }
        return failNoViableAlternative(ruleName);
    }
    bool optionalTrial(GMCheckedBlock body) { return !checkedSpeculate(body) || body(); }
    bool zeroOrMoreTrials(GMCheckedBlock body) {
        while (checkedSpeculate(body)) {
            if (!body())
                return false;
        }
        return true;
    }
    bool oneOrMorePredicted(const GMPrediction& prediction, GMCheckedBlock body) {
        do {
            if (!body())
                return false;
        } while (prediction.holdsFor(*this));
        return true;
    }
    // "Predicate failed" unless the test holds.
    template <typename Test> bool predicate(Test&& test) { return test() || failPredicate(); }
};
