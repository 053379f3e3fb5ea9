// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRColorView.h"

#include <QAbstractButton>
#include <QRectF>
#include <QString>

// Where a hint's text and its rounded grey pill go, for the two hint classes.
struct ZRHintMetrics {
    double textInsetX; // left edge of the text
    double textMargin; // width taken from the bounds around the text
    double pillGrowX;  // pill beyond the text, left and right
    double pillGrowY;  // pill beyond the text, above and below
    double pillMaxWidth;
    double pillMinX;
    int fontPixelSize;
    double shadowAlpha;
};

// The text rectangle for bounds of `size`, in widget coordinates (y downward); a positive
// `offsetY` moves it up.
QRectF ZRHintTextRect(const ZRHintMetrics& metrics, const QString& text, const QSizeF& size, double offsetY);
// The pill around `textRect`, in widget coordinates.
QRectF ZRHintPillRect(const ZRHintMetrics& metrics, const QRectF& textRect, const QSizeF& size,
                      double offsetY);

// A colour view that shows a short text on a rounded grey pill in its middle.
class ZRHintView : public ZRColorView {
    Q_OBJECT

public:
    explicit ZRHintView(QWidget* parent = nullptr);

    const QString& hintText() const { return m_hintText; }
    void setHintText(const QString& text) { m_hintText = text; }
    double hintTextOffsetY() const { return m_hintTextOffsetY; }
    void setHintTextOffsetY(double offset) { m_hintTextOffsetY = offset; }

    // The rectangle the text is drawn in, in widget coordinates.
    virtual QRectF hintTextRectForBounds(const QRectF& bounds) const;
    QString description() const;

    static const ZRHintMetrics& metrics();
    static QColor pillColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hintText;
    double m_hintTextOffsetY = 0;
};

// A button drawn as a hint pill (darker while pressed) instead of a bezel and title.
class ZRHintButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ZRHintButton(QWidget* parent = nullptr);

    const QString& hintText() const { return m_hintText; }
    void setHintText(const QString& text) { m_hintText = text; }
    double hintTextOffsetY() const { return m_hintTextOffsetY; }
    void setHintTextOffsetY(double offset) { m_hintTextOffsetY = offset; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    virtual QRectF hintTextRectForBounds(const QRectF& bounds) const;
    QString description() const;

    static const ZRHintMetrics& metrics();
    static QColor pillColor();
    static QColor highlightedPillColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hintText;
    double m_hintTextOffsetY = 0;
    int m_tag = 0;
};
