// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarButton.h"

#include "workspace/toolbar/KVToolbarButtonCell.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

KVToolbarButton::KVToolbarButton(const QRect& frame, QWidget* parent)
    : QPushButton(parent)
{
    setGeometry(frame);
    setFixedSize(frame.size());
    setFocusPolicy(Qt::NoFocus);
}

void KVToolbarButton::setTag(int tag)
{
    m_tag = tag;
    update();
}

void KVToolbarButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    KVToolbarButtonCell::drawImageWithFrameInView(painter, QRectF(rect()), *this);
}
