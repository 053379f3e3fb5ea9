// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An application the desktop registers: one desktop entry ("org.example.Editor.desktop").
struct KVDesktopApplication {
    QString identifier; // the desktop file's ID: its path below "applications/", "/" as "-"
    QString name;       // in the user's language where the entry has it
    QString exec;       // the Exec line, its string escapes undone
    QString icon;
    QString entryPath;
    bool terminal = false;
    bool noDisplay = false; // opens files it is given, but is left out of the desktop's menus
    QStringList mimeTypes;
};

// The applications the desktop offers for a file, as file managers find them: the desktop
// entries in the "applications" folders of the data folders, and the mimeapps.list files
// that choose defaults and add or remove associations, for the file's type and the types it
// is a kind of (a Python file is a text file too). The default comes first.
//
//   KVDesktopApplications desktop;                    // the folders of $XDG_* and their defaults
//   for (const KVDesktopApplication& app : desktop.applicationsForFile(path)) …
//   KVDesktopApplications::launch(app, path, &error);  // argv, never a shell
//   desktop.applications();                           // every one, for a chooser
class KVDesktopApplications {
public:
    // Where to look, most important first.
    struct Folders {
        QStringList data;     // $XDG_DATA_HOME, then $XDG_DATA_DIRS
        QStringList config;   // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
        QStringList desktops; // $XDG_CURRENT_DESKTOP, lower-cased
    };
    static Folders foldersFromEnvironment();

    explicit KVDesktopApplications(Folders folders = foldersFromEnvironment());

    // The default (when there is one) first, then the others, each application once.
    QList<KVDesktopApplication> applicationsForMimeTypes(const QStringList& types) const;
    // Every application the menus of the desktop show, whatever it opens, by name.
    QList<KVDesktopApplication> applications() const;
    // The same for the file's type and its parent types.
    QList<KVDesktopApplication> applicationsForFile(const QString& path) const;
    // The file's type, then the types it is a kind of.
    static QStringList mimeTypesOfFile(const QString& path);

    // Reads an entry; none for one that is no application to show here (another type, hidden,
    // not for this desktop, its TryExec program missing, no Exec line, a terminal application
    // where the desktop has no terminal).
    static std::optional<KVDesktopApplication> readEntry(const QString& path, const QString& identifier,
                                                         const QStringList& desktops);
    // The program and its arguments that open the file, the Exec line's field codes expanded
    // (the file goes at the end when the line has no code for it); none for a malformed line.
    // A terminal application runs in the desktop's terminal.
    static std::optional<QStringList> commandLineForFile(const KVDesktopApplication& application,
                                                         const QString& path);
    // Starts the application on the file, in the file's folder; false with the reason when it
    // could not be started.
    static bool launch(const KVDesktopApplication& application, const QString& path, QString* error);

private:
    struct MimeAppsList {
        QList<QPair<QString, QStringList>> defaults, added, removed;
    };
    void readEntries();
    void readMimeAppsLists();
    std::optional<KVDesktopApplication> application(const QString& identifier) const;

    Folders m_folders;
    QList<KVDesktopApplication> m_entries; // by precedence of their folders, then by name
    QList<MimeAppsList> m_lists;           // most important first
};
