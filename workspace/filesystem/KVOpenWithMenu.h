// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/filesystem/KVApplicationChooser.h"
#include "workspace/filesystem/KVDesktopApplications.h"

#include <QMenu>
#include <QPointer>

#include <functional>

// The navigator's Open With menu for the selected file: the applications the desktop registers
// for its type, the default first, and Other Application…, a chooser of any application. The
// chosen one opens the file by argv, never through a shell; what cannot be started is told in
// an alert on the window.
class KVOpenWithMenu : public QMenu {
    Q_OBJECT

public:
    // `selectedFile` answers the file to open (empty while the selection is no file), `window`
    // the window that sheets and alerts go on.
    KVOpenWithMenu(std::function<QString()> selectedFile, std::function<QWidget*()> window, QWidget* parent);

    // Fills the menu for the selected file, when it opens.
    void menuNeedsUpdate();
    void openWithApplication(const KVDesktopApplication& application, const QString& path);
    // The desktop chooses the application.
    void openWithDefaultApplication(const QString& path);
    // Runs the chooser as a sheet on the window; the picked application opens the file.
    void chooseApplication(const QString& path);
    // The chooser while it is open.
    KVApplicationChooser* chooser() const { return m_chooser; }

private:
    void warn(const QString& message, const QString& reason) const;

    std::function<QString()> m_selectedFile;
    std::function<QWidget*()> m_window;
    QPointer<KVApplicationChooser> m_chooser;
};
