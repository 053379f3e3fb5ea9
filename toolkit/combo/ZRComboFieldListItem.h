// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/listview/ZRListItem.h"

#include <QFont>
#include <QPainterPath>

// One suggestion row of the drop-down: a bold label, the menu highlight when selected, with
// the ends of the first and last rows rounded to match the panel. The setters do not redisplay.
class ZRComboFieldListItem : public ZRListItem {
    Q_OBJECT

public:
    explicit ZRComboFieldListItem(QWidget* parent = nullptr);
    ZRComboFieldListItem(const QRect& frame, const QString& reuseIdentifier, QWidget* parent = nullptr);

    static QString reuseIdentifier() { return QStringLiteral("ZRComboFieldListItem"); }
    static double defaultHeight() { return 20; }
    // The label's font: the bold system font at 12.
    static const QFont& labelFont();

    const QString& labelText() const { return m_labelText; }
    void setLabelText(const QString& text) { m_labelText = text; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isFirst() const { return m_first; }
    void setFirst(bool first) { m_first = first; }
    bool isLast() const { return m_last; }
    void setLast(bool last) { m_last = last; }
    double labelMarginLeft() const { return m_labelMarginLeft; }
    void setLabelMarginLeft(double margin) { m_labelMarginLeft = margin; }

    QRectF labelRectForBounds(const QRectF& bounds) const;
    // The highlight's shape for the bounds: rounded at the ends that are the list's ends.
    QPainterPath highlightPathForBounds(const QRectF& bounds) const;
    // The corners the highlight rounds (15 all, 5 top, 10 bottom, 0 none).
    unsigned highlightCorners() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_labelText;
    bool m_selected = false;
    bool m_first = false;
    bool m_last = false;
    double m_labelMarginLeft = 0;
};
