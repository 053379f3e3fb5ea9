// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A desktop of the test's own: XDG data and config folders in a temporary folder, holding the
// desktop entries and mimeapps lists a test writes, and a program that records how it was
// started.
//
//   DesktopFolders desktop;
//   desktop.entry(DesktopFolders::System, "edit.desktop", "Name=Edit\nMimeType=text/plain;\nExec=edit %f\n");
//   KVDesktopApplications applications(desktop.folders());

#include "workspace/filesystem/KVDesktopApplications.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace korvane::testing {

class DesktopFolders {
public:
    enum Where { User, System, Config };

    DesktopFolders() {
        for (const char* folder : {"data-home/applications", "data/applications", "config", "files"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(folder)));
    }
    ~DesktopFolders() {
        for (const auto& [name, value] : m_savedEnvironment) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    DesktopFolders(const DesktopFolders&) = delete;
    DesktopFolders& operator=(const DesktopFolders&) = delete;

    void entry(Where where, const char* relative, const char* keys, const char* type = "Application") {
        write(applications(where) + QString::fromUtf8(relative),
              QByteArray("[Desktop Entry]\nType=") + type + "\n" + keys);
    }
    void mimeapps(Where where, const char* contents) {
        write((where == Config ? path("config/") : applications(where)) + QStringLiteral("mimeapps.list"),
              contents);
    }
    KVDesktopApplications::Folders folders(const QStringList& desktops = {}) const {
        return {{path("data-home"), path("data")}, {path("config")}, desktops};
    }
    // The XDG variables name these folders until the end of the test.
    void useAsEnvironment() {
        // The desktop's types of files stay in reach through a folder that has nothing else.
        QString dataDirs = path("data");
        const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    QStringLiteral("mime"), QStandardPaths::LocateDirectory);
        if (!mime.isEmpty() && QDir().mkpath(path("types")) && QFile::link(mime, path("types/mime")))
            dataDirs += QLatin1Char(':') + path("types");
        const QList<QPair<QByteArray, QString>> values = {{"XDG_DATA_HOME", path("data-home")},
                                                          {"XDG_DATA_DIRS", dataDirs},
                                                          {"XDG_CONFIG_HOME", path("config")},
                                                          {"XDG_CONFIG_DIRS", path("config")},
                                                          {"XDG_CURRENT_DESKTOP", QString()}};
        for (const auto& [name, value] : values) {
            m_savedEnvironment.append({name, qEnvironmentVariableIsSet(name.constData())
                                                 ? qgetenv(name.constData())
                                                 : QByteArray()});
            qputenv(name.constData(), value.toUtf8());
        }
    }

    // A file in a folder of its own, for opening.
    QString file(const char* name) {
        const QString at = path("files/") + QString::fromUtf8(name);
        write(at, "x = 1\n");
        return at;
    }
    // A program that writes its arguments and then its working folder, one a line, to recorded().
    QString recorder() {
        const QString script = path("record.sh");
        write(script, "#!/bin/sh\nout='" + recorded().toUtf8() +
                          "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\npwd -P >> "
                          "\"$out.part\"\n"
                          "mv \"$out.part\" \"$out\"\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        return script;
    }
    QString recorded() const { return path("recorded.txt"); }
    QStringList recordedLines() const {
        QFile file(recorded());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString path(const char* relative) const { return m_root.filePath(QString::fromLatin1(relative)); }
    QString applications(Where where) const {
        return path(where == User ? "data-home/applications/" : "data/applications/");
    }
    static void write(const QString& at, const QByteArray& contents) {
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile file(at);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

    QTemporaryDir m_root;
    QList<QPair<QByteArray, QByteArray>> m_savedEnvironment;
};

} // namespace korvane::testing
