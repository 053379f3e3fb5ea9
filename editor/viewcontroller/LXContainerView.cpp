// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/viewcontroller/LXContainerView.h"

#include "editor/gutter/LXGutterView.h"
#include "editor/support/LXEditorFunctions.h"
#include "platform/NotFound.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <algorithm>
#include <cmath>

// Places the gutter at the left edge and the scroll view in the remaining width. The reported line
// count becomes a number of digit columns, that becomes the gutter's width, and the scroll view is
// fitted against it. layoutSubviews() returns early while the column count is unchanged, so
// resizing sets both geometries itself beforehand. A new line count shows only once a layout runs.
LXContainerView::LXContainerView(QWidget* parent) : QWidget(parent) {}

std::uint64_t LXContainerView::numberOfLinesInTextView() const {
    if (m_numberOfLines == 0 || m_numberOfLines == std::uint64_t(platform::NotFound))
        return 1;
    return m_numberOfLines;
}

std::uint64_t LXContainerView::numberOfColsInGutter() const {
    std::uint64_t columns = 0;
    // One column per decimal digit: 999 gives 3 and 1000 gives 4. The count is at least 1, so
    // there is always a column.
    for (std::uint64_t n = numberOfLinesInTextView(); n > 0; n /= 10)
        ++columns;
    return m_gutterView ? std::max<std::uint64_t>(columns, m_gutterView->minimumNumberOfColumns()) : columns;
}

void LXContainerView::layoutSubviews() {
    if (m_gutterView) {
        const std::uint64_t columns = numberOfColsInGutter();
        if (columns == m_numberOfColumns)
            return;
        m_numberOfColumns = columns;
        m_gutterWidth = std::round(LXGutterView::marginLeft() +
                                   double(columns) * m_gutterView->numberColumnSize().width() +
                                   LXGutterView::marginRight());
        m_gutterView->setGeometry(0, 0, int(m_gutterWidth), height());
    } else {
        m_gutterWidth = 0;
    }
    placeScrollView();
}

void LXContainerView::gutterDidChangeFont() {
    // Zero never equals a real column count, so the layout cannot return early.
    m_numberOfColumns = 0;
    layoutSubviews();
}

void LXContainerView::setNeedsLayout() {
    // The guarded pointer turns null if the view is destroyed before the queued call runs.
    QPointer<LXContainerView> self(this);
    LXPerformOnMainQueueAfterDelay(
        [self] {
            if (self)
                self->layoutSubviews();
        },
        0);
}

void LXContainerView::placeScrollView() {
    if (m_scrollView)
        m_scrollView->setGeometry(int(m_gutterWidth), 0, std::max(0, width() - int(m_gutterWidth)), height());
}

void LXContainerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // What the platform's automatic resizing would do: the gutter keeps its width, both fill
    // the height.
    if (m_gutterView)
        m_gutterView->setGeometry(0, 0, int(m_gutterWidth), height());
    placeScrollView();
    layoutSubviews();
}
