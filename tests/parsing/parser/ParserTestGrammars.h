// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The grammars and delegate the parser runtime's tests drive it with.

#include "parsing/parser/GMCheckedCombinators.h"
#include "parsing/parser/GMCombinators.h"
#include "parsing/tokenizer/GMTokenizer.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace korvane::testing {

// A parser whose start runs a script, so tests can drive the runtime step by step.
class ScriptedParser : public GMCombinatorParser {
public:
    using GMCombinatorParser::drop;
    using GMCombinatorParser::GMCombinatorParser;
    using GMCombinatorParser::interior;
    using GMCombinatorParser::keep;
    using GMCombinatorParser::leaf;
    using GMCombinatorParser::memo;
    using GMCombinatorParser::recoveryPoint;

    // Set before parsing. If it is empty, start matches nothing and returns at once.
    std::function<void(ScriptedParser&)> script;

protected:
    void start() override {
        if (script)
            script(*this);
    }
};

// Records what a delegate hears, as "will-leaf:name" and so on.
class RecordingDelegate : public GMParserDelegate {
public:
    // One bit for each callback, all set by default. A test that wants to hear less assigns just
    // the bits it needs.
    unsigned answered = ~0u;
    QStringList events;
    // Optional hook, run after the event has been recorded. It receives the live assembly and may
    // change it, for example by setting a target.
    std::function<void(GMParser&, GMRuleId, GMAssembly&)> onRule;
    std::function<void(GMAssembly&)> onFail;

    bool respondsToCallback(GMParserCallback c) const override { return answered & unsigned(c); }
    // Rules are answered whatever the bits above say, so rule events arrive even when the other
    // callbacks are muted.
    bool respondsToRule(GMRuleId) const override { return true; }
    void parserWillMatchLeaf(GMParser&, const QString& r) override { events << "will-leaf:" + r; }
    void parserDidMatchLeaf(GMParser&, const QString& r) override { events << "did-leaf:" + r; }
    void parserWillMatchInterior(GMParser&, const QString& r) override { events << "will-interior:" + r; }
    void parserDidMatchInterior(GMParser&, const QString& r) override { events << "did-interior:" + r; }
    void parserDidMatchRule(GMParser& p, GMRuleId rule, GMAssembly& a) override {
        events << QStringLiteral("rule:%1").arg(rule);
        if (onRule)
            onRule(p, rule, a);
    }
    void parserDidFailToMatch(GMParser&, GMAssembly& a) override {
        // The stack size goes into the event, so a test can see how much had been gathered when
        // the failure was reported.
        events << QStringLiteral("fail:%1").arg(a.stack().size());
        if (onFail)
            onFail(a);
    }
};

// A small list grammar on the combinator layer:
//   start : list EOF                 (inside a recovery point on EOF when `recovering`)
//   list  : "(" items? ")"           interior, action RuleList
//   items : item ("," item)*         by trial
//   item  : Number | Word | list     by prediction; the words "bad" fail a predicate
//   call  : Word "(" items? ")"      tried before item inside items (memo at work)
class ListGrammar : public GMCombinatorParser {
public:
    // These numbers appear in recorded events such as "rule:2" for an item. Reordering them
    // changes the strings the tests expect.
    enum Rule : GMRuleId { RuleList, RuleItems, RuleItem, RuleCall };
    // The values run 14, 15, 16, and CheckedListGrammar registers the same ones, so both grammars
    // see equal kinds for equal texts.
    enum Kind : std::int64_t { KindOpen = 14, KindClose, KindComma };

    explicit ListGrammar(GMParserDelegate* d = nullptr) : GMCombinatorParser(d) {
        setStartRuleName(QStringLiteral("list"));
        addTokenKind(QStringLiteral("("), KindOpen);
        addTokenKind(QStringLiteral(")"), KindClose);
        addTokenKind(QStringLiteral(","), KindComma);
    }

    // Only chooses the form of the start rule. Skipping to the end also needs
    // setEnableAutomaticErrorRecovery(true) on the parser.
    bool recovering = false;
    // Counts runs of the item body, failed ones included. An answer from the memo adds nothing,
    // which makes the memo's work visible to tests.
    int itemBodies = 0;
    // One table for each rule, because entries are keyed by token index alone and would be
    // confused between rules sharing a table.
    GMMemoTable list_memo, items_memo, item_memo, call_memo;

protected:
    void start() override {
        execute([this] {
            if (tokenizer())
                tokenizer()->symbolState(); // the set-up point; the standard configuration suffices
        });
        // The body matches the end itself, so the last lambda is needed only after a recovery,
        // when the skipping has stopped in front of the end.
        if (recovering)
            recoveryPoint(
                GMTokenKindEOF,
                [this] {
                    list_();
                    matchEOF(true);
                },
                [this] { matchEOF(true); });
        else {
            list_();
            matchEOF(true);
        }
    }

private:
    void list_() {
        memo(list_memo, [this] { list_body(); });
    }
    void list_body() {
        // The action stays inside the memo. That loses no action: the memo can replace the body
        // only in a trial, and no action runs there.
        action(RuleList, [this] {
            interior(QStringLiteral("list"), [this] {
                keep(KindOpen);
                // If the items fail in the trial, nothing is taken and the ")" is tried at the
                // same place. That makes "()" valid.
                optionalTrial([this] { items_(); });
                drop(KindClose);
            });
        });
    }
    void items_() {
        memo(items_memo, [this] { action(RuleItems, [this] { items_body(); }); });
    }
    void items_body() {
        // A call has to be tried before an item. For "b(1)" an item would succeed with "b" alone
        // and leave the "(" for the list to fail on.
        trialChoice(QStringLiteral("items"), {[this] { call_(); }, [this] { item_(); }});
        // The comma and the item after it form one trial. In "(1, )" the item fails, so the comma
        // is given back too, and the list then fails at the comma and not at the ")".
        zeroOrMoreTrials([this] {
            drop(KindComma);
            trialChoice(QStringLiteral("items"), {[this] { call_(); }, [this] { item_(); }});
        });
    }
    void call_() {
        memo(call_memo, [this] {
            action(RuleCall, [this] {
                // The word and the "(" stay on the stack, so "b(1)" leaves b, (, 1.
                keep(GMTokenKindWord);
                keep(KindOpen);
                optionalTrial([this] { items_(); });
                drop(KindClose);
            });
        });
    }
    void item_() {
        memo(item_memo, [this] { item_body(); });
    }
    void item_body() {
        ++itemBodies;
        action(RuleItem, [this] {
            // One token of lookahead is enough, as the three alternatives begin with different
            // kinds.
            predictChoice(
                QStringLiteral("item"),
                {
                    {{GMTokenKindNumber},
                     [this] { leaf(QStringLiteral("number"), [this] { keep(GMTokenKindNumber); }); }},
                    {{GMTokenKindWord},
                     [this] {
                         // Looks at the text of the next token before it is taken, so "bad" is
                         // refused while it is still unread.
                         predicate([this] { return LS(1) != QStringLiteral("bad"); });
                         leaf(QStringLiteral("word"), [this] { keep(GMTokenKindWord); });
                     }},
                    {{KindOpen}, [this] { list_(); }},
                });
        });
    }
};

// ListGrammar's rules on the checked forms, without its syntax callbacks and recovery: the
// same actions, memo and failures, with every failure an answer instead of an exception.
class CheckedListGrammar : public GMCheckedCombinatorParser {
public:
    explicit CheckedListGrammar(GMParserDelegate* d = nullptr) : GMCheckedCombinatorParser(d) {
        addTokenKind(QStringLiteral("("), ListGrammar::KindOpen);
        addTokenKind(QStringLiteral(")"), ListGrammar::KindClose);
        addTokenKind(QStringLiteral(","), ListGrammar::KindComma);
    }

    int itemBodies = 0;
    GMMemoTable list_memo, items_memo, item_memo, call_memo;

protected:
    void start() override {
        // The rules below answer false on failure, and only here does that become an exception.
        // Dropping the end kind makes text after the list, as in "(1) 2", a failure.
        if (!list_() || !drop(GMTokenKindEOF))
            throwRecognitionFailure();
    }

private:
    bool list_() {
        return memo(list_memo, [this] {
            return action(ListGrammar::RuleList, [this] {
                // The && chain is the sequence: the first part that answers false stops the ones
                // after it. Each lambda must pass its answer on, or a failure would be lost.
                return keep(ListGrammar::KindOpen) && optionalTrial([this] { return items_(); }) &&
                       drop(ListGrammar::KindClose);
            });
        });
    }
    bool items_() {
        return memo(items_memo,
                    [this] { return action(ListGrammar::RuleItems, [this] { return items_body(); }); });
    }
    // Shared by the first item and those after a comma, with the call tried first as in
    // ListGrammar.
    bool oneItem() {
        return trialChoice(QStringLiteral("items"), {[this] { return call_(); }, [this] { return item_(); }});
    }
    bool items_body() {
        return oneItem() && zeroOrMoreTrials([this] { return drop(ListGrammar::KindComma) && oneItem(); });
    }
    bool call_() {
        return memo(call_memo, [this] {
            return action(ListGrammar::RuleCall, [this] {
                return keep(GMTokenKindWord) && keep(ListGrammar::KindOpen) &&
                       optionalTrial([this] { return items_(); }) && drop(ListGrammar::KindClose);
            });
        });
    }
    bool item_() {
        return memo(item_memo, [this] {
            // Counted inside the memo and before any matching, at the same point as in
            // ListGrammar, so the two counts can be compared.
            ++itemBodies;
            return action(ListGrammar::RuleItem, [this] {
                return predictChoice(QStringLiteral("item"),
                                     {
                                         {{GMTokenKindNumber}, [this] { return keep(GMTokenKindNumber); }},
                                         {{GMTokenKindWord},
                                          [this] {
                                              // The predicate must stand before the keep, since it
                                              // reads the next token and not the one just taken.
                                              return predicate(
                                                         [this] { return LS(1) != QStringLiteral("bad"); }) &&
                                                     keep(GMTokenKindWord);
                                          }},
                                         {{ListGrammar::KindOpen}, [this] { return list_(); }},
                                     });
            });
        });
    }
};

// Lists the stack from bottom to top, so the first text belongs to the oldest object.
inline QStringList stackTexts(const GMAssembly& a) {
    QStringList out;
    for (const QVariant& o : a.stack())
        out << GMAssembly::descriptionOfObject(o);
    return out;
}

// Answers a null pointer when the result holds no assembly, as after a failed parse or when a
// target was set, so callers check it before use.
inline std::shared_ptr<GMAssembly> assemblyOf(const QVariant& result) {
    return result.value<std::shared_ptr<GMAssembly>>();
}

} // namespace korvane::testing
