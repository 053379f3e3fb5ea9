// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// What draws a tab-bar button that carries it: a bezel, then an interior, each told the
// button's frame and the button itself (the control view). The cell keeps the button's state
// (0 off, 1 on), the highlighted flag and the title; a cell made plainly is titled "Button",
// as a platform button is, which is how the tab bar knows an icon button.
class ZRButtonCell {
public:
    ZRButtonCell() = default;
    virtual ~ZRButtonCell() = default;
    ZRButtonCell(const ZRButtonCell&) = delete;
    ZRButtonCell& operator=(const ZRButtonCell&) = delete;

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // The bezel, then the interior.
    void drawWithFrameInView(QPainter& painter, const QRectF& frame, QWidget* controlView) {
        drawBezelWithFrameInView(painter, frame, controlView);
        drawInteriorWithFrameInView(painter, frame, controlView);
    }
    virtual void drawBezelWithFrameInView(QPainter&, const QRectF&, QWidget*) {}
    virtual void drawInteriorWithFrameInView(QPainter&, const QRectF&, QWidget*) {}

private:
    int m_state = 0;
    bool m_highlighted = false;
    QString m_title = QStringLiteral("Button");
};
