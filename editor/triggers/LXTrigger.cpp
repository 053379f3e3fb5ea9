// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/triggers/LXTrigger.h"

#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"

namespace {

// The one tokenizer that reads templates: spaces come out as tokens so they are copied, "/"
// is a plain symbol, and "${" ... "}" is one delimited string.
GMTokenizer& templateTokenizer() {
    // Built on first use and never deleted. Every template is read through this one object, which
    // holds the current text, so two reads must not overlap.
    static GMTokenizer* tokenizer = [] {
        auto* t = new GMTokenizer();
        t->whitespaceState()->setReportsWhitespaceTokens(true);
        t->setTokenizerStateFromTo(t->symbolStatePtr(), '/', '/');
        t->setTokenizerStateFromTo(t->delimitStatePtr(), '$', '$');
        t->symbolState()->add(QStringLiteral("${"));
        t->delimitState()->addStartMarkerEndMarkerAllowedCharacterSet(QStringLiteral("${"),
                                                                      QStringLiteral("}"), std::nullopt);
        return t;
    }();
    return *tokenizer;
}

} // namespace

// Only a specifier given here turns exact matching on; one set or worked out later leaves the flag
// alone.
LXTrigger::LXTrigger(const QString& string, const QList<platform::Range>& ranges,
                     const std::optional<QString>& specifier)
    : m_string(string), m_ranges(ranges), m_specifier(specifier), m_wantsExactMatch(specifier.has_value()) {}

LXTrigger LXTrigger::triggerWithTemplateSpecifier(const QString& templateText,
                                                  const std::optional<QString>& specifier) {
    GMTokenizer& tokenizer = templateTokenizer();
    tokenizer.setString(templateText);
    QString output;
    QList<platform::Range> ranges;
    // `previousEnd` is where the last placeholder ended in the output, which makes each range
    // relative. "if (${a}) ${b}" becomes "if (a) b" with ranges (4, 1), (2, 1) and the closing (0,
    // 0).
    std::uint64_t previousEnd = 0;
    for (GMTokenPtr token = tokenizer.nextToken(); !token->isEOF(); token = tokenizer.nextToken()) {
        QString piece = token->stringValue();
        if (token->isDelimitedString()) {
            // "${" and "}" go; what stood between them is the placeholder.
            piece = piece.mid(2, piece.size() - 3);
            // The position is taken before the piece is appended, so it is the placeholder's
            // start. "${}" gives an empty range.
            const std::uint64_t position = std::uint64_t(output.size());
            ranges.append({position - previousEnd, std::uint64_t(piece.size())});
            previousEnd = position + std::uint64_t(piece.size());
        }
        output += piece;
    }
    tokenizer.setString(QString());
    // A template without placeholders still gets this one range, at the end of its text.
    ranges.append({std::uint64_t(output.size()) - previousEnd, 0});
    return LXTrigger(output, ranges, specifier);
}

QString LXTrigger::description() const {
    return QStringLiteral("<LXTrigger 0x%1 offset:%2 hasMore:%3 score:%4 %5>")
        .arg(quintptr(this), 0, 16)
        .arg(m_offset)
        .arg(hasMoreRanges() ? 1 : 0)
        .arg(m_score)
        .arg(m_string);
}

bool LXTrigger::operator==(const LXTrigger& other) const {
    return m_string == other.m_string && m_ranges == other.m_ranges &&
           m_wantsExactMatch == other.m_wantsExactMatch;
}

platform::Range LXTrigger::nextRange() {
    if (m_ranges.isEmpty())
        return {std::uint64_t(platform::NotFound), 0};
    // Past the last range the index stays put, so further calls give the same answer until the
    // index is set back.
    if (m_index >= std::uint64_t(m_ranges.size()))
        return {std::uint64_t(platform::NotFound), 0};
    return m_ranges.at(qsizetype(m_index++));
}

void LXTrigger::setNextRangeLocation(std::uint64_t location) {
    // This changes the range that nextRange() would hand out next, and does nothing once all are
    // used up.
    if (m_index < std::uint64_t(m_ranges.size()))
        m_ranges[qsizetype(m_index)].location = location;
}

void LXTrigger::incrementNextRangeLocationBy(std::int64_t amount) {
    if (m_index >= std::uint64_t(m_ranges.size()))
        return;
    // Never below the start: a caret range at offset 0 stays at 0 rather than wrapping.
    std::uint64_t& location = m_ranges[qsizetype(m_index)].location;
    // Adding a negative amount relies on unsigned wrap-around to subtract: location 5 with -3
    // gives 2, while -9 is caught by the test and gives 0.
    location = amount < 0 && std::uint64_t(-amount) > location ? 0 : location + std::uint64_t(amount);
}

const QString& LXTrigger::specifier() const {
    // "foo(a, b)" gives "foo(". The result is kept, so a later setString() does not change a
    // specifier already worked out.
    if (!m_specifier) {
        const qsizetype paren = m_string.indexOf(QLatin1Char('('));
        m_specifier = paren < 0 ? m_string : m_string.left(paren + 1);
    }
    return *m_specifier;
}
