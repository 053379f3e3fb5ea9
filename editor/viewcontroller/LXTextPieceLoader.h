// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LXTextView;

// Puts a large text into a text view a piece per turn of the event loop, so the window keeps
// answering while it opens. Meanwhile the view is read-only, the keys that would edit the text
// or reach for its end are held and typed once the whole text is in, in their order, and so is
// what waits for it.
// A piece ends at a line end, so the pieces make the same lines as the whole text.
class LXTextPieceLoader : public QObject {
public:
    // What the loader asks of the editor that owns it.
    class Host {
    public:
        virtual ~Host() = default;
        // Runs `append`, which puts a piece in: setting the text, no edit of it.
        virtual void textPieceLoaderAppends(const std::function<void()>& append) = 0;
        // A piece is in.
        virtual void textPieceLoaderDidAppendPiece() = 0;
        // The whole text is in; what waited for it runs next.
        virtual void textPieceLoaderDidLoadWholeText() = 0;
    };

    explicit LXTextPieceLoader(Host& host) : m_host(host) {}

    // Where the piece of `text` that starts at `from` ends: after a number of lines or after
    // the first line end past a number of characters, or at the end of the text. A text whose
    // first piece ends before its end goes in by pieces.
    static qsizetype pieceEnd(const QString& text, qsizetype from);

    // Puts `text` into `view`, which holds its first `loaded` characters, a piece per turn.
    void start(LXTextView* view, const QString& text, qsizetype loaded);
    bool isLoading() const { return m_loading; }
    // The whole text being put in, and its line count (0 while none is).
    const QString& wholeText() const { return m_wholeText; }
    std::uint64_t lineCount() const { return m_lineCount; }
    // Puts the rest of the text in now.
    void finish();
    // Stops putting the text in (a new text replaces it); what waited for it is dropped.
    void stop();
    // Runs `block` once the whole text is in: at once when no text is loading.
    void afterLoaded(std::function<void()> block);
    // Whether `event`, a key or input typed into the view, waits for the whole text: while it
    // loads, a key that would edit it or reach for its end, and every key after one.
    bool holdsTypedEvent(const QEvent* event);

private:
    void loadNextPieceLater();
    void loadNextPiece();
    void appendPiece(qsizetype end);

    Host& m_host;
    QPointer<LXTextView> m_view;
    bool m_loading = false;
    QString m_wholeText;
    qsizetype m_loadedLength = 0;
    std::uint64_t m_lineCount = 0;
    bool m_readOnlyBefore = false;
    int m_generation = 0;
    std::vector<std::function<void()>> m_afterLoaded;
    std::vector<std::unique_ptr<QEvent>> m_heldEvents;
};
