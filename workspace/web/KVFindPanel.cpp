// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVFindPanel.h"

#include <QKeyEvent>

// Turns Escape and Return in the search field into signals for the host, and keeps the field at
// the right end of the bar.
void KVFindPanelSearchField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelOperation();
        event->accept();
        return;
    }
    // Return and Enter stop here, so QLineEdit never sees them and emits no returnPressed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT insertNewline();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

KVFindPanel::KVFindPanel(QWidget* parent) : ZRBar(parent), m_searchField(new KVFindPanelSearchField(this)) {
    m_searchField->setPlaceholderText(tr("Find"));
    m_searchField->setClearButtonEnabled(true);
}

void KVFindPanel::awakeFromNib() {
    ZRBar::awakeFromNib();
    setMainTopBorderColor(QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f));
    setNonMainTopBorderColor(QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f));
}

void KVFindPanel::layoutSubviews() {
    const int fieldWidth = 220;
    const int fieldHeight = 20;
    // In a bar 500 wide and 26 high the field starts at x 272 and y 4, leaving 8 at the right. A
    // bar 100 wide gets x 0 and a field 100 wide.
    m_searchField->setGeometry(qMax(0, width() - fieldWidth - 8), (height() - fieldHeight) / 2 + 1,
                               qMin(fieldWidth, width()), fieldHeight);
}
