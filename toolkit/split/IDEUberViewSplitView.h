// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/utils/ZRGradient.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class IDEUberView;
struct IDEUberViewRegion;
class IDEUberViewSplitViewDelegate;
class QPainter;

// The split view of the split container: its subviews side by side (vertical dividers) or
// stacked (horizontal dividers), with dividers the user drags. Its delegate constrains every
// divider move and may lay the subviews out itself; the view reports every layout. The
// dividers are drawn in the container's thin or thick look.
class IDEUberViewSplitView : public QWidget {
    Q_OBJECT
public:
    enum DividerStyle { Thick = 1, Thin = 2 };
    // A comparison of two subviews for sorting: negative puts `a` first.
    using Comparator = std::function<int(QWidget* a, QWidget* b, IDEUberView* uberView)>;

    IDEUberViewSplitView(const QRect& frame, IDEUberView* uberView, bool sideBySide, int dividerStyle,
                         QWidget* parent = nullptr);
    ~IDEUberViewSplitView() override;

    bool isVertical() const { return m_sideBySide; }
    IDEUberView* uberView() const { return m_uberView; }
    void setUberView(IDEUberView* uberView) { m_uberView = uberView; }
    IDEUberViewSplitViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(IDEUberViewSplitViewDelegate* delegate) { m_delegate = delegate; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color) { m_borderColor = color; }
    // Made on first use: a light grey gradient.
    const ZRGradient& gradient();
    void setGradient(const std::optional<ZRGradient>& gradient) { m_gradient = gradient; }

    // The thickness of this style of divider, less 2 for the container's thick look.
    double dividerThickness() const;

    // The subviews laid out, in display order.
    const QList<QWidget*>& arrangedSubviews() const { return m_subviews; }
    bool hasSubview(const QWidget* view) const { return m_subviews.contains(view); }
    // Shows `view` as the last subview; it keeps its frame until the next layout.
    void addSubview(QWidget* view);
    // Hides `view` and takes it out of the layout; the split view keeps it.
    void removeSubview(QWidget* view);
    void sortSubviews(const Comparator& compare);

    // Puts divider `index` at `position` (clamped between its neighbours), resizing the two
    // subviews beside it, and reports the layout.
    void setPositionOfDividerAtIndex(double position, int index);
    QRectF dividerRect(int index) const;
    int dividerCount() const { return m_subviews.size() > 1 ? static_cast<int>(m_subviews.size()) - 1 : 0; }
    // Shares the extent among the subviews in proportion to their extents.
    void adjustSubviews();
    // Lays the subviews out on a later turn of the event loop (once, however often asked).
    void setNeedsLayout();
    // Lays the subviews out now: the delegate's rule or adjustSubviews(), then the report.
    void layoutNow();

    // The parts of the divider look.
    void drawDividerInRect(QPainter& painter, const QRectF& rect);
    void drawVertDivotInRect(QPainter& painter, const QRectF& rect);
    void drawHorizDivotInRect(QPainter& painter, const QRectF& rect);
    void drawLeftDividerInRect(QPainter& painter, const QRectF& rect);
    void drawRightDividerInRect(QPainter& painter, const QRectF& rect);
    // Either column's divider: its edges, broken where the rows and the column's sub-panes meet.
    void drawColumnDividerInRect(QPainter& painter, const QRectF& rect, const IDEUberViewRegion& column);

    // Divider drags, as the mouse drives them; tests call them directly.
    void beginDividerDrag(int index);
    void moveDivider(int index, double proposed);
    // Whether the user moved a divider since the last call. The container keeps the sizes a
    // user chose, never those a resize squeezed its panes to.
    bool takeUserMovedDivider() { return std::exchange(m_userMovedDivider, false); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double startOf(const QWidget* view) const;
    double extentOf(const QWidget* view) const;
    void place(QWidget* view, double start, double extent);
    int dividerAt(QPointF point) const;
    void reportLayout();

    QPointer<IDEUberView> m_uberView;
    IDEUberViewSplitViewDelegate* m_delegate = nullptr;
    bool m_sideBySide = true;
    int m_dividerStyle = Thin;
    QColor m_borderColor = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
    std::optional<ZRGradient> m_gradient;
    QList<QWidget*> m_subviews;
    QSize m_lastSize;
    bool m_layoutPending = false;
    int m_draggedDivider = -1;
    bool m_userMovedDivider = false;
    double m_grabOffset = 0;
};
