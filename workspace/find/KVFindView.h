// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/controllers/ZRViewControllerView.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>

// The find pane's layout: the two fields at the top, the results below, and the controls that
// give way one by one as the pane gets narrow. Geometry is reckoned from the bottom edge.
class KVFindView : public ZRViewControllerView {
    Q_OBJECT

public:
    explicit KVFindView(QWidget* parent = nullptr);

    void layoutSubviews() override;
    // In the view's own (top-left) coordinates.
    QRect searchComboBoxRectForBounds(const QRect& bounds) const;
    QRect replaceComboBoxRectForBounds(const QRect& bounds) const;
    QRect scrollViewRectForBounds(const QRect& bounds) const;

    QComboBox* searchComboBox() const { return m_searchComboBox; }
    void setSearchComboBox(QComboBox* box) { m_searchComboBox = box; }
    QComboBox* replaceComboBox() const { return m_replaceComboBox; }
    void setReplaceComboBox(QComboBox* box) { m_replaceComboBox = box; }
    QAbstractScrollArea* scrollView() const { return m_scrollView; }
    void setScrollView(QAbstractScrollArea* view) { m_scrollView = view; }
    QComboBox* scopePopUpButton() const { return m_scopePopUpButton; }
    void setScopePopUpButton(QComboBox* button) { m_scopePopUpButton = button; }
    QProgressBar* busySpinner() const { return m_busySpinner; }
    void setBusySpinner(QProgressBar* spinner) { m_busySpinner = spinner; }
    // The spinner shows only while a search or replace runs; its place stays kept.
    void setBusy(bool busy) {
        m_busy = busy;
        layoutSubviews();
    }
    QPushButton* replaceButton() const { return m_replaceButton; }
    void setReplaceButton(QPushButton* button) { m_replaceButton = button; }
    QPushButton* searchButton() const { return m_searchButton; }
    void setSearchButton(QPushButton* button) { m_searchButton = button; }
    QLabel* resultCountLabel() const { return m_resultCountLabel; }
    void setResultCountLabel(QLabel* label) { m_resultCountLabel = label; }
    // The search options along the bottom strip and the buttons that go to the previous and
    // next hit.
    void setOptionCheckBoxes(QCheckBox* matchCase, QCheckBox* useRegex, QCheckBox* wrapAround) {
        m_matchCaseCheckBox = matchCase;
        m_useRegexCheckBox = useRegex;
        m_wrapAroundCheckBox = wrapAround;
    }
    void setNextPreviousButtons(QPushButton* previous, QPushButton* next) {
        m_previousButton = previous;
        m_nextButton = next;
    }

private:
    // A frame given from the bottom edge, turned into widget coordinates.
    static QRect fromBottom(const QRect& bounds, int x, int y, int width, int height);

    QPointer<QComboBox> m_searchComboBox;
    QPointer<QComboBox> m_replaceComboBox;
    QPointer<QAbstractScrollArea> m_scrollView;
    QPointer<QComboBox> m_scopePopUpButton;
    QPointer<QProgressBar> m_busySpinner;
    bool m_busy = false;
    QPointer<QPushButton> m_replaceButton;
    QPointer<QPushButton> m_searchButton;
    QPointer<QLabel> m_resultCountLabel;
    QPointer<QCheckBox> m_matchCaseCheckBox;
    QPointer<QCheckBox> m_useRegexCheckBox;
    QPointer<QCheckBox> m_wrapAroundCheckBox;
    QPointer<QPushButton> m_previousButton;
    QPointer<QPushButton> m_nextButton;
};
