// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/web/KVHistoryButtons.h"

#include <QPointer>

#include <functional>

class QWidget;

// The back and forward buttons of the window's centre control bar: they move through the
// selected tab's history of file locations, are enabled while it can go that way, and a press
// held on them opens the history menu. The window hands it the selected tab's history and
// the move through it, and enables each button while its way is open.
class KVFileHistoryButtons : public KVBackForwardButtonDelegate {
public:
    // The selected tab's history (none outside a source tab), and the move by `steps` locations.
    using History = std::function<const KVHistory<KVFileLocation>*()>;
    using Move = std::function<void(bool back, quint64 steps)>;

    KVFileHistoryButtons(QWidget* bar, History history, Move move);
    ~KVFileHistoryButtons() override;

    KVBackForwardButton* backButton() const { return m_back; }
    KVBackForwardButton* forwardButton() const { return m_forward; }

    const KVHistory<KVFileLocation>* currentHistory() override;
    void backForwardButtonPerformAction(KVBackForwardButton& button, bool back, quint64 steps) override;

private:
    History m_history;
    Move m_move;
    QPointer<KVBackForwardButton> m_back;
    QPointer<KVBackForwardButton> m_forward;
};
