// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRBar.h"

#include <QLineEdit>

// The search field of the web tab's find bar: Escape and Return go to its host, which
// hides the bar or searches again.
class KVFindPanelSearchField : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void cancelOperation();
    void insertNewline();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The web tab's find bar, under the page.
class KVFindPanel : public ZRBar {
    Q_OBJECT

public:
    explicit KVFindPanel(QWidget* parent = nullptr);

    static int defaultHeight() { return 26; }

    void awakeFromNib() override;
    KVFindPanelSearchField* searchField() const { return m_searchField; }

    void layoutSubviews() override;

private:
    KVFindPanelSearchField* m_searchField = nullptr;
};
