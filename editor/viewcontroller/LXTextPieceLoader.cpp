// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/viewcontroller/LXTextPieceLoader.h"

#include "editor/support/LXEditorFunctions.h"
#include "editor/support/LXLineEnds.h"
#include "editor/textview/LXTextView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A piece ends after this many lines (the text document takes a few microseconds per line), or
// after its first line end past this many characters.
constexpr std::uint64_t kPieceLines = 40000;
constexpr qsizetype kPieceCharacters = 4 * 1024 * 1024;

// Keys that only move, scroll or copy within the text already in: they go to the view while
// the rest loads. Those that reach for the text's end (Ctrl+End, Select All) wait for the whole
// of it, as editing keys do, so that they end where the text ends.
bool actsOnTheTextAlreadyIn(const QKeyEvent* key) {
    if (key->matches(QKeySequence::SelectAll))
        return false;
    if (key->matches(QKeySequence::Copy))
        return true;
    switch (key->key()) {
    case Qt::Key_End:
        return !(key->modifiers() & Qt::ControlModifier);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

} // namespace

qsizetype LXTextPieceLoader::pieceEnd(const QString& text, qsizetype from) {
    // A piece never ends inside a CR LF pair.
    std::uint64_t lines = 0;
    for (qsizetype i = from; i < text.size();) {
        const qsizetype endLength = LXLineEndLengthAt(text, i);
        if (endLength == 0) {
            ++i;
            continue;
        }
        i += endLength;
        if (++lines >= kPieceLines || i - from >= kPieceCharacters)
            return i;
    }
    return text.size();
}

void LXTextPieceLoader::start(LXTextView* view, const QString& text, qsizetype loaded) {
    stop();
    m_view = view;
    m_loading = true;
    m_wholeText = text;
    m_loadedLength = loaded;
    m_lineCount = LXCountLineEnds(text) + 1;
    m_readOnlyBefore = view->isReadOnly();
    view->setReadOnly(true);
    loadNextPieceLater();
}

void LXTextPieceLoader::loadNextPieceLater() {
    QPointer<LXTextPieceLoader> self(this);
    const int generation = m_generation;
    LXPerformOnMainQueueAfterDelay(
        [self, generation] {
            if (self && self->m_loading && self->m_generation == generation)
                self->loadNextPiece();
        },
        0);
}

void LXTextPieceLoader::loadNextPiece() {
    appendPiece(pieceEnd(m_wholeText, m_loadedLength));
    if (m_loadedLength < m_wholeText.size()) {
        loadNextPieceLater();
        return;
    }
    // The whole text is in.
    std::vector<std::function<void()>> waiting = std::move(m_afterLoaded);
    std::vector<std::unique_ptr<QEvent>> held = std::move(m_heldEvents);
    stop();
    QPointer<LXTextPieceLoader> self(this);
    m_host.textPieceLoaderDidLoadWholeText();
    for (const std::function<void()>& block : waiting) {
        if (!self)
            return;
        block();
    }
    // The keys typed meanwhile, in their order, as if typed now.
    for (const std::unique_ptr<QEvent>& event : held) {
        if (!self || !m_view || m_loading)
            return;
        QCoreApplication::sendEvent(m_view, event.get());
    }
}

void LXTextPieceLoader::appendPiece(qsizetype end) {
    if (end <= m_loadedLength || !m_view)
        return;
    m_host.textPieceLoaderAppends([&] {
        QTextDocument* document = m_view->document();
        const bool undoEnabled = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false); // a piece is no step the user could undo
        // Every piece but the last ends with a line end, so the next one starts a line of its own.
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringView(m_wholeText).sliced(m_loadedLength, end - m_loadedLength).toString());
        document->setUndoRedoEnabled(undoEnabled);
    });
    m_loadedLength = end;
    m_host.textPieceLoaderDidAppendPiece();
}

void LXTextPieceLoader::finish() {
    if (!m_loading)
        return;
    appendPiece(m_wholeText.size());
    loadNextPiece();
}

void LXTextPieceLoader::stop() {
    ++m_generation;
    m_afterLoaded.clear();
    m_heldEvents.clear();
    if (!m_loading)
        return;
    m_loading = false;
    m_wholeText = QString();
    m_loadedLength = 0;
    m_lineCount = 0;
    if (m_view)
        m_view->setReadOnly(m_readOnlyBefore);
}

void LXTextPieceLoader::afterLoaded(std::function<void()> block) {
    if (m_loading)
        m_afterLoaded.push_back(std::move(block));
    else
        block();
}

bool LXTextPieceLoader::holdsTypedEvent(const QEvent* event) {
    if (!m_loading)
        return false;
    // Keys that would edit the text wait for the whole of it, and so does every key after one
    // of them, so they are typed in their order.
    if (event->type() == QEvent::KeyPress) {
        if (m_heldEvents.empty() && actsOnTheTextAlreadyIn(static_cast<const QKeyEvent*>(event)))
            return false;
        m_heldEvents.emplace_back(event->clone());
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        m_heldEvents.emplace_back(event->clone());
        return true;
    }
    return false;
}
