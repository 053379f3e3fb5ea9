// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/listview/ZRListView.h"

#include <QPointF>

// The pasteboard type of a dragged tab: a property-list dictionary that names the tab's
// position and its window.
inline const QString WTTabPboardType = QStringLiteral("com.vantermoor.korvane.tab");

// The tab strip's list view: it can draw a one-pixel line along its top edge, darker while
// its window is main, and redraws when the window's main state changes.
class WTTabsListView : public ZRListView {
    Q_OBJECT

public:
    explicit WTTabsListView(QWidget* parent = nullptr);
    ~WTTabsListView() override;

    // Does not redisplay.
    bool wantsTopBorder() const { return m_wantsTopBorder; }
    void setWantsTopBorder(bool wants) { m_wantsTopBorder = wants; }

    // The extent of what covers the strip's end (the overflow button), kept free after the
    // last tab so that it can be scrolled into view. Does not lay out again.
    void setTrailingExtent(double extent) { m_trailingExtent = extent; }
    double scrollFudgeExtent() const override { return m_trailingExtent; }

    static QColor mainBorderColor();
    static QColor nonMainBorderColor();

    // Where the latest double click landed, in the view's coordinates.
    QPointF lastDoubleClickPosition() const { return m_lastDoubleClickPosition; }

    // A dragged tab carries the tab type, with the delegate's drag dictionary for the dragged
    // tabs whatever type is asked for; nothing when the delegate gives none.
    QStringList writableTypesForPasteboard() const override { return {WTTabPboardType}; }
    QVariant pasteboardPropertyListForType(const QString& type) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_wantsTopBorder = false;
    double m_trailingExtent = 0;
    QPointF m_lastDoubleClickPosition;
    platform::ObserverTokens m_observers;
};
