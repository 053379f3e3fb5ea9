// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Has a top-level widget repaint the part of it that the display shows again, when a pop-up,
// menu or other window over it goes away. Qt draws that part from the window's backing store
// by itself, except in a window with a page of web content that has not been shown yet: there
// it puts nothing on the screen, and what covered the window stays drawn until that part is
// painted for some other reason.
class WTExposedAreaRepainter : public QObject {
    Q_OBJECT

public:
    // Watches `window` (a top-level widget) for as long as both live.
    explicit WTExposedAreaRepainter(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the widget to its native window, which changes when Qt makes it anew.
    void watchNativeWindow();

    QWidget* m_window;
    QPointer<QWindow> m_nativeWindow;
};
