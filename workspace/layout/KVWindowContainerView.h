// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRFlippedView.h"

#include <QPointer>
#include <QRectF>

// The project window's content view: the outer split container over its whole bounds. The
// tab strip sits in the container's middle (KVTabbedContentView), above the editor, not above
// the navigator.
class KVWindowContainerView : public ZRFlippedView {
    Q_OBJECT

public:
    explicit KVWindowContainerView(QWidget* parent = nullptr);
    ~KVWindowContainerView() override;

    QWidget* uberView() const { return m_uberView; }
    void setUberView(QWidget* view);
    QRectF uberViewRectForBounds(const QRectF& bounds) const { return bounds; }

    void layoutSubviews() override;

private:
    QPointer<QWidget> m_uberView;
};
