// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXPythonStringState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

namespace {

constexpr GMChar doubleQuote = '"';
constexpr GMChar apostrophe = '\'';

bool isQuote(GMChar c) {
    return c == doubleQuote || c == apostrophe;
}

// The array follows the order of the Form enum, since callers index it with a Form value; the two
// must change together.
const QString& formText(int form) {
    static const QString forms[] = {QStringLiteral("\""), QStringLiteral("\"\"\""), QStringLiteral("'"),
                                    QStringLiteral("'''")};
    return forms[form];
}

} // namespace

// The opener without a prefix takes index 0, so 0 means "no prefix" wherever an opener index is
// used. Its keys repeat the quotes around a comma: the apostrophe form gives "','".
LXPythonStringState::LXPythonStringState() {
    Opener bare;
    for (int form = 0; form < formCount; ++form)
        bare.keys[std::size_t(form)] = formText(form) + QLatin1Char(',') + formText(form);
    m_openers.push_back(std::move(bare));
}

// A prefix that is empty, too long or not all ASCII letters is ignored without notice. The letters
// are checked before anything is stored, which keeps the index into the 128-entry table in range.
// Case counts, so "r" and "R" are separate prefixes.
void LXPythonStringState::addPrefix(const QString& prefix) {
    if (prefix.isEmpty() || prefix.size() > 2)
        return;
    for (const QChar letter : prefix) {
        if (!gmchar::isAsciiAlpha(letter.unicode()))
            return;
    }
    for (std::size_t i = 1; i < m_openers.size(); ++i) {
        if (m_openers[i].prefix == prefix)
            return;
    }
    Opener opener;
    opener.prefix = prefix;
    for (int form = 0; form < formCount; ++form)
        opener.keys[std::size_t(form)] = prefix + formText(form) + QLatin1Char(',') + formText(form);
    m_openers.push_back(std::move(opener));
    // The table tells only that a letter occurs in some prefix, not where. With "br" alone added,
    // "rb" passes this test too, and openerOf is what turns it down.
    for (const QChar letter : prefix)
        m_prefixLetters[letter.unicode()] = true;
}

// The search starts at 1 because the first opener's prefix is empty and at(0) needs a letter.
int LXPythonStringState::openerOf(GMChar a, GMChar b) const {
    for (std::size_t i = 1; i < m_openers.size(); ++i) {
        const QString& p = m_openers[i].prefix;
        if (p.at(0).unicode() == a && (b == -1 ? p.size() == 1 : p.size() == 2 && p.at(1).unicode() == b))
            return int(i);
    }
    return -1;
}

// Starts just after the opening quote. True means the closing quote was consumed; false means the
// line or the text ended first.
bool LXPythonStringState::readSingleQuoted(GMReader& r, GMChar quote) {
    for (;;) {
        const GMChar c = r.read();
        if (c == -1)
            return false;
        if (c == '\\') {
            // The escaped character is taken whatever it is; a line end ("\r\n" too) carries
            // the string over to the next line.
            const GMChar e = r.read();
            if (e == -1)
                return false;
            if (e == '\r') {
                const GMChar f = r.read();
                // Only the "\n" of a "\r\n" pair belongs to the escape. Any other character goes
                // back to be examined in its own right, as it may be the closing quote.
                if (f != '\n' && f != -1)
                    r.unread();
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            // The line end is put back so that an unclosed string's token stops before it.
            r.unread();
            return false;
        }
        if (c == quote)
            return true;
    }
}

// Counts quotes in a row and stops at the third, so in """a"""" the fourth closing quote is left
// for the next token.
bool LXPythonStringState::readTripleQuoted(GMReader& r, GMChar quote) {
    int quotes = 0;
    for (;;) {
        const GMChar c = r.read();
        if (c == -1)
            return false;
        if (c == '\\') {
            // An escape breaks the run: in ""\"" the two quotes before the backslash no longer
            // count.
            quotes = 0;
            if (r.read() == -1)
                return false;
            continue;
        }
        if (c != quote)
            quotes = 0;
        else if (++quotes == 3)
            return true;
    }
}

GMTokenPtr LXPythonStringState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin,
                                                                         GMTokenizer& t) {
    resetWithReader(r);
    const std::uint64_t start = m_offset;
    // Looking for a prefix or a closing quote may have read far ahead, so the reader goes back to
    // just after `cin`, where the next state expects it. The test against `this` prevents endless
    // recursion; with no other state the result is null.
    const auto fallBack = [&]() -> GMTokenPtr {
        r.setOffset(start + 1);
        GMTokenizerState* f = nextTokenizerStateForTokenizer(cin, t);
        return f && f != this ? f->nextTokenFromReaderStartingWithTokenizer(r, cin, t) : nullptr;
    };

    int opener = 0;
    GMChar quote = cin;
    if (!isQuote(cin)) {
        // The range test must come before the table lookup, as `cin` can be any character.
        if (cin < 0 || cin >= 128 || !m_prefixLetters[std::size_t(cin)])
            return fallBack();
        const GMChar b = r.read();
        if (isQuote(b)) {
            opener = openerOf(cin, -1);
            quote = b;
        } else if (b >= 0 && b < 128 && m_prefixLetters[std::size_t(b)]) {
            quote = r.read();
            opener = isQuote(quote) ? openerOf(cin, b) : -1;
        } else {
            opener = -1;
        }
        if (opener < 0)
            return fallBack();
    }

    // Just after the opening quote.
    bool triple = false;
    bool empty = false;
    const GMChar second = r.read();
    if (second == quote) {
        const GMChar third = r.read();
        if (third == quote) {
            triple = true;
        } else {
            if (third != -1)
                r.unread();
            // Two quotes with no third are a complete empty string. Without this flag the
            // single-quote reader would run on from here and take the code after it as text.
            empty = true;
        }
    } else if (second != -1) {
        r.unread();
    }
    if (triple) {
        if (!readTripleQuoted(r, quote)) {
            if (opener != 0)
                return fallBack();
            // Only an opener without prefix gets here, so the three quotes begin at `start` and
            // reading resumes right after them.
            r.setOffset(start + 3);
            const char16_t quotes[3] = {char16_t(quote), char16_t(quote), char16_t(quote)};
            GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(
                GMTokenTypeSymbol, tokenText(QStringView(quotes, 3)), 0);
            token->setOffset(start);
            return token;
        }
    } else if (!empty) {
        readSingleQuoted(r, quote); // unclosed, the string ends with its line
    }

    const std::uint64_t end = r.offset();
    QString text;
    // A reader over a string needs no buffer, as the token is a slice of it: r"ab" at offset 10
    // ends at 15, giving mid(10, 5).
    if (r.hasString()) {
        text = tokenText(QStringView(r.string()).mid(qsizetype(start), qsizetype(end - start)));
    } else {
        // A stream keeps what it read: the token's characters are read again into the buffer.
        r.setOffset(start);
        while (r.offset() < end)
            append(r.read());
        text = tokenText(QStringView(m_buffer.data(), qsizetype(m_buffer.size())));
        releaseLargeBuffer();
    }
    const bool quoted = opener == 0 && !triple;
    GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(
        quoted ? GMTokenTypeQuotedString : GMTokenTypeDelimitedString, std::move(text), 0);
    token->setOffset(start);
    if (!quoted) {
        // Each triple form directly follows its single form in the enum, hence the + 1: r'''x'''
        // gives 2 + 1 = 3, the key "r''','''".
        const int form = (quote == doubleQuote ? DoubleQuote : SingleQuote) + (triple ? 1 : 0);
        token->setTokenKind(
            t.tokenKindForStringValue(m_openers[std::size_t(opener)].keys[std::size_t(form)]));
    }
    return token;
}
