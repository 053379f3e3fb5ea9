// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMCommentState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

// Turns comments in the input into comment tokens, or skips them when reporting is off.
// GMCommentState matches a start marker against its symbol tree, stores it in the single-line or
// multi-line state and hands over the reader, which by then stands past the marker. That state
// reads to the end of the comment and clears the stored marker, so it must be set anew before each
// call. Text that starts no comment goes to a fallback state.
void GMSingleLineCommentState::addStartMarker(const QString& marker) {
    if (!m_startMarkers.contains(marker))
        m_startMarkers.append(marker);
}

GMTokenPtr GMSingleLineCommentState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar,
                                                                              GMTokenizer& t) {
    const bool report = t.commentState() && t.commentState()->reportsCommentTokens();
    if (report) {
        resetWithReader(r);
        appendString(m_currentStartMarker);
    }
    for (;;) {
        const GMChar c = r.read();
        if (c == -1)
            break;
        if (c == '\n' || c == '\r') {
            // The line end goes back to the reader, so it stays out of the comment and is read
            // next.
            r.unread();
            break;
        }
        if (report)
            append(c);
    }
    m_currentStartMarker = QString();
    if (!report)
        return GMTokenizer::skippedToken();
    return makeToken(GMTokenTypeComment);
}

void GMMultiLineCommentState::addStartMarkerEndMarker(const QString& start, const QString& end) {
    // Only an identical pair counts as a duplicate. A start added again with another end makes a
    // second pair, while lookups by start find the first.
    for (qsizetype i = 0; i < m_startMarkers.size(); ++i) {
        if (m_startMarkers.at(i) == start && i < m_endMarkers.size() && m_endMarkers.at(i) == end)
            return;
    }
    m_startMarkers.append(start);
    m_endMarkers.append(end);
}

void GMMultiLineCommentState::removeStartMarker(const QString& start) {
    const qsizetype i = m_startMarkers.indexOf(start);
    if (i < 0)
        return;
    // The two lists are parallel, so both lose the same index to keep later pairs aligned.
    m_startMarkers.removeAt(i);
    if (i < m_endMarkers.size())
        m_endMarkers.removeAt(i);
}

GMTokenPtr GMMultiLineCommentState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar,
                                                                             GMTokenizer& t) {
    GMCommentState* comments = t.commentState();
    const bool balance = comments && comments->balancesEOFTerminatedComments();
    const bool report = comments && comments->reportsCommentTokens();
    if (report) {
        resetWithReader(r);
        appendString(m_currentStartMarker);
    }
    const qsizetype at = m_startMarkers.indexOf(m_currentStartMarker);
    const QString end = at >= 0 && at < m_endMarkers.size() ? m_endMarkers.at(at) : QString();
    // Without an end marker, -2 equals neither a UTF-16 unit nor -1, so the comment runs to the
    // end of input.
    const GMChar e = end.isEmpty() ? -2 : GMChar(end.at(0).unicode());
    GMChar ch = r.read();
    for (;;) {
        if (ch == -1) {
            // An unterminated comment is reported with its end marker added, as if it had been
            // closed.
            if (balance && report)
                appendString(end);
            break;
        }
        if (ch == e && comments) {
            // The symbol tree reads ahead from e; on a match the whole end marker is already
            // consumed.
            const QString h = comments->rootNode().nextSymbolStartingWith(r, e);
            if (h == end) {
                if (report)
                    appendString(end);
                break;
            }
            // Some other symbol was read: all but its first unit go back, since the end marker may
            // start inside it. A symbol of 3 units returns 2.
            if (h.size() > 1)
                r.unread(std::uint64_t(h.size() - 1));
            if (report)
                append(e);
        } else if (report) {
            append(ch);
        }
        ch = r.read();
    }
    m_currentStartMarker = QString();
    if (!report)
        return GMTokenizer::skippedToken();
    return makeToken(GMTokenTypeComment);
}

GMCommentState::GMCommentState()
    : m_rootNode(std::make_unique<GMSymbolRootNode>()),
      m_singleLineState(std::make_shared<GMSingleLineCommentState>()),
      m_multiLineState(std::make_shared<GMMultiLineCommentState>()) {}

void GMCommentState::addSingleLineStartMarker(const QString& marker) {
    // Both entries are needed: the tree recognises the marker in the text, the state's list tells
    // which kind of comment it starts.
    m_rootNode->add(marker);
    m_singleLineState->addStartMarker(marker);
}

void GMCommentState::removeSingleLineStartMarker(const QString& marker) {
    m_rootNode->remove(marker);
    m_singleLineState->removeStartMarker(marker);
}

void GMCommentState::addMultiLineStartMarkerEndMarker(const QString& start, const QString& end) {
    m_rootNode->add(start);
    // The end marker goes into the same tree because the multi-line state looks there for the
    // close.
    m_rootNode->add(end);
    m_multiLineState->addStartMarkerEndMarker(start, end);
}

void GMCommentState::removeMultiLineStartMarker(const QString& start) {
    m_rootNode->remove(start);
    m_multiLineState->removeStartMarker(start);
}

GMTokenPtr GMCommentState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) {
    resetWithReader(r);
    QString m = m_rootNode->nextSymbolStartingWith(r, cin);
    // The symbol found may be an end marker or run past a start marker, so it is shortened until a
    // start marker fits. With start "#" and end "#>", the text "#>" gives back ">" and matches
    // "#".
    while (!m.isEmpty()) {
        GMTokenizerState* reader = nullptr;
        if (m_multiLineState->startMarkers().contains(m)) {
            m_multiLineState->setCurrentStartMarker(m);
            reader = m_multiLineState.get();
        } else if (m_singleLineState->startMarkers().contains(m)) {
            m_singleLineState->setCurrentStartMarker(m);
            reader = m_singleLineState.get();
        }
        if (reader) {
            GMTokenPtr token = reader->nextTokenFromReaderStartingWithTokenizer(r, cin, t);
            // The inner state reset itself after the marker was read, so the token takes the
            // offset recorded here before it.
            if (token && token->isComment())
                token->setOffset(m_offset);
            return token;
        }
        if (m.size() < 2)
            break;
        m.chop(1);
        r.unread();
    }
    // By now the reader is back just after cin, where the fallback state expects to begin.
    GMTokenizerState* f = nextTokenizerStateForTokenizer(cin, t);
    return f ? f->nextTokenFromReaderStartingWithTokenizer(r, cin, t) : nullptr;
}

void GMCommentState::dropStateLinks() {
    GMTokenizerState::dropStateLinks();
    // The inner states drop their own links too, but this object keeps hold of both.
    if (m_singleLineState)
        m_singleLineState->dropStateLinks();
    if (m_multiLineState)
        m_multiLineState->dropStateLinks();
}

void GMCommentState::collectLinkedStates(std::vector<GMTokenizerState*>& out) const {
    GMTokenizerState::collectLinkedStates(out);
    // The pointers are borrowed; ownership stays with this state.
    if (m_singleLineState)
        out.push_back(m_singleLineState.get());
    if (m_multiLineState)
        out.push_back(m_multiLineState.get());
}
