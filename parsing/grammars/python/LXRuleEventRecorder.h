// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/parser/GMParserDelegate.h"
#include "parsing/tokenizer/GMToken.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A syntax-grammar delegate that keeps every rule event of a parse and the tokens each one
// colours, taking them off the assembly as the highlighter does: a leaf rule's did-event takes
// the token it matched, an interior rule's did-event the tokens it matched directly, and a
// recovery the tokens it skipped. Whitespace tokens are taken too but colour nothing. For the
// trace tool, the grammar tests and the benchmarks.
class LXRuleEventRecorder : public GMParserDelegate {
public:
    enum class EventType : std::uint8_t {
        WillMatchLeaf,
        DidMatchLeaf,
        WillMatchInterior,
        DidMatchInterior,
        DidFailToMatch
    };

    // Small, since a parse records about one event for every two or three characters.
    struct Event {
        QString ruleName; // empty for DidFailToMatch
        // What the event colours (did-events and recoveries): tokensOf() gives them.
        std::uint32_t firstToken = 0;
        std::uint32_t tokenCount = 0;
        EventType type;
    };

    bool respondsToCallback(GMParserCallback) const override { return true; }
    void parserWillMatchLeaf(GMParser&, const QString& ruleName) override;
    void parserDidMatchLeaf(GMParser& parser, const QString& ruleName) override;
    void parserWillMatchInterior(GMParser&, const QString& ruleName) override;
    void parserDidMatchInterior(GMParser& parser, const QString& ruleName) override;
    void parserDidFailToMatch(GMParser&, GMAssembly& assembly) override;

    // With a sink, each event is handed on as it happens, with the tokens it colours, and
    // nothing is kept (events(), takenTokens() and the texts stay empty): a trace of a large
    // file then takes memory for the parse alone, not for every token and event of it.
    using EventSink = std::function<void(const Event& event, std::span<const GMTokenPtr> tokens)>;
    void setEventSink(EventSink sink) { m_sink = std::move(sink); }
    // Appends an event's trace line (code, then its tokens' texts, each quoted()) to `out`.
    static void appendTraceLine(QString& out, const Event& event, std::span<const GMTokenPtr> tokens);

    // Takes the tokens still on the assembly a parse returned (trailing whitespace, say).
    void finishWithResult(const QVariant& parseResult);
    void clear();

    const std::vector<Event>& events() const { return m_events; }
    std::span<const GMTokenPtr> tokensOf(const Event& event) const {
        return std::span<const GMTokenPtr>(m_coloured).subspan(event.firstToken, event.tokenCount);
    }
    // Every token taken off the assembly, in the order the parser pushed them.
    const QList<GMTokenPtr>& takenTokens() const { return m_taken; }

    // "W-I program", "D-L functionName", "FAIL": the will/did, leaf/interior code and the rule.
    static QString eventCode(const Event& event);
    // One line per event: its code, then for events that colour tokens their texts, each
    // quoted().
    QString trace() const;
    // The text in double quotes with backslash, quote, line feed, carriage return and tab
    // escaped, and other control characters and lone surrogates as \uXXXX.
    static QString quoted(const QString& text);
    // "rule=text" for every coloured token in text order, separated by spaces; skipped
    // tokens appear as "skip=text".
    QString colours() const;

private:
    void takeFrom(GMAssembly& assembly);
    void record(EventType type, const QString& ruleName);

    std::vector<Event> m_events;
    // The tokens of the events, each event's in one run.
    std::vector<GMTokenPtr> m_coloured;
    QList<GMTokenPtr> m_taken;
    // Taken off the assembly but not yet coloured by an event.
    std::vector<GMTokenPtr> m_pending;
    EventSink m_sink;
};
