// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVApplicationChooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Fills a dialog with one row per application and narrows the rows as the user types, hiding them
// rather than taking them out. Each row carries, under this role, its index in m_applications,
// which the constructor fills and nothing later reorders; filtering and choosing both go back from
// row to application through that index. Typing, a changed current row and the constructor all end
// in updateOpenButton, which asks chosenApplication whether there is something to open. The caller
// reads the same chosenApplication for the result.
constexpr int kApplicationIndexRole = Qt::UserRole + 1;

// What the search finds an application by: its name, its desktop file's name and its program.
QString searchedText(const KVDesktopApplication& application) {
    // Only the first word of the command counts, and only its file name, so "/usr/bin/gimp %U" is
    // found by "gimp" but not by "usr". The line breaks between the three parts keep a typed text
    // from matching across two of them.
    QString program = application.exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    program.remove(QLatin1Char('"'));
    return application.name + QLatin1Char('\n') + application.identifier + QLatin1Char('\n') +
           QFileInfo(program).fileName();
}

} // namespace

KVApplicationChooser::KVApplicationChooser(QList<KVDesktopApplication> applications, const QString& fileName,
                                           QWidget* parent)
    : QDialog(parent), m_applications(std::move(applications)) {
    setWindowTitle(tr("Open With"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(tr("Choose an application to open “%1”.").arg(fileName), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(tr("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->installEventFilter(this);
    layout->addWidget(m_searchField);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applicationList"));
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);
    // Reads the member, since the parameter has been moved from. Giving m_list as the parent
    // appends the row and hands its ownership to the list.
    for (qsizetype i = 0; i < m_applications.size(); ++i) {
        const KVDesktopApplication& application = m_applications.at(i);
        auto* row = new QListWidgetItem(iconOf(application), application.name, m_list);
        row->setData(kApplicationIndexRole, int(i));
        row->setToolTip(application.identifier);
    }
    layout->addWidget(m_list, 1);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Open)->setDefault(true);
    layout->addWidget(m_buttons);
    resize(420, 480);

    // Connected once the rows and buttons exist, because both slots reach into m_list and
    // m_buttons; the explicit updateOpenButton call below sets the first state, which is disabled
    // for an empty list.
    connect(m_searchField, &QLineEdit::textChanged, this, &KVApplicationChooser::filter);
    connect(m_list, &QListWidget::currentRowChanged, this, &KVApplicationChooser::updateOpenButton);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateOpenButton();
    m_searchField->setFocus();
}

QIcon KVApplicationChooser::iconOf(const KVDesktopApplication& application) {
    QIcon icon;
    if (QFileInfo(application.icon).isAbsolute())
        icon = QIcon(application.icon);
    else if (!application.icon.isEmpty())
        icon = QIcon::fromTheme(application.icon);
    // Reached for an entry without an icon as well as for a theme name the current theme lacks.
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
    return icon;
}

QStringList KVApplicationChooser::shownNames() const {
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->item(row)->isHidden())
            names.append(m_list->item(row)->text());
    }
    return names;
}

std::optional<KVDesktopApplication> KVApplicationChooser::chosenApplication() const {
    const QListWidgetItem* current = m_list->currentItem();
    // A hidden current row counts as no selection, so what is returned is on show; the fallback
    // walks the rows from the top and stops at the first visible one.
    if (!current || current->isHidden()) {
        current = nullptr;
        for (int row = 0; row < m_list->count() && !current; ++row) {
            if (!m_list->item(row)->isHidden())
                current = m_list->item(row);
        }
    }
    if (!current)
        return std::nullopt;
    return m_applications.value(current->data(kApplicationIndexRole).toInt());
}

bool KVApplicationChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_searchField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only these keys go to the list, so the focus and all other typing stay in the search
        // field. Returning true keeps the field from handling the same key again.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void KVApplicationChooser::filter(const QString& text) {
    const QString wanted = text.trimmed();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const KVDesktopApplication& application =
            m_applications.at(item->data(kApplicationIndexRole).toInt());
        // An empty or blank search text is contained in every string, so clearing the field shows
        // all rows again.
        item->setHidden(!searchedText(application).contains(wanted, Qt::CaseInsensitive));
    }
    // Dropping a hidden selection lets chosenApplication fall back to the first match, and keeps
    // the old row from being selected again when the filter is widened.
    if (m_list->currentItem() && m_list->currentItem()->isHidden())
        m_list->setCurrentRow(-1);
    updateOpenButton();
}

void KVApplicationChooser::updateOpenButton() {
    m_buttons->button(QDialogButtonBox::Open)->setEnabled(chosenApplication().has_value());
}
