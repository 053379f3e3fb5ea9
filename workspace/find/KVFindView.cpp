// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindView.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

KVFindView::KVFindView(QWidget* parent) : ZRViewControllerView(parent) {}

QRect KVFindView::fromBottom(const QRect& bounds, int x, int y, int width, int height)
{
    return QRect(bounds.x() + x, bounds.y() + bounds.height() - y - height, width, height);
}

QRect KVFindView::searchComboBoxRectForBounds(const QRect& bounds) const
{
    return fromBottom(bounds, 66, bounds.height() - 32, std::max(bounds.width() - 166, 100), 22);
}

QRect KVFindView::replaceComboBoxRectForBounds(const QRect& bounds) const
{
    return fromBottom(bounds, 66, bounds.height() - 57, std::max(bounds.width() - 79, 100), 22);
}

QRect KVFindView::scrollViewRectForBounds(const QRect& bounds) const
{
    return fromBottom(bounds, 0, 39, bounds.width(), std::max(bounds.height() - 122, 0));
}

void KVFindView::layoutSubviews()
{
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
    // After the scope: the options, then the indicators; the previous and next buttons at the
    // right end. What does not fit is hidden rather than overlapped.
    const int right = width - 8 - 2 * 30;
    int x = 156;
    for (QCheckBox* box : {m_matchCaseCheckBox.data(), m_useRegexCheckBox.data(), m_wrapAroundCheckBox.data()}) {
        if (!box)
            continue;
        const int boxWidth = box->sizeHint().width();
        box->setGeometry(x, bounds.height() - 30, boxWidth, 22);
        box->setHidden(x + boxWidth > right || width < 260);
        if (!box->isHidden())
            x += boxWidth + 8;
    }
    if (m_busySpinner) {
        m_busySpinner->setGeometry(x, bounds.height() - 27, 16, 16);
        m_busySpinner->setHidden(x + 16 > right);
    }
    if (m_resultCountLabel) {
        m_resultCountLabel->setGeometry(x + 24, bounds.height() - 30, std::max(right - x - 28, 0), 22);
        m_resultCountLabel->setHidden(right - x - 28 < 60);
    }
    if (m_previousButton)
        m_previousButton->setGeometry(width - 8 - 60, bounds.height() - 30, 28, 22);
    if (m_nextButton)
        m_nextButton->setGeometry(width - 8 - 30, bounds.height() - 30, 28, 22);
}
