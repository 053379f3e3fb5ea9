// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/welcome/KVWelcomeTableCellView.h"

#include <QGridLayout>
#include <QLabel>

// Lays out one list row as a grid: the icon spans both text rows on the left, with the bold name
// above the dimmed path on the right. The labels start empty and are filled through the accessors.
KVWelcomeTableCellView::KVWelcomeTableCellView(QWidget* parent)
    : QWidget(parent), m_imageView(new QLabel(this)), m_textField(new QLabel(this)),
      m_pathLabel(new QLabel(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(0);
    m_imageView->setFixedSize(32, 32);
    m_imageView->setScaledContents(true);
    QFont bold = m_textField->font();
    bold.setBold(true);
    m_textField->setFont(bold);
    QPalette dim = m_pathLabel->palette();
    // Borrowing the palette's disabled text color keeps the path dim under whatever color scheme
    // is in use.
    dim.setColor(QPalette::WindowText, dim.color(QPalette::Disabled, QPalette::WindowText));
    m_pathLabel->setPalette(dim);
    layout->addWidget(m_imageView, 0, 0, 2, 1);
    layout->addWidget(m_textField, 0, 1);
    layout->addWidget(m_pathLabel, 1, 1);
    layout->setColumnStretch(1, 1);
    // Clicks go to the table row beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
