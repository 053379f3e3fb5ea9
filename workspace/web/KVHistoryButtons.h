// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "model/locations/KVHistory.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <memory>

// A back or forward button: a short click performs its action; holding it 0.3 s opens a
// menu of the history 3 points below it instead, and the release after that does nothing.
class KVPressAndHoldButton : public QToolButton {
    Q_OBJECT

public:
    explicit KVPressAndHoldButton(QWidget* parent = nullptr);
    ~KVPressAndHoldButton() override;

    // Back (the "goBack:" action) or forward.
    bool goesBack() const { return m_goesBack; }
    void setGoesBack(bool back) { m_goesBack = back; }

    void killTimer();
    bool didShowMenu() const { return m_didShowMenu; }
    QTimer* timer() const { return m_timer.get(); }
    // The menu shown last, while it is open.
    QMenu* shownMenu() const { return m_shownMenu; }
    void showMenu();

    // The history menu; subclasses fill it.
    virtual std::unique_ptr<QMenu> menu() = 0;

Q_SIGNALS:
    // A short click: the button's own action.
    void performAction();
    void menuShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void menuDidEndTracking();

private:
    bool m_goesBack = true;
    bool m_didShowMenu = false;
    std::unique_ptr<QTimer> m_timer;
    QPointer<QMenu> m_shownMenu;
};

class KVBackForwardButton;

// What the file-history buttons need of the project window.
class KVBackForwardButtonDelegate {
public:
    virtual ~KVBackForwardButtonDelegate() = default;
    // The selected tab's history of file locations, or none.
    virtual const KVHistory<KVFileLocation>* currentHistory() = 0;
    // Goes back (or forward) by `steps` locations.
    virtual void backForwardButtonPerformAction(KVBackForwardButton& button, bool back, quint64 steps) = 0;
};

// The project window's back/forward button over the selected tab's file locations: menu
// entry n moves n steps; a plain click moves by the button's tag.
class KVBackForwardButton : public KVPressAndHoldButton {
    Q_OBJECT

public:
    explicit KVBackForwardButton(QWidget* parent = nullptr);

    void setDelegate(KVBackForwardButtonDelegate* delegate) { m_delegate = delegate; }
    KVBackForwardButtonDelegate* delegate() const { return m_delegate; }
    quint64 tag() const { return m_tag; }
    void setTag(quint64 tag) { m_tag = tag; }

    std::unique_ptr<QMenu> menu() override;

    // The opacity of the button's image: 0.8 pressed, 0.6 enabled in the main window, 0.4 in
    // another, 0.3 disabled.
    double imageAlpha() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    KVBackForwardButtonDelegate* m_delegate = nullptr;
    quint64 m_tag = 1;
};
