// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "platform/StringEncodings.h"

#include <QByteArray>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QTableWidget;
class KVFileEncodingDialogController;

namespace Ui {
class KVFileEncodingDialog;
}

// Told the user's answer to the encoding question.
class KVFileEncodingDialogControllerDelegate {
public:
    virtual ~KVFileEncodingDialogControllerDelegate() = default;
    // The confirm button, with the chosen encoding.
    virtual void fileEncodingDialogControllerDidSelectStringEncoding(KVFileEncodingDialogController* dialog,
                                                                     platform::StringEncoding encoding) = 0;
    // The Cancel button (and Escape or closing the window).
    virtual void fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController* dialog) = 0;
};

// The sheet that asks for the text encoding of a file whose encoding could not be detected: the
// encodings of the list (the one a Python file's coding line names first), with the first that
// reads the whole file as text selected ("UTF-8" when there is no file or none does). Each
// button press reports exactly one answer to the delegate, which dismisses the sheet
// (`window()->done(code)`) or, when the chosen encoding does not read the file, keeps it open
// with the reason (`showDecodingFailure`).
class KVFileEncodingDialogController : public QObject {
    Q_OBJECT

public:
    // Uses the interface description "KVFileEncodingDialog".
    explicit KVFileEncodingDialogController(QObject* parent = nullptr);
    ~KVFileEncodingDialogController() override;

    // The dialog, built from its form on first request (row 0 then selected).
    QDialog* window();
    // Shows the dialog as a window-modal sheet of `parentWindow`.
    void beginSheetModalForWindow(QWidget* parentWindow);

    void ok();
    void cancel();

    // Says why `encoding` does not read the file (the error of KVDecodeText, which names the
    // first line that does not decode) and selects another encoding of the list that does.
    void showDecodingFailure(platform::StringEncoding encoding, const platform::Error& error);
    // The text of the sheet's reason; empty while there is none.
    QString failureText() const;
    // The row of `encoding`, or -1.
    int rowOfEncoding(platform::StringEncoding encoding) const;

    // Records the row; always true.
    bool tableViewShouldSelectRow(int row);
    int numberOfRowsInTableView() const { return int(m_displayedEncodings.size()); }
    QString objectValueForRow(int row) const;

    QTableWidget* tableView();
    KVFileEncodingDialogControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVFileEncodingDialogControllerDelegate* delegate) { m_delegate = delegate; }
    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& filePath);
    quint64 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(quint64 index) { m_selectedIndex = index; }
    const QList<platform::StringEncoding>& displayedEncodings() const { return m_displayedEncodings; }
    void setDisplayedEncodings(const QList<platform::StringEncoding>& encodings) {
        m_displayedEncodings = encodings;
    }
    const QMap<platform::StringEncoding, QString>& displayedEncodingNamesTab() const { return m_names; }
    void setDisplayedEncodingNamesTab(const QMap<platform::StringEncoding, QString>& names) {
        m_names = names;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void selectRow(int row);
    // The first row, from `from` on and then from the top, whose encoding reads the file's
    // bytes as text (no control characters but line and page breaks and tabs), else the first
    // that reads them at all, other than `except`; -1 when none does.
    int rowThatReadsTheFile(platform::StringEncoding except) const;

    std::unique_ptr<Ui::KVFileEncodingDialog> m_ui;
    QPointer<QDialog> m_window;
    KVFileEncodingDialogControllerDelegate* m_delegate = nullptr;
    QString m_filePath;
    quint64 m_selectedIndex = 0;
    // The file's bytes (at most the first 16 MiB, and whether there is more), read with its path.
    QByteArray m_fileBytes;
    bool m_fileGoesOn = false;
    QString m_failureText;
    QList<platform::StringEncoding> m_displayedEncodings;
    QMap<platform::StringEncoding, QString> m_names;
};
