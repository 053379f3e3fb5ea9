// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/windows/IDEMainWindow.h"

class QEvent;
class WTMainWindowController;

// The window of a tabbed window controller. Command-Option-Left and Command-Option-Right
// (Ctrl+Alt here) select the previous and the next tab, wherever the focus is in the window;
// both the press and the release of such a key are kept from the rest of the window, and
// only the press switches tabs.
class WTMainWindow : public IDEMainWindow {
    Q_OBJECT
public:
    explicit WTMainWindow(QWidget* parent = nullptr);
    ~WTMainWindow() override;

    // True when the event was a tab key and is consumed.
    bool handleEvent(QEvent* event);
    // Command-Option with the left or right arrow.
    bool handleNextPrevTab(QEvent* event);

    WTMainWindowController* mainWindowController() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
