// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRView.h"

#include <QColor>

// A view filled with one colour. Without a colour (an invalid one) it paints nothing.
class ZRColorView : public ZRView {
    Q_OBJECT

public:
    explicit ZRColorView(QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }
    // Does not redisplay: set it before the view is first shown, or call update().
    void setColor(const QColor& color) { m_color = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
