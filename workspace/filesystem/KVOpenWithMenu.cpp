// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVOpenWithMenu.h"

#include "platform/Presenter.h"
#include "workspace/filesystem/KVApplicationChooser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

// Offers the applications that can open the selected file and starts the one chosen. The menu is
// filled anew each time it is about to show, asking the callback for the file at that moment. An
// entry leads to a registered application, to the desktop's default or to the chooser sheet, whose
// pick is launched in the same way as an entry. Launches that fail end in warn(), which puts an
// alert on the window.
KVOpenWithMenu::KVOpenWithMenu(std::function<QString()> selectedFile, std::function<QWidget*()> window,
                               QWidget* parent)
    : QMenu(tr("Open With"), parent), m_selectedFile(std::move(selectedFile)), m_window(std::move(window)) {
    connect(this, &QMenu::aboutToShow, this, &KVOpenWithMenu::menuNeedsUpdate);
}

void KVOpenWithMenu::menuNeedsUpdate() {
    clear();
    const QString path = m_selectedFile();
    // With no file selected the menu stays empty, without even the chooser entry.
    if (path.isEmpty())
        return;
    const QList<KVDesktopApplication> applications = KVDesktopApplications().applicationsForFile(path);
    for (qsizetype i = 0; i < applications.size(); ++i) {
        const KVDesktopApplication& application = applications.at(i);
        QAction* entry = addAction(QIcon::fromTheme(application.icon),
                                   i == 0 ? tr("%1 (default)").arg(application.name) : application.name);
        entry->setData(application.identifier);
        // The application and the path are captured by value: the list ends with this method, and
        // the entry keeps to the file the menu was filled for.
        connect(entry, &QAction::triggered, this,
                [this, application, path] { openWithApplication(application, path); });
        // Sets the default apart only when others follow: three applications give the default, a
        // separator, then the other two.
        if (i == 0 && applications.size() > 1)
            addSeparator();
    }
    // Without a registered application the desktop may still know one.
    if (applications.isEmpty())
        connect(addAction(tr("Default Application")), &QAction::triggered, this,
                [this, path] { openWithDefaultApplication(path); });
    addSeparator();
    QAction* other = addAction(tr("Other Application…"));
    other->setObjectName(QStringLiteral("otherApplication"));
    connect(other, &QAction::triggered, this, [this, path] { chooseApplication(path); });
}

void KVOpenWithMenu::warn(const QString& message, const QString& reason) const {
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = message;
    alert.informativeText = reason;
    alert.addButton(tr("OK"));
    platform::Presenter::instance().beginAlertSheet(alert, m_window(), [](int) {});
}

void KVOpenWithMenu::openWithApplication(const KVDesktopApplication& application, const QString& path) {
    QString reason;
    if (!KVDesktopApplications::launch(application, path, &reason))
        warn(tr("“%1” can’t be opened with %2.").arg(QFileInfo(path).fileName(), application.name), reason);
}

void KVOpenWithMenu::openWithDefaultApplication(const QString& path) {
    if (path.isEmpty() || QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    warn(tr("“%1” can’t be opened in another application.").arg(QFileInfo(path).fileName()),
         tr("The desktop has no application for files of this kind."));
}

void KVOpenWithMenu::chooseApplication(const QString& path) {
    if (path.isEmpty())
        return;
    // Only one chooser is kept open. The guarded pointer turns null once a closed chooser has
    // deleted itself, so a later call does not touch a dead dialog.
    if (m_chooser)
        m_chooser->close();
    const QList<KVDesktopApplication> applications = KVDesktopApplications().applications();
    auto* chooser = new KVApplicationChooser(applications, QFileInfo(path).fileName(), m_window());
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    m_chooser = chooser;
    // open() returns at once, so the choice is handled here, while the chooser still exists. A
    // cancelled sheet does not emit accepted, and nothing is opened.
    connect(chooser, &QDialog::accepted, this, [this, chooser, path] {
        if (const std::optional<KVDesktopApplication> application = chooser->chosenApplication())
            openWithApplication(*application, path);
    });
    chooser->open();
}
