// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVFileEncodingDialogController.h"

#include "model/encoding/KVFileEncodingDetector.h"

#include <QFile>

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
    {MacOSRomanStringEncoding, "Mac Roman"},
    {UTF16StringEncoding, "UTF-16"},
    {UTF16BigEndianStringEncoding, "UTF-16BE"},
    {UTF16LittleEndianStringEncoding, "UTF-16LE"},
    {UTF32StringEncoding, "UTF-32"},
    {UTF32BigEndianStringEncoding, "UTF-32BE"},
    {UTF32LittleEndianStringEncoding, "UTF-32LE"},
};

} // namespace

KVFileEncodingDialogController::KVFileEncodingDialogController(QObject* parent) : QObject(parent)
{
    for (const Row& row : kRows) {
        m_displayedEncodings.append(row.encoding);
        m_names.insert(row.encoding, QString::fromLatin1(row.name));
    }
}

KVFileEncodingDialogController::~KVFileEncodingDialogController()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

QDialog* KVFileEncodingDialogController::window()
{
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

void KVFileEncodingDialogController::awakeFromNib()
{
    QTableWidget* table = m_ui->tableView;
    table->setColumnCount(1);
    table->setRowCount(numberOfRowsInTableView());
    for (int row = 0; row < numberOfRowsInTableView(); ++row) {
        auto* item = new QTableWidgetItem(objectValueForRow(row));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, 0, item);
    }
    m_ui->filePathLabel->setText(m_filePath);
    connect(table, &QTableWidget::currentCellChanged, this,
            [this](int row) {
                if (row >= 0)
                    tableViewShouldSelectRow(row);
            });
    m_selectedIndex = 0;
    table->setCurrentCell(0, 0);
    table->selectRow(0);
}

void KVFileEncodingDialogController::beginSheetModalForWindow(QWidget* parentWindow)
{
    QDialog* dialog = window();
    if (parentWindow)
        dialog->setParent(parentWindow->window(), dialog->windowFlags() | Qt::Sheet);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void KVFileEncodingDialogController::ok()
{
    if (m_selectedIndex >= quint64(m_displayedEncodings.size()))
        return;
    const StringEncoding encoding = m_displayedEncodings.at(qsizetype(m_selectedIndex));
    qCInfo(korvaneModelLog, "selected: %s", qUtf8Printable(m_names.value(encoding)));
    if (m_delegate)
        m_delegate->fileEncodingDialogControllerDidSelectStringEncoding(this, encoding);
}

void KVFileEncodingDialogController::cancel()
{
    if (m_delegate)
        m_delegate->fileEncodingDialogControllerDidCancel(this);
}

bool KVFileEncodingDialogController::tableViewShouldSelectRow(int row)
{
    m_selectedIndex = quint64(qMax(0, row));
    return true;
}

QString KVFileEncodingDialogController::objectValueForRow(int row) const
{
    if (row < 0 || row >= m_displayedEncodings.size())
        return QString();
    return m_names.value(m_displayedEncodings.at(row));
}

QTableWidget* KVFileEncodingDialogController::tableView()
{
    window();
    return m_ui->tableView;
}

void KVFileEncodingDialogController::setFilePath(const QString& filePath)
{
    m_filePath = filePath;
    // A file that declares its encoding is offered that one first (and selected).
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly)) {
        QString name;
        const StringEncoding declared =
            KVFileEncodingDetector::stringEncodingFromCodingDeclaration(file.read(4096), &name);
        if (declared != NoStringEncoding) {
            m_displayedEncodings.removeAll(declared);
            m_displayedEncodings.prepend(declared);
            if (!m_names.contains(declared))
                m_names.insert(declared, name);
            m_selectedIndex = 0;
        }
    }
    if (m_ui)
        m_ui->filePathLabel->setText(filePath);
}

bool KVFileEncodingDialogController::eventFilter(QObject* watched, QEvent* event)
{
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
