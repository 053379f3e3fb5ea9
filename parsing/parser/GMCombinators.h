// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The small layer grammars are written on: each rule body is a few readable lines.
//
//   class LXExampleParser : public GMCombinatorParser {
//   public:
//       enum Rule : GMRuleId { RuleDecl, RuleValue };
//       enum Kind : std::int64_t { KindColon = 14, KindSemi, KindFont };
//       explicit LXExampleParser(GMParserDelegate* d) : GMCombinatorParser(d)
//       {
//           setStartRuleName(QStringLiteral("decl"));
//           addTokenKind(QStringLiteral(":"), KindColon);   // kinds in order, from 14
//           addTokenKind(QStringLiteral(";"), KindSemi);
//           addTokenKind(QStringLiteral("font"), KindFont);
//       }
//       GMMemoTable decl_memo;                               // one table per rule
//       GMMemoTable value_memo;
//
//   protected:
//       void start() override
//       {
//           execute([this] { if (tokenizer()) setUpTokenizer(); });   // set-up: real pass only
//           decl_();
//           matchEOF(true);
//           // or, recovering from any failure at the end of input:
//           // recoveryPoint(GMTokenKindEOF, [this] { decl_(); matchEOF(true); },
//           //                               [this] { matchEOF(true); });
//       }
//
//   private:
//       // Memo entry: every use of a rule goes through it.
//       void decl_() { memo(decl_memo, [this] { decl_body(); }); }
//       void decl_body()
//       {
//           action(RuleDecl, [this] {                      // sends the rule's action after it
//               // interior(QStringLiteral("decl"), [this] { ... });  (syntax grammars;
//               // leaf(...) for rules that match tokens directly)
//               predictChoice(QStringLiteral("decl"), {     // choice by prediction
//                   {{GMTokenKindWord}, [this] { keep(GMTokenKindWord); }},
//                   {{KindFont}, [this] { keep(KindFont); }},
//               });
//               drop(KindColon);                            // matched, not kept on the stack
//               trialChoice(QStringLiteral("decl"), {       // choice by trial
//                   [this] { value_(); },
//                   [this] { keep(GMTokenKindQuotedString); },
//               });
//               optionalTrial([this] { value_(); });           // at most once, by trial
//               zeroOrMoreTrials([this] { drop(KindSemi); });  // loop by trial
//               zeroOrMorePredicted({KindSemi}, [this] { drop(KindSemi); });  // loop by prediction
//               predicate([this] { return LS(1).startsWith(QLatin1Char('#')); });
//           });
//       }
//       void value_() { memo(value_memo, [this] { value_body(); }); }
//       void value_body() { action(RuleValue, [this] { keep(GMTokenKindNumber); }); }
//   };
//
// Long prediction lists can be a GMKindSet kept by the grammar (`{builtinKinds, [this] {...}}`).
// A grammar does not override clearMemo(): the runtime empties exactly the tables it wrote.

#include "parsing/parser/GMParser.h"

#include <initializer_list>
#include <memory>
#include <type_traits>

// A non-owning reference to a callable taking nothing and answering R, valid for the
// statement that made it.
template <typename R> class GMBlockOf {
public:
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, GMBlockOf>>>
    GMBlockOf(F&& f) // NOLINT: implicit, so that lambdas pass straight in
        : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          m_call([](void* o) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(); }) {}
    R operator()() const { return m_call(m_object); }

private:
    void* m_object;
    R (*m_call)(void*);
};
using GMBlock = GMBlockOf<void>;

// The kinds that predict an alternative: a short list, or a set the grammar keeps.
class GMPrediction {
public:
    GMPrediction(std::initializer_list<std::int64_t> kinds) : m_kinds(kinds) {}
    GMPrediction(const GMKindSet& set) : m_set(&set) {}
    bool holdsFor(GMParser& parser) const {
        return m_set ? parser.predicts(*m_set) : parser.predicts(m_kinds);
    }

private:
    std::initializer_list<std::int64_t> m_kinds;
    const GMKindSet* m_set = nullptr;
};

struct GMAlternative {
    GMPrediction prediction;
    GMBlock body;
};

class GMCombinatorParser : public GMParser {
public:
    using GMParser::GMParser;

protected:
    // A memo entry: parseRuleWithMemo over the rule's body. These four take the body itself,
    // not a GMBlock, so that it is called directly: every token passes through several rules.
    template <typename Body> void memo(GMMemoTable& table, Body&& body) { parseRuleWithMemo(body, table); }

    // Syntax grammars: the will- and did-callbacks around a rule's definition. The did-callback
    // is sent only when the definition matched.
    template <typename Body> void leaf(const QString& ruleName, Body&& body) {
        fireSyntaxSelectorWithRuleName(GMParserCallback::WillMatchLeaf, ruleName);
        body();
        fireSyntaxSelectorWithRuleName(GMParserCallback::DidMatchLeaf, ruleName);
    }
    template <typename Body> void interior(const QString& ruleName, Body&& body) {
        fireSyntaxSelectorWithRuleName(GMParserCallback::WillMatchInterior, ruleName);
        body();
        fireSyntaxSelectorWithRuleName(GMParserCallback::DidMatchInterior, ruleName);
    }
    // Action grammars: the rule's action after its definition matched.
    template <typename Body> void action(GMRuleId rule, Body&& body) {
        body();
        fireDelegateSelector(rule);
    }

    // One token of the kind, kept on the assembly or dropped from it.
    void keep(std::int64_t kind) { matchDiscard(kind, false); }
    void drop(std::int64_t kind) { matchDiscard(kind, true); }

    // The first alternative whose prediction holds for the next token; none raises "No viable
    // alternative found in rule '<ruleName>'.".
    void predictChoice(const QString& ruleName, std::initializer_list<GMAlternative> alternatives) {
        for (const GMAlternative& a : alternatives) {
            if (a.prediction.holdsFor(*this)) {
                a.body();
                return;
            }
        }
        raiseNoViableAlternative(ruleName);
    }
    // The first alternative that parses as a trial, then run for real.
    void trialChoice(const QString& ruleName, std::initializer_list<GMBlock> alternatives) {
        for (const GMBlock& a : alternatives) {
            if (speculate(a)) {
                a();
                return;
            }
        }
        raiseNoViableAlternative(ruleName);
    }
    void optionalTrial(GMBlock body) {
        if (speculate(body))
            body();
    }
    void optionalPredicted(const GMPrediction& prediction, GMBlock body) {
        if (prediction.holdsFor(*this))
            body();
    }
    void zeroOrMoreTrials(GMBlock body) {
        while (speculate(body))
            body();
    }
    void zeroOrMorePredicted(const GMPrediction& prediction, GMBlock body) {
        while (prediction.holdsFor(*this))
            body();
    }
    void oneOrMorePredicted(const GMPrediction& prediction, GMBlock body) {
        do
            body();
        while (prediction.holdsFor(*this));
    }
    // Raises "Predicate failed" unless the test holds.
    template <typename Test> void predicate(Test&& test) { testAndThrow(test); }
    // A recovery point: on a failure inside `block`, skip to a kind of the follow set and run
    // `completion` (only while automatic error recovery is on; otherwise the failure goes on).
    void recoveryPoint(std::int64_t kind, GMBlock block, GMBlock completion) {
        tryAndRecoverBlockCompletion(kind, block, completion);
    }
};
