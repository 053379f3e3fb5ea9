// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXTextView.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <cstdint>

class QListWidget;

// The editor text view with its completion pop-up: after a pause in typing, the candidates the
// list data source offers for the word before the caret are listed just below it; Up and Down
// choose one (written inline), Tab or Return accept it once the list has been shown for a
// moment, and accepting starts stepping through the candidate's placeholders.
class LXCompletionTextView : public LXTextView {
    Q_OBJECT

public:
    explicit LXCompletionTextView(QWidget* parent = nullptr);
    ~LXCompletionTextView() override;

    bool isListShown() const override;
    bool acceptCompletion() override;
    void closeList() override { removeListWindow(); }
    void killAutocompletionTimer() override { m_autocompletionTimer.stop(); }

    void autocomplete();
    // The list data source has the candidates it answered "later" for: the request is made
    // again, unless the list was closed or the text changed in the meantime.
    void completionCandidatesArrived();
    // Whether a request is waiting for its candidates.
    bool isAwaitingCandidates() const { return m_awaitingCandidates; }
    void escape();
    void removeListWindow();
    void addListWindow();
    void setListWindowNeedsResize();
    void resizeListWindow();
    void movedToIndex(int row);
    void addTextFieldSelectionFromListSelection();
    QString stringAtListRow(int row);

    QRect listViewRectForBounds() const;
    QRect listWindowRect() const;
    // The list's font: the highlighter's override family and size, else the selected font.
    QFont selectedFont() const;
    double selectedFontSize() const;
    // Every row is twice the font size high.
    int listRowHeight() const;
    QListWidget* listView();
    QWidget* listWindow() { return m_listWindow; }

    platform::Range currentCompletionRange() const { return m_currentCompletionRange; }
    bool canAcceptCompletion() const { return m_canAcceptCompletion; }
    void setCanAcceptCompletion(bool f) { m_canAcceptCompletion = f; }
    std::uint64_t maxListStringLength() const { return m_maxListStringLength; }
    const QTimer& autocompletionTimer() const { return m_autocompletionTimer; }
    // While set, text changes are not the user's typing (a shell's output, say): they never
    // ask for completions.
    bool textChangesAreOutput() const { return m_textChangesAreOutput; }
    void setTextChangesAreOutput(bool f) { m_textChangesAreOutput = f; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool autocompletionEnabled();
    void textChanged(int position, int removed, int added);
    void startAutocompletionTimer();
    void autocompletionTimerFired();
    void startCanAcceptCompletionTimer();
    // The candidate as it is written over the completion range: before a "(" that follows the
    // range, a call's name alone.
    LXTrigger fittedToTheTextAfter(const LXTrigger& candidate) const;

    QPointer<QWidget> m_listWindow;
    QListWidget* m_listView = nullptr;
    QTimer m_autocompletionTimer;
    QTimer m_canAcceptCompletionTimer;
    platform::Range m_currentCompletionRange{std::uint64_t(platform::NotFound), 0};
    std::uint64_t m_maxListStringLength = 0;
    bool m_canAcceptCompletion = false;
    bool m_listWindowNeedsResize = false;
    bool m_editingInline = false;
    bool m_textChangesAreOutput = false;
    // Above zero while a key or an input method edits the text: only the user's typing opens
    // the list, never a file loaded into the view or a replace made in it.
    int m_typingDepth = 0;
    bool m_awaitingCandidates = false;
    // The awaited request came from the pause in typing: the acceptance pause starts when the
    // list appears.
    bool m_acceptanceWaitsForList = false;
    int m_inlineUndoStep = -1; // the undo depth right after the last inline suggestion
    // The list's font and the family and size it was made for: finding a family among the
    // installed fonts is slow, and the list asks for its font at every answer.
    mutable QFont m_listFont;
    mutable QString m_listFontFamily;
    mutable double m_listFontSize = -1;
};
