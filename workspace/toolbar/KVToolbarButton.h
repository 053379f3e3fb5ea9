// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QPushButton>
#include <QRectF>

// A square toolbar button on a textured rounded bezel whose icon KVToolbarButtonCell draws,
// picked by the button's tag.
class KVToolbarButton : public QPushButton {
    Q_OBJECT

public:
    explicit KVToolbarButton(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int ImageSide = 16;

    int tag() const { return m_tag; }
    // Where the icon is drawn: a centred square of the standard image size.
    QRectF imageFrame() const;
    void setTag(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag = 0;
};
