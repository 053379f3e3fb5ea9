// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindView.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Lays out the pane's child widgets with absolute frames worked out afresh from the current size.
// The three rect helpers fix the fields and the results, and layoutSubviews takes the search
// button's place from the search field's frame and the replace button's from the replace field's.
// Every widget is optional: a null pointer is passed over.
KVFindView::KVFindView(QWidget* parent) : ZRViewControllerView(parent) {}

// With bounds 400 high, y 39 and height 278 the top is 400 - 39 - 278 = 83.
QRect KVFindView::fromBottom(const QRect& bounds, int x, int y, int width, int height) {
    return QRect(bounds.x() + x, bounds.y() + bounds.height() - y - height, width, height);
}

// The top comes out at 10 for every height. The 166 leaves room for the button: at width 400 the
// field is 234 wide, and the button starts at 307 and ends 13 short of the edge.
QRect KVFindView::searchComboBoxRectForBounds(const QRect& bounds) const {
    return fromBottom(bounds, 66, bounds.height() - 32, std::max(bounds.width() - 166, 100), 22);
}

QRect KVFindView::replaceComboBoxRectForBounds(const QRect& bounds) const {
    return fromBottom(bounds, 66, bounds.height() - 57, std::max(bounds.width() - 79, 100), 22);
}

// The 122 is 83 above the results for the fields plus 39 below for the strip; a lower pane gets
// height 0, not a negative one.
QRect KVFindView::scrollViewRectForBounds(const QRect& bounds) const {
    return fromBottom(bounds, 0, 39, bounds.width(), std::max(bounds.height() - 122, 0));
}

void KVFindView::layoutSubviews() {
    const QRect bounds = rect();
    const int width = bounds.width();
    const QRect search = searchComboBoxRectForBounds(bounds);
    const QRect replace = replaceComboBoxRectForBounds(bounds);
    if (m_searchComboBox)
        m_searchComboBox->setGeometry(search);
    if (m_replaceComboBox)
        m_replaceComboBox->setGeometry(replace);
    if (m_scrollView)
        m_scrollView->setGeometry(scrollViewRectForBounds(bounds));
    // The buttons sit right of the fields, the rest along the bottom strip.
    if (m_searchButton) {
        m_searchButton->setGeometry(search.right() + 8, search.y(), 80, 22);
        m_searchButton->setHidden(width < 180);
    }
    if (m_replaceButton) {
        m_replaceButton->setGeometry(replace.x() - 60, replace.y(), 56, 22);
        m_replaceButton->setHidden(width < 295);
    }
    if (m_scopePopUpButton) {
        m_scopePopUpButton->setGeometry(8, bounds.height() - 30, 140, 22);
        m_scopePopUpButton->setHidden(width < 260);
    }
    // After the scope, from the left: the options, the busy indicator, the count; the previous
    // and next buttons at the right end. They give way one by one from the right as the pane
    // narrows, so nothing overlaps and nothing shows out of order.
    const int strip = bounds.height() - 30;
    const bool narrowButtons = width < 180;
    if (m_previousButton) {
        m_previousButton->setGeometry(width - 8 - 60, strip, 28, 22);
        m_previousButton->setHidden(narrowButtons);
    }
    if (m_nextButton) {
        m_nextButton->setGeometry(width - 8 - 30, strip, 28, 22);
        m_nextButton->setHidden(narrowButtons);
    }
    // Where the strip's contents must end: margin, both buttons, gap. At width 400 this is 324.
    const int right = width - 8 - 60 - 8;
    // Once false, this stays false, so after one control fails to fit none behind it can show,
    // even a narrower one.
    bool fits = width >= 260;
    int x = 156;
    for (QCheckBox* box :
         {m_matchCaseCheckBox.data(), m_useRegexCheckBox.data(), m_wrapAroundCheckBox.data()}) {
        if (!box)
            continue;
        const int boxWidth = box->sizeHint().width();
        fits = fits && x + boxWidth <= right;
        box->setGeometry(x, strip, boxWidth, 22);
        box->setHidden(!fits);
        if (fits)
            x += boxWidth + 8;
    }
    if (m_busySpinner) {
        fits = fits && x + 16 <= right;
        m_busySpinner->setGeometry(x, bounds.height() - 27, 16, 16);
        m_busySpinner->setHidden(!fits || !m_busy);
        // Advanced even while the spinner is hidden, so the count does not jump when a search
        // starts.
        x += 24;
    }
    if (m_resultCountLabel) {
        fits = fits && right - x >= 60;
        m_resultCountLabel->setGeometry(x, strip, std::max(right - x, 0), 22);
        m_resultCountLabel->setHidden(!fits);
    }
}
