// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QWidget>

class QLabel;

// One row of the welcome window's recent projects: an icon, the project's name and, below it,
// the folder that holds the project file.
class KVWelcomeTableCellView : public QWidget {
    Q_OBJECT

public:
    explicit KVWelcomeTableCellView(QWidget* parent = nullptr);

    QLabel* imageView() const { return m_imageView; }
    QLabel* textField() const { return m_textField; }
    QLabel* pathLabel() const { return m_pathLabel; }

private:
    QLabel* m_imageView;
    QLabel* m_textField;
    QLabel* m_pathLabel;
};
