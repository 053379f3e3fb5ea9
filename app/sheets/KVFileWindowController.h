// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ZRColorView;

namespace Ui {
class KVFileWindow;
}

// The New File sheet: the new source file's name, preset to ".py" with the caret in front, so
// the user types the name before the extension. A name without the extension "py" gets it.
// Its buttons end the sheet with their tag as return code (OK 1, Cancel 0).
class KVFileWindowController : public QObject {
    Q_OBJECT

public:
    // Uses the interface description "KVFileWindow".
    explicit KVFileWindowController(QObject* parent = nullptr);
    ~KVFileWindowController() override;

    QDialog* window();

    // An empty name or one with "/" beeps, the sheet says why under the name and stays.
    void ok(QObject* sender);
    void cancel(QObject* sender);
    void endSheet(int returnCode);

    const QString& filename() const { return m_filename; }
    void setFilename(const QString& filename);
    bool nameVisible() const { return m_nameVisible; }
    void setNameVisible(bool visible) { m_nameVisible = visible; }

    QWidget* imageContainerView();
    QLabel* dimImageView();
    ZRColorView* formContainerView();
    QLineEdit* filenameTextField();
    // Why the name typed was refused; hidden until then and again once the name is edited.
    QLabel* problemLabel();
    QPushButton* okButton();
    QPushButton* cancelButton();

private:
    void windowDidLoad();

    std::unique_ptr<Ui::KVFileWindow> m_ui;
    QPointer<QDialog> m_window;
    QString m_filename;
    bool m_nameVisible = false;
};
