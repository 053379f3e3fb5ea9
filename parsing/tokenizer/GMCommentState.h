// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMSymbolNode.h"
#include "parsing/tokenizer/GMTokenizerState.h"

#include <QStringList>

#include <memory>

// Reads a comment to the end of its line; the comment state has consumed its marker.
class GMSingleLineCommentState final : public GMTokenizerState {
public:
    // A marker already held is not added again, so repeated set-ups keep the list short.
    void addStartMarker(const QString& marker);
    void removeStartMarker(const QString& marker) { m_startMarkers.removeAll(marker); }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

    const QStringList& startMarkers() const { return m_startMarkers; }
    void setStartMarkers(const QStringList& markers) { m_startMarkers = markers; }
    const QString& currentStartMarker() const { return m_currentStartMarker; }
    void setCurrentStartMarker(const QString& marker) { m_currentStartMarker = marker; }

private:
    QStringList m_startMarkers;
    QString m_currentStartMarker;
};

// Reads a comment up to and including its end marker; the comment state has consumed the
// start marker. Comments do not nest.
class GMMultiLineCommentState final : public GMTokenizerState {
public:
    // A pair already held is not added again.
    void addStartMarkerEndMarker(const QString& start, const QString& end);
    void removeStartMarker(const QString& start);

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

    const QStringList& startMarkers() const { return m_startMarkers; }
    void setStartMarkers(const QStringList& markers) { m_startMarkers = markers; }
    const QStringList& endMarkers() const { return m_endMarkers; }
    void setEndMarkers(const QStringList& markers) { m_endMarkers = markers; }
    const QString& currentStartMarker() const { return m_currentStartMarker; }
    void setCurrentStartMarker(const QString& marker) { m_currentStartMarker = marker; }

private:
    QStringList m_startMarkers;
    QStringList m_endMarkers;
    QString m_currentStartMarker;
};

// The state the table selects for comment markers: it finds the longest marker with a trie of
// every marker and hands over to the single-line or multi-line state. Comments are skipped
// unless comment tokens are asked for.
class GMCommentState final : public GMTokenizerState {
public:
    GMCommentState();

    void addSingleLineStartMarker(const QString& marker);
    // Cuts the marker trie at the marker's first character (every marker path under it goes).
    void removeSingleLineStartMarker(const QString& marker);
    void addMultiLineStartMarkerEndMarker(const QString& start, const QString& end);
    void removeMultiLineStartMarker(const QString& start);

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
    bool enclosesText() const override { return true; }

    bool reportsCommentTokens() const { return m_reportsCommentTokens; }
    void setReportsCommentTokens(bool f) { m_reportsCommentTokens = f; }
    bool balancesEOFTerminatedComments() const { return m_balancesEOFTerminatedComments; }
    void setBalancesEOFTerminatedComments(bool f) { m_balancesEOFTerminatedComments = f; }
    GMSymbolRootNode& rootNode() { return *m_rootNode; }
    const std::shared_ptr<GMSingleLineCommentState>& singleLineState() const { return m_singleLineState; }
    void setSingleLineState(std::shared_ptr<GMSingleLineCommentState> s) { m_singleLineState = std::move(s); }
    const std::shared_ptr<GMMultiLineCommentState>& multiLineState() const { return m_multiLineState; }
    void setMultiLineState(std::shared_ptr<GMMultiLineCommentState> s) { m_multiLineState = std::move(s); }

    void dropStateLinks() override;
    void collectLinkedStates(std::vector<GMTokenizerState*>& out) const override;

private:
    bool m_reportsCommentTokens = false;
    bool m_balancesEOFTerminatedComments = false;
    std::unique_ptr<GMSymbolRootNode> m_rootNode;
    std::shared_ptr<GMSingleLineCommentState> m_singleLineState;
    std::shared_ptr<GMMultiLineCommentState> m_multiLineState;
};
