// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVFileHistoryButtons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

KVFileHistoryButtons::KVFileHistoryButtons(QWidget* bar, History history, Move move)
    : m_history(std::move(history)), m_move(std::move(move)) {
    m_back = new KVBackForwardButton(bar);
    m_forward = new KVBackForwardButton(bar);
    m_back->setGoesBack(true);
    m_forward->setGoesBack(false);
    m_back->setToolTip(QCoreApplication::translate("KVFileHistoryButtons", "Back"));
    m_forward->setToolTip(QCoreApplication::translate("KVFileHistoryButtons", "Forward"));
    // The buttons draw nothing but their icon.
    m_back->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
    m_forward->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowForward));
    // Back covers x 4 to 27 and forward starts at 28, so the two touch.
    int x = 4;
    for (KVBackForwardButton* button : {m_back.data(), m_forward.data()}) {
        button->setDelegate(this);
        button->setGeometry(x, 0, 24, 22);
        button->setIconSize(QSize(16, 16));
        button->setEnabled(false);
        x += 24;
    }
}

// The buttons are not deleted here and may outlive this object or go before it: those still there
// drop their pointer to it, and the QPointer of a deleted one is null.
KVFileHistoryButtons::~KVFileHistoryButtons() {
    for (KVBackForwardButton* button : {m_back.data(), m_forward.data()}) {
        if (button)
            button->setDelegate(nullptr);
    }
}

// Null both without a history function and when that function has none to give.
const KVHistory<KVFileLocation>* KVFileHistoryButtons::currentHistory() {
    return m_history ? m_history() : nullptr;
}

// The direction comes in `back`, so the button itself is not looked at, and the steps are passed
// on as they come.
void KVFileHistoryButtons::backForwardButtonPerformAction(KVBackForwardButton&, bool back, quint64 steps) {
    if (m_move)
        m_move(back, steps);
}
