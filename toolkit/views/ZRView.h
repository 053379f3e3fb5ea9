// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

// The toolkit's base view: layout that can wait for the next turn of the event loop, and
// hooks for moves between superviews and windows.
//
// A view's window is the top-level widget it lies in; a view without a superview has none.
// The move hooks run for moves of the view itself and of any of its ancestors, each only
// when the superview or the window changed. Qt names a new parent only once it is set, so
// each will-hook runs just before its did-hook, in the order: will and did move to
// superview, then will and did move to window. A view made with a parent gets its hooks on
// the next turn of the event loop, or when it is first shown if that comes sooner.
class ZRView : public QWidget {
    Q_OBJECT

public:
    explicit ZRView(QWidget* parent = nullptr);
    ~ZRView() override;

    // Asks for `layoutSubviews` on a later turn of the event loop. Every call makes its own
    // request (two calls, two layouts); requests still pending when the view goes are dropped.
    void setNeedsLayout();
    // The layout hook; empty here. A resize lays out at once.
    virtual void layoutSubviews() {}

    // Whether the view's own drawing runs with y growing downward (the flipped variants).
    virtual bool isFlipped() const { return false; }

    QWidget* superview() const { return parentWidget(); }
    // The window the view is in, or none.
    QWidget* hostWindow() const;

protected:
    virtual void viewWillMoveToSuperview(QWidget* newSuperview) { Q_UNUSED(newSuperview); }
    virtual void viewDidMoveToSuperview() {}
    virtual void viewWillMoveToWindow(QWidget* newWindow) { Q_UNUSED(newWindow); }
    virtual void viewDidMoveToWindow() {}
    // Runs on every resize; lays out at once.
    virtual void resizeSubviewsWithOldSize(const QSize& oldSize);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchAncestors();
    // Runs the move hooks for whatever changed since the last time.
    void syncMoves();

    QPointer<QWidget> m_superview;
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_watchedAncestors;
};
