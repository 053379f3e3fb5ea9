// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/filesystem/KVDesktopApplications.h"

#include <QDialog>
#include <QIcon>

#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;

// Picks any application of the desktop to open a file with: every application its desktop
// entries name, with its name and icon, narrowed by what is typed into the search field.
// Return in the field, a double click or Open takes the selected one (the first one shown
// when none is selected).
class KVApplicationChooser : public QDialog {
    Q_OBJECT

public:
    KVApplicationChooser(QList<KVDesktopApplication> applications, const QString& fileName,
                         QWidget* parent = nullptr);

    // The application's icon: a theme icon by name, or an image file by path, else the
    // theme's or the style's icon of a program.
    static QIcon iconOf(const KVDesktopApplication& application);

    // The applications shown now, by name.
    QStringList shownNames() const;
    // The one Open takes, none while nothing is shown.
    std::optional<KVDesktopApplication> chosenApplication() const;

    QLineEdit* searchField() const { return m_searchField; }
    QListWidget* list() const { return m_list; }

protected:
    // Up and Down in the search field move through the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(const QString& text);
    void updateOpenButton();

    QList<KVDesktopApplication> m_applications;
    QLineEdit* m_searchField = nullptr;
    QListWidget* m_list = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
