// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QImage>
#include <QRectF>
#include <QToolButton>

// A button of the console's control bar. The variables toggle (tag 100) draws a box with a
// triangle that points left while the variables pane is shown and right while it is hidden;
// the others draw their image, fainter in a window that is not active and when disabled.
class KVConsoleControlButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int variablesToggleTag = 100;

    KVConsoleControlButton(int tag, QWidget* parent = nullptr);
    int tag() const { return m_tag; }
    // 1 while pressed; else 0.85 in the active window, 0.6 in others; 0.5 when disabled.
    double imageAlpha() const;
    // The image of a debugger button (tags 1 continue, 2 next, 3 step, 4 up); none for others.
    static QImage imageForTag(int tag);
    static QRectF borderRectForBounds(const QRectF& r);
    static QRectF arrowRectForBorderRect(const QRectF& box);
    // Where the toggle's triangle is drawn.
    QRectF arrowRect() const {
        return arrowRectForBorderRect(borderRectForBounds(QRectF(rect()).adjusted(6, 3, -6, -3)));
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
};
