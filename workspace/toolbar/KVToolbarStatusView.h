// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/views/ZRFlippedView.h"

#include <QMetaObject>
#include <QRectF>
#include <QString>

// The toolbar's status display: the window controller's status text in a rounded box, with
// a shadow and bluish fill in the main window and lighter colours elsewhere. A text too long
// for the box is cut with an ellipsis at its end.
class KVToolbarStatusView : public ZRFlippedColorView {
    Q_OBJECT

public:
    explicit KVToolbarStatusView(const QRect& frame, QWidget* parent = nullptr);
    ~KVToolbarStatusView() override;

    QString statusText() const { return m_statusText; }
    void setStatusText(const QString& text);

    QRectF statusRectForBounds(const QRectF& bounds) const;
    QRectF statusTextRectForStatusRect(const QRectF& statusRect) const;
    // The text as it fits the box (cut at the tail), as drawn.
    QString displayedStatusText() const;

protected:
    void viewWillMoveToSuperview(QWidget* newSuperview) override;
    void viewDidMoveToWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void windowDidBecomeMain();
    void bindStatusText();
    void unbindStatusText();

    QString m_statusText;
    QMetaObject::Connection m_statusBinding;
    platform::ObserverTokens m_windowObservers;
};
