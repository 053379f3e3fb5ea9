// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/web/KVHistoryButtons.h"

#include <QPointer>

class KVMainWindowController;
class QWidget;

// The back and forward buttons of the window's centre control bar: they move through the
// selected tab's history of file locations, are enabled while it can go that way, and a press
// held on them opens the history menu.
class KVFileHistoryButtons : public KVBackForwardButtonDelegate {
public:
    KVFileHistoryButtons(KVMainWindowController& window, QWidget* bar);
    ~KVFileHistoryButtons() override;

    KVBackForwardButton* backButton() const { return m_back; }
    KVBackForwardButton* forwardButton() const { return m_forward; }

    const KVHistory<KVFileLocation>* currentHistory() override;
    void backForwardButtonPerformAction(KVBackForwardButton& button, bool back, quint64 steps) override;

private:
    KVMainWindowController& m_window;
    QPointer<KVBackForwardButton> m_back;
    QPointer<KVBackForwardButton> m_forward;
};
