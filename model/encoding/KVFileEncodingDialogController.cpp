// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVFileEncodingDialogController.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"

#include <QFile>
#include <QFileInfo>

#include "model/support/ModelLog.h"

#include "ui_KVFileEncodingDialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>

namespace {

using namespace platform;

struct Row {
    StringEncoding encoding;
    const char* name;
};

// The encodings offered, in row order, with the names shown (not translated).
const Row kRows[] = {
    {UTF8StringEncoding, "UTF-8"},
    {ASCIIStringEncoding, "ASCII"},
    {ISOLatin1StringEncoding, "ISO 8859-1 (Latin 1)"},
    {WindowsCP1252StringEncoding, "Windows-1252"},
    {MacOSRomanStringEncoding, "Mac Roman"},
    {UTF16StringEncoding, "UTF-16"},
    {UTF16BigEndianStringEncoding, "UTF-16BE"},
    {UTF16LittleEndianStringEncoding, "UTF-16LE"},
    {UTF32StringEncoding, "UTF-32"},
    {UTF32BigEndianStringEncoding, "UTF-32BE"},
    {UTF32LittleEndianStringEncoding, "UTF-32LE"},
};

// How much of a file the sheet reads to find an encoding that reads it.
constexpr qsizetype kBytesLooked = 16 * 1024 * 1024;

// Text a person wrote holds no control characters but tabs and line and page breaks; the
// wrong one of two encodings that both decode a file's bytes often gives some (Latin-1 reads
// the quotes of Windows-1252 as C1 controls).
bool looksLikeText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\v' && u != u'\f' && u != u'\r') ||
            (u >= 0x7F && u <= 0x9F))
            return false;
    }
    return true;
}

} // namespace

KVFileEncodingDialogController::KVFileEncodingDialogController(QObject* parent) : QObject(parent) {
    for (const Row& row : kRows) {
        m_displayedEncodings.append(row.encoding);
        m_names.insert(row.encoding, QString::fromLatin1(row.name));
    }
}

KVFileEncodingDialogController::~KVFileEncodingDialogController() {
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

QDialog* KVFileEncodingDialogController::window() {
    if (!m_window) {
        m_ui = std::make_unique<Ui::KVFileEncodingDialog>();
        m_window = new QDialog();
        m_ui->setupUi(m_window);
        m_window->installEventFilter(this);
        connect(m_ui->okButton, &QPushButton::clicked, this, &KVFileEncodingDialogController::ok);
        connect(m_ui->cancelButton, &QPushButton::clicked, this, &KVFileEncodingDialogController::cancel);
        awakeFromNib();
    }
    return m_window;
}

void KVFileEncodingDialogController::awakeFromNib() {
    QTableWidget* table = m_ui->tableView;
    table->setColumnCount(1);
    table->setRowCount(numberOfRowsInTableView());
    for (int row = 0; row < numberOfRowsInTableView(); ++row) {
        auto* item = new QTableWidgetItem(objectValueForRow(row));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, 0, item);
    }
    m_ui->filePathLabel->setText(m_filePath);
    m_ui->failureLabel->setVisible(!m_failureText.isEmpty());
    m_ui->failureLabel->setText(m_failureText);
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            tableViewShouldSelectRow(row);
    });
    // The row chosen for the file (0 without one).
    selectRow(int(m_selectedIndex));
}

void KVFileEncodingDialogController::selectRow(int row) {
    if (row < 0 || row >= numberOfRowsInTableView())
        row = 0;
    m_selectedIndex = quint64(row);
    if (!m_ui)
        return;
    m_ui->tableView->setCurrentCell(row, 0);
    m_ui->tableView->selectRow(row);
}

int KVFileEncodingDialogController::rowOfEncoding(StringEncoding encoding) const {
    return int(m_displayedEncodings.indexOf(encoding));
}

int KVFileEncodingDialogController::rowThatReadsTheFile(StringEncoding except) const {
    if (m_fileBytes.isEmpty())
        return -1;
    // UTF-16 without a byte-order mark: where its NUL bytes are tells its byte order, which
    // comes first (plain "UTF-16" reads it big-endian, and other encodings read its bytes as
    // text of some other script).
    QList<int> rows;
    const int ordered = rowOfEncoding(KVFileEncodingDetector::utf16ByteOrderFromNuls(m_fileBytes));
    if (ordered >= 0)
        rows.append(ordered);
    for (int row = 0; row < numberOfRowsInTableView(); ++row) {
        if (row != ordered)
            rows.append(row);
    }
    int decodes = -1;
    for (const int row : std::as_const(rows)) {
        const StringEncoding encoding = m_displayedEncodings.at(row);
        if (encoding == except)
            continue;
        Result<QString> text = KVDecodeText(m_fileBytes, encoding);
        // Bytes cut at the end of what was read are no fault of the encoding.
        if (!text && m_fileGoesOn && text.error().code == KVTextCodingInvalidBytesError) {
            const qsizetype offset = text.error().userInfo.value(QStringLiteral("offset")).toLongLong();
            if (offset >= m_fileBytes.size() - 4)
                text = KVDecodeText(m_fileBytes.left(offset), encoding);
        }
        if (!text)
            continue;
        if (looksLikeText(text.value()))
            return row;
        if (decodes < 0)
            decodes = row;
    }
    return decodes;
}

void KVFileEncodingDialogController::showDecodingFailure(StringEncoding encoding, const Error& error) {
    window();
    const QString name = m_names.value(encoding, ianaNameFromStringEncoding(encoding));
    QString text;
    if (error.code == KVTextCodingInvalidBytesError && error.userInfo.contains(QStringLiteral("line"))) {
        text = tr("The file is not valid %1 text: line %2 holds a byte (0x%3) that %1 cannot read.")
                   .arg(name)
                   .arg(error.userInfo.value(QStringLiteral("line")).toLongLong())
                   .arg(error.userInfo.value(QStringLiteral("byte")).toInt(), 2, 16, QLatin1Char('0'));
    } else {
        text = error.failureReason;
    }
    const int row = rowThatReadsTheFile(encoding);
    if (row >= 0) {
        selectRow(row);
        text += QLatin1Char(' ') + tr("%1 reads it and is selected.").arg(objectValueForRow(row));
    } else {
        text += QLatin1Char(' ') + tr("No encoding of the list reads it.");
    }
    m_failureText = text;
    m_ui->failureLabel->setText(text);
    m_ui->failureLabel->setVisible(true);
}

QString KVFileEncodingDialogController::failureText() const {
    return m_failureText;
}

void KVFileEncodingDialogController::beginSheetModalForWindow(QWidget* parentWindow) {
    QDialog* dialog = window();
    if (parentWindow)
        dialog->setParent(parentWindow->window(), dialog->windowFlags() | Qt::Sheet);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void KVFileEncodingDialogController::ok() {
    if (m_selectedIndex >= quint64(m_displayedEncodings.size()))
        return;
    const StringEncoding encoding = m_displayedEncodings.at(qsizetype(m_selectedIndex));
    qCInfo(korvaneModelLog, "selected: %s", qUtf8Printable(m_names.value(encoding)));
    if (m_delegate)
        m_delegate->fileEncodingDialogControllerDidSelectStringEncoding(this, encoding);
}

void KVFileEncodingDialogController::cancel() {
    if (m_delegate)
        m_delegate->fileEncodingDialogControllerDidCancel(this);
}

bool KVFileEncodingDialogController::tableViewShouldSelectRow(int row) {
    m_selectedIndex = quint64(qMax(0, row));
    return true;
}

QString KVFileEncodingDialogController::objectValueForRow(int row) const {
    if (row < 0 || row >= m_displayedEncodings.size())
        return QString();
    return m_names.value(m_displayedEncodings.at(row));
}

QTableWidget* KVFileEncodingDialogController::tableView() {
    window();
    return m_ui->tableView;
}

void KVFileEncodingDialogController::setFilePath(const QString& filePath) {
    m_filePath = filePath;
    m_fileBytes.clear();
    m_fileGoesOn = false;
    // A file that declares its encoding is offered that one first; the first encoding that
    // reads the file is selected. Only a regular file is read: a pipe would never end.
    QFile file(filePath);
    if (QFileInfo(filePath).isFile() && file.open(QIODevice::ReadOnly)) {
        m_fileBytes = file.read(kBytesLooked);
        m_fileGoesOn = !file.atEnd();
        QString name;
        const StringEncoding declared =
            KVFileEncodingDetector::stringEncodingFromCodingDeclaration(m_fileBytes, &name);
        if (declared != NoStringEncoding) {
            m_displayedEncodings.removeAll(declared);
            m_displayedEncodings.prepend(declared);
            if (!m_names.contains(declared))
                m_names.insert(declared, name);
        }
    }
    selectRow(qMax(0, rowThatReadsTheFile(NoStringEncoding)));
    if (m_ui)
        m_ui->filePathLabel->setText(filePath);
}

bool KVFileEncodingDialogController::eventFilter(QObject* watched, QEvent* event) {
    // Escape and the window's close button answer like Cancel; the delegate dismisses the sheet.
    if (watched == m_window) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
