// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMDelimitState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

// Reads a delimited string in one forward pass, while a shrinking list of descriptors says which
// strings it can still be. The start marker is matched in a trie of all markers, and a cached
// entry for that trie node supplies the descriptors, a smaller trie and the kind texts. The pass
// stops at an end marker, at a character that is not allowed or at the end of input. With no
// descriptor left, the reader goes back and the next state takes over. The caches are derived from
// the descriptor collection, so a change to it has to clear them.
GMDelimitState::GMDelimitState() : m_rootNode(std::make_unique<GMSymbolRootNode>()) {
    m_rootNode->setReportsAddedSymbolsOnly(true);
}

void GMDelimitState::addStartMarkerEndMarkerAllowedCharacterSet(
    const QString& start, const QString& end, const std::optional<GMCharacterSet>& allowed) {
    const GMSymbolNode* startNode = m_rootNode->addPath(start);
    const QString endMarker = end.isNull() ? QStringLiteral("") : end;
    // An empty end marker has no text to match, so it stays out of the trie.
    if (!endMarker.isEmpty())
        m_rootNode->add(endMarker);
    // A grammar's set-up adds the same markers at every parse: one its start marker's entry
    // already holds changes nothing.
    if (startNode) {
        for (const GMDelimitDescriptor& d : std::as_const(startEntryFor(*startNode).candidates)) {
            if (d.endMarker() == endMarker && d.characterSet() == allowed && d.startMarker() == start)
                return;
        }
    }
    // A grammar's set-up adds the same markers at every parse: the marker trie made for a
    // start marker stays good while its descriptors stay the same.
    if (m_collection.add(GMDelimitDescriptor(start, endMarker, allowed))) {
        // Entries hold plain pointers to the marker tries, so they must go together with the trie
        // dropped here; the next token makes them again.
        m_markerTries.remove(start);
        m_startEntries.clear();
    }
}

const GMDelimitState::StartEntry& GMDelimitState::startEntryFor(const GMSymbolNode& node) {
    const QString& marker = node.pathFromRoot();
    auto it = m_startEntries.find(&node);
    // The node's address is not enough for a hit: the stored marker text has to agree, or the
    // entry is made afresh.
    if (it != m_startEntries.end() && it->second.marker == marker)
        return it->second;
    StartEntry entry;
    entry.marker = marker;
    entry.candidates = m_collection.descriptorsForStartMarker(marker);
    if (!entry.candidates.isEmpty()) {
        // The trie is held by a shared pointer in m_markerTries, so its address stays the same
        // when that hash grows.
        entry.trie = &localTrieFor(marker, entry.candidates);
        for (const GMDelimitDescriptor& d : std::as_const(entry.candidates))
            entry.kindTexts.append(d.startMarker() + QLatin1Char(',') + d.endMarker());
    }
    return m_startEntries.insert_or_assign(&node, std::move(entry)).first->second;
}

const QString& GMDelimitState::kindTextFor(const StartEntry& entry, const GMDelimitDescriptor& chosen) const {
    for (qsizetype i = 0; i < entry.candidates.size(); ++i) {
        if (entry.candidates.at(i) == chosen)
            return entry.kindTexts.at(i);
    }
    // A null result means that no candidate matched; the caller then builds the text itself.
    static const QString none;
    return none;
}

const GMSymbolRootNode& GMDelimitState::localTrieFor(const QString& start,
                                                     const QList<GMDelimitDescriptor>& candidates) {
    auto it = m_markerTries.constFind(start);
    if (it != m_markerTries.constEnd())
        return **it;
    auto trie = std::make_shared<GMSymbolRootNode>();
    trie->setReportsAddedSymbolsOnly(true);
    for (const GMDelimitDescriptor& d : candidates) {
        trie->add(d.startMarker());
        if (!d.endMarker().isEmpty())
            trie->add(d.endMarker());
    }
    m_markerTries.insert(start, trie);
    return *trie;
}

GMTokenPtr GMDelimitState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar c, GMTokenizer& t) {
    const auto fallBack = [&]() -> GMTokenPtr {
        GMTokenizerState* f = nextTokenizerStateForTokenizer(c, t);
        return f ? f->nextTokenFromReaderStartingWithTokenizer(r, c, t) : nullptr;
    };

    const GMSymbolNode* node = m_rootNode->nextNodeStartingWith(r, c);
    const StartEntry* entry = node ? &startEntryFor(*node) : nullptr;
    if (!entry || entry->candidates.isEmpty()) {
        if (node && node->pathFromRoot().size() > 1)
            r.unread(std::uint64_t(node->pathFromRoot().size() - 1));
        return fallBack();
    }
    const QString& m = entry->marker;
    // A copy, because the loop below strikes out candidates while the cached entry must stay whole
    // for later tokens.
    QList<GMDelimitDescriptor> candidates = entry->candidates;

    resetWithReader(r);
    // The reader already stands after the whole start marker: with a marker of three characters
    // and the reader at 13, the token begins at 10.
    m_offset = r.offset() - std::uint64_t(m.size());
    appendString(m);
    const GMSymbolRootNode& trie = *entry->trie;
    int depth = 0;

    const GMDelimitDescriptor* closing = nullptr; // the descriptor that completes the token
    bool atEnd = false;
    bool finishWithoutEnd = false;
    GMChar ch = r.read();
    for (;;) {
        // Escapes: a backslash takes the next character (or the first of a marker) literally.
        while (ch == '\\') {
            const GMChar e = r.read();
            if (e == '\\') {
                append('\\');
                append('\\');
                ch = r.read();
                continue;
            }
            if (e != -1) {
                // With '"' as the end marker, a backslash and a quote both go into the text and
                // the string stays open. Of a longer marker only the first character is escaped;
                // the rest is put back and read again.
                if (const GMSymbolNode* marker = trie.nextNodeStartingWith(r, e)) {
                    const qsizetype size = marker->pathFromRoot().size();
                    if (size > 1)
                        r.unread(std::uint64_t(size - 1));
                    append('\\');
                    append(e);
                    ch = r.read();
                    continue;
                }
            }
            // The backslash is kept without a check against the allowed characters. The character
            // after it goes through the normal checks below, and so does an end of input.
            append('\\');
            ch = e;
        }

        if (ch == -1) {
            // Without balancing, only descriptors that need no end marker can still finish here.
            if (!m_balancesEOFTerminatedStrings) {
                candidates.removeIf([](const GMDelimitDescriptor& d) { return !d.endMarker().isEmpty(); });
            }
            atEnd = true;
            finishWithoutEnd = true;
            break;
        }

        if (const GMSymbolNode* marker = trie.nextNodeStartingWith(r, ch)) {
            const QString& w = marker->pathFromRoot();
            for (const GMDelimitDescriptor& d : candidates) {
                const bool distinct = d.startMarker() != d.endMarker();
                // Counts nested pairs when both markers differ. In "(a(b)c)" the second "(" raises
                // the depth to 1, the first ")" lowers it to 0 and stays text, and the last ")"
                // closes the string.
                if (m_allowsNestedMarkers && w == d.startMarker() && distinct) {
                    ++depth;
                    break;
                }
                if (w == d.endMarker()) {
                    if (m_allowsNestedMarkers && depth > 0 && distinct) {
                        --depth;
                        break;
                    }
                    appendString(d.endMarker());
                    // Points into the local list, which must not change before the descriptor is
                    // copied below.
                    closing = &d;
                    break;
                }
            }
            if (closing)
                break;
            // The marker closes nothing here, so all but its first character go back and ch is
            // treated as ordinary text.
            if (w.size() > 1)
                r.unread(std::uint64_t(w.size() - 1));
        }

        // Allowed characters: a string without end marker ends before the first character it
        // does not allow; one with an end marker is no longer a candidate.
        bool endsHere = false;
        for (qsizetype i = 0; i < candidates.size();) {
            const GMDelimitDescriptor& d = candidates.at(i);
            if (d.characterSet() && !d.characterSet()->characterIsMember(ch)) {
                if (d.endMarker().isEmpty()) {
                    endsHere = true;
                    break;
                }
                candidates.removeAt(i);
                continue;
            }
            ++i;
        }
        if (endsHere) {
            r.unread();
            finishWithoutEnd = true;
            break;
        }
        if (candidates.isEmpty()) {
            // ch is not in the buffer yet, so it goes back separately; the larger step back below
            // counts buffered characters only.
            r.unread();
            break;
        }
        append(ch);
        ch = r.read();
    }

    GMDelimitDescriptor chosen;
    if (closing) {
        chosen = *closing;
    } else if (finishWithoutEnd && !candidates.isEmpty()) {
        chosen = candidates.first();
        // The missing end marker is added to the token's text although the input does not hold it.
        if (atEnd && m_balancesEOFTerminatedStrings)
            appendString(chosen.endMarker());
    } else {
        // The buffer holds all that was read, start marker included. After "\"ab" two characters
        // go back, which leaves just the first one consumed, as the next state expects.
        r.unread(std::uint64_t(m_buffer.size() - 1));
        releaseLargeBuffer();
        return fallBack();
    }

    GMTokenPtr token = makeToken(GMTokenTypeDelimitedString);
    const QString& kindText = kindTextFor(*entry, chosen);
    token->setTokenKind(t.tokenKindForStringValue(
        kindText.isNull() ? chosen.startMarker() + QLatin1Char(',') + chosen.endMarker() : kindText));
    return token;
}
