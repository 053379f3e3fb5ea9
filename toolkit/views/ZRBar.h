// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/utils/ZRGradient.h"
#include "toolkit/views/ZRView.h"

#include <QColor>

#include <optional>

// A horizontal bar: a background gradient with a one-pixel top border, a top bevel under
// it and a bottom bevel, each in a main and a non-main colour picked by whether the bar's
// window is main. Each part is drawn only when it is set (an invalid colour is none). A bar
// made in code starts with none of them; `awakeFromNib` gives it the standard look.
class ZRBar : public ZRView {
    Q_OBJECT

public:
    explicit ZRBar(QWidget* parent = nullptr);
    ~ZRBar() override;

    // Sets the standard gradients and colours.
    virtual void awakeFromNib();

    // Whether the top border row is drawn; true here.
    virtual bool shouldDrawTopBorder() const { return true; }
    // Whether the main look uses the highlighted gradient; false here.
    virtual bool isHighlighted() const { return false; }

    // Whether the bar's window is the main window (the active one, or the owner of an
    // active sheet or dialog).
    bool isInMainWindow() const;

    // Redisplays on a change of its window's main state.
    void windowDidBecomeMain();

    // The setters do not redisplay.
    const std::optional<ZRGradient>& mainBgGradient() const { return m_mainBgGradient; }
    void setMainBgGradient(std::optional<ZRGradient> g) { m_mainBgGradient = std::move(g); }
    const std::optional<ZRGradient>& nonMainBgGradient() const { return m_nonMainBgGradient; }
    void setNonMainBgGradient(std::optional<ZRGradient> g) { m_nonMainBgGradient = std::move(g); }
    const std::optional<ZRGradient>& hiBgGradient() const { return m_hiBgGradient; }
    void setHiBgGradient(std::optional<ZRGradient> g) { m_hiBgGradient = std::move(g); }
    const QColor& mainTopBorderColor() const { return m_mainTopBorderColor; }
    void setMainTopBorderColor(const QColor& c) { m_mainTopBorderColor = c; }
    const QColor& nonMainTopBorderColor() const { return m_nonMainTopBorderColor; }
    void setNonMainTopBorderColor(const QColor& c) { m_nonMainTopBorderColor = c; }
    const QColor& mainTopBevelColor() const { return m_mainTopBevelColor; }
    void setMainTopBevelColor(const QColor& c) { m_mainTopBevelColor = c; }
    const QColor& nonMainTopBevelColor() const { return m_nonMainTopBevelColor; }
    void setNonMainTopBevelColor(const QColor& c) { m_nonMainTopBevelColor = c; }
    const QColor& mainBottomBevelColor() const { return m_mainBottomBevelColor; }
    void setMainBottomBevelColor(const QColor& c) { m_mainBottomBevelColor = c; }
    const QColor& nonMainBottomBevelColor() const { return m_nonMainBottomBevelColor; }
    void setNonMainBottomBevelColor(const QColor& c) { m_nonMainBottomBevelColor = c; }

protected:
    void viewDidMoveToWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointer<QWidget>> m_observedWindows;
    platform::ObserverTokens m_observers;
    std::optional<ZRGradient> m_mainBgGradient;
    std::optional<ZRGradient> m_nonMainBgGradient;
    std::optional<ZRGradient> m_hiBgGradient;
    QColor m_mainTopBorderColor;
    QColor m_nonMainTopBorderColor;
    QColor m_mainTopBevelColor;
    QColor m_nonMainTopBevelColor;
    QColor m_mainBottomBevelColor;
    QColor m_nonMainBottomBevelColor;
};
