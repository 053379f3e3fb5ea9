// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMDelimitDescriptorCollection.h"
#include "parsing/tokenizer/GMSymbolNode.h"
#include "parsing/tokenizer/GMTokenizerState.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>

// Reads strings from a registered start marker to its end marker (Python's prefixed and
// triple-quoted strings, the debugger's "***" lines, bracketed stretches for brace matching).
// Backslash escapes are honoured, nesting can be counted, and each token carries the grammar
// kind that the tokenizer's delegate gives for "start,end".
class GMDelimitState final : public GMTokenizerState {
public:
    GMDelimitState();

    // An empty or absent end marker means the string ends where its allowed characters end.
    void addStartMarkerEndMarkerAllowedCharacterSet(const QString& start, const QString& end,
                                                    const std::optional<GMCharacterSet>& allowed);

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
    bool enclosesText() const override { return true; }

    bool balancesEOFTerminatedStrings() const { return m_balancesEOFTerminatedStrings; }
    void setBalancesEOFTerminatedStrings(bool f) { m_balancesEOFTerminatedStrings = f; }
    bool allowsNestedMarkers() const { return m_allowsNestedMarkers; }
    void setAllowsNestedMarkers(bool f) { m_allowsNestedMarkers = f; }
    GMSymbolRootNode& rootNode() { return *m_rootNode; }
    const GMDelimitDescriptorCollection& collection() const { return m_collection; }
    void setCollection(const GMDelimitDescriptorCollection& c) {
        m_collection = c;
        m_markerTries.clear();
        m_startEntries.clear();
    }

private:
    // The trie of the start and end markers of the descriptors that share one start marker,
    // made on first use and kept until the descriptors change.
    const GMSymbolRootNode& localTrieFor(const QString& start, const QList<GMDelimitDescriptor>& candidates);

    // What one node of the marker trie stands for as a start marker: its descriptors (none when
    // it is only part of a longer marker), their marker trie, and for each the "start,end" text
    // whose grammar kind its tokens get. Made on first use and kept until the descriptors
    // change; looked up by node, checked by the marker's text.
    struct StartEntry {
        QString marker;
        QList<GMDelimitDescriptor> candidates;
        const GMSymbolRootNode* trie = nullptr;
        QStringList kindTexts;
    };
    const StartEntry& startEntryFor(const GMSymbolNode& node);
    const QString& kindTextFor(const StartEntry& entry, const GMDelimitDescriptor& chosen) const;

    bool m_balancesEOFTerminatedStrings = false;
    bool m_allowsNestedMarkers = false;
    std::unique_ptr<GMSymbolRootNode> m_rootNode;
    GMDelimitDescriptorCollection m_collection;
    QHash<QString, std::shared_ptr<GMSymbolRootNode>> m_markerTries;
    std::unordered_map<const GMSymbolNode*, StartEntry> m_startEntries;
};
