// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXRuleEventRecorder.h"

#include "parsing/parser/GMAssembly.h"
#include "parsing/parser/GMParser.h"

#include <algorithm>
#include <memory>

// Turns a parser's rule callbacks into a record of events and the tokens each one accounts for.
// Did-callbacks and failures first move tokens off the assembly into m_pending; record() then
// hands them to the event by appending them to m_coloured, where the event refers to them by index
// and count. Will-callbacks leave the assembly alone. Events are either kept for trace() and
// colours() or passed straight to the sink. Call clear() before recording a separate parse, or old
// events and pending tokens mix with the new ones.
QString LXRuleEventRecorder::quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out.append(QLatin1String("\\\\"));
            break;
        case '"':
            out.append(QLatin1String("\\\""));
            break;
        case '\n':
            out.append(QLatin1String("\\n"));
            break;
        case '\r':
            out.append(QLatin1String("\\r"));
            break;
        case '\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate())
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Empties the stack, oldest token first, so the next call finds only what was pushed after this
// one. Null tokens are skipped.
void LXRuleEventRecorder::takeFrom(GMAssembly& assembly) {
    // With nothing below the consumed tokens, their handles can be used directly, without a
    // QVariant for each.
    if (assembly.onlyConsumedOnStack()) {
        std::vector<GMTokenPtr>& tokens = assembly.consumedOnTop();
        for (GMTokenPtr& token : tokens) {
            if (!token)
                continue;
            // Copied, not moved, because the same handle may still go into m_taken below.
            if (!token->isWhitespace())
                m_pending.push_back(token);
            if (!m_sink)
                m_taken.append(std::move(token));
        }
        tokens.clear();
        return;
    }
    // stack() first puts the consumed tokens above the older objects, so one loop sees everything
    // in push order.
    QVariantList& stack = assembly.stack();
    if (stack.isEmpty())
        return;
    // The stack is emptied, so each token is moved out of its value rather than copied.
    const QMetaType tokenType = QMetaType::fromType<GMTokenPtr>();
    for (QVariant& object : stack) {
        // The cast below is valid only for a QVariant holding exactly a GMTokenPtr. Other objects
        // are dropped when the stack is cleared.
        if (object.metaType() != tokenType)
            continue;
        GMTokenPtr token = std::move(*static_cast<GMTokenPtr*>(object.data()));
        if (!token)
            continue;
        if (!token->isWhitespace())
            m_pending.push_back(token);
        if (!m_sink)
            m_taken.append(std::move(token));
    }
    stack.clear();
}

// firstToken is the size of m_coloured before any token is added, so the event's tokens form one
// run from there. If an interior rule matches "def" directly and a leaf rule inside it matches
// "foo", m_pending is [def, foo] at the leaf's did-event: the leaf takes foo, and def waits for
// the interior rule's did-event.
void LXRuleEventRecorder::record(EventType type, const QString& ruleName) {
    Event event{ruleName, std::uint32_t(m_coloured.size()), 0, type};
    switch (type) {
    case EventType::DidMatchLeaf:
        // A leaf's token is the last one pushed; tokens below it belong to the rule around it.
        if (!m_pending.empty()) {
            m_coloured.push_back(std::move(m_pending.back()));
            m_pending.pop_back();
            event.tokenCount = 1;
        }
        break;
    case EventType::DidMatchInterior:
    case EventType::DidFailToMatch:
        // Whatever no leaf has claimed goes to this event, in push order.
        event.tokenCount = std::uint32_t(m_pending.size());
        for (GMTokenPtr& token : m_pending)
            m_coloured.push_back(std::move(token));
        m_pending.clear();
        break;
    default:
        break;
    }
    // The span points into m_coloured, which is emptied right after the call, so a sink must copy
    // the handles it wants to keep. The next event then starts at index 0 again.
    if (m_sink) {
        m_sink(event, tokensOf(event));
        m_coloured.clear();
        return;
    }
    m_events.push_back(std::move(event));
}

void LXRuleEventRecorder::parserWillMatchLeaf(GMParser&, const QString& ruleName) {
    record(EventType::WillMatchLeaf, ruleName);
}

// Taking comes before recording; otherwise the token just matched would still be on the assembly
// and the event would miss it.
void LXRuleEventRecorder::parserDidMatchLeaf(GMParser& parser, const QString& ruleName) {
    if (parser.assembly())
        takeFrom(*parser.assembly());
    record(EventType::DidMatchLeaf, ruleName);
}

void LXRuleEventRecorder::parserWillMatchInterior(GMParser&, const QString& ruleName) {
    record(EventType::WillMatchInterior, ruleName);
}

void LXRuleEventRecorder::parserDidMatchInterior(GMParser& parser, const QString& ruleName) {
    if (parser.assembly())
        takeFrom(*parser.assembly());
    record(EventType::DidMatchInterior, ruleName);
}

// Tokens left pending by rules that did not finish are counted under this event too, ahead of
// those taken here.
void LXRuleEventRecorder::parserDidFailToMatch(GMParser&, GMAssembly& assembly) {
    takeFrom(assembly);
    record(EventType::DidFailToMatch, QString());
}

// A result that holds no assembly gives a null pointer and is ignored. No event is recorded, so
// these tokens never reach trace() or colours().
void LXRuleEventRecorder::finishWithResult(const QVariant& parseResult) {
    if (const auto assembly = parseResult.value<std::shared_ptr<GMAssembly>>())
        takeFrom(*assembly);
}

// The sink stays set.
void LXRuleEventRecorder::clear() {
    m_events.clear();
    m_coloured.clear();
    m_taken.clear();
    m_pending.clear();
}

QString LXRuleEventRecorder::eventCode(const Event& event) {
    switch (event.type) {
    case EventType::WillMatchLeaf:
        return QLatin1String("W-L ") + event.ruleName;
    case EventType::DidMatchLeaf:
        return QLatin1String("D-L ") + event.ruleName;
    case EventType::WillMatchInterior:
        return QLatin1String("W-I ") + event.ruleName;
    case EventType::DidMatchInterior:
        return QLatin1String("D-I ") + event.ruleName;
    case EventType::DidFailToMatch:
        return QStringLiteral("FAIL");
    }
    return QString();
}

// A leaf event with one token gives a line such as: D-L functionName "foo". Will-events have an
// empty span, so their line ends after the rule name.
void LXRuleEventRecorder::appendTraceLine(QString& out, const Event& event,
                                          std::span<const GMTokenPtr> tokens) {
    switch (event.type) {
    case EventType::WillMatchLeaf:
        out.append(QLatin1String("W-L ")).append(event.ruleName);
        break;
    case EventType::DidMatchLeaf:
        out.append(QLatin1String("D-L ")).append(event.ruleName);
        break;
    case EventType::WillMatchInterior:
        out.append(QLatin1String("W-I ")).append(event.ruleName);
        break;
    case EventType::DidMatchInterior:
        out.append(QLatin1String("D-I ")).append(event.ruleName);
        break;
    case EventType::DidFailToMatch:
        out.append(QLatin1String("FAIL"));
        break;
    }
    for (const GMTokenPtr& token : tokens) {
        out.append(u' ');
        out.append(quoted(token->stringValue()));
    }
    out.append(u'\n');
}

QString LXRuleEventRecorder::trace() const {
    QString out;
    for (const Event& event : m_events)
        appendTraceLine(out, event, tokensOf(event));
    return out;
}

// Events are not in text order, since an interior rule's own tokens are recorded after those of
// the leaves inside it. With foo at offset 4 recorded before def at offset 0, sorting puts def
// first.
QString LXRuleEventRecorder::colours() const {
    struct Coloured {
        std::uint64_t offset;
        QString text;
    };
    std::vector<Coloured> coloured;
    for (const Event& event : m_events) {
        const QString name =
            event.type == EventType::DidFailToMatch ? QStringLiteral("skip") : event.ruleName;
        for (const GMTokenPtr& token : tokensOf(event))
            coloured.push_back({token->offset(), name + u'=' + token->stringValue()});
    }
    // Stable, so tokens with equal offsets keep the order of their events.
    std::stable_sort(coloured.begin(), coloured.end(),
                     [](const Coloured& a, const Coloured& b) { return a.offset < b.offset; });
    QStringList parts;
    for (const Coloured& c : coloured)
        parts.append(c.text);
    return parts.join(u' ');
}
