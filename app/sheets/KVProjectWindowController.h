// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "app/sheets/KVNewProjectParams.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ZRColorView;

namespace Ui {
class KVProjectWindow;
}

// The New Project sheet: the project's name. Its buttons end the sheet with their tag as return
// code (OK 1, Cancel 0). A name that is empty, or that is not one plain folder name ("/" in it,
// "." or ".."), beeps and the sheet stays.
class KVProjectWindowController : public QObject {
    Q_OBJECT

public:
    // Uses the interface description "KVProjectWindow".
    explicit KVProjectWindowController(QObject* parent = nullptr);
    ~KVProjectWindowController() override;

    // The sheet's window, loaded on first use.
    QDialog* window();

    void ok(QObject* sender);
    void cancel(QObject* sender);
    void endSheet(int returnCode);

    // Whether `name` names one folder inside the chosen parent folder.
    static bool isAcceptableProjectName(const QString& name);

    KVNewProjectParams& projParams() { return m_projParams; }
    const KVNewProjectParams& projParams() const { return m_projParams; }

    QWidget* imageContainerView();
    QLabel* dimImageView();
    ZRColorView* formContainerView();
    QWidget* nameContainerView();
    QLineEdit* nameTextField();
    QPushButton* okButton();
    QPushButton* cancelButton();

private:
    void windowDidLoad();

    std::unique_ptr<Ui::KVProjectWindow> m_ui;
    QPointer<QDialog> m_window;
    KVNewProjectParams m_projParams;
};
