// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "app/sheets/KVProjectSheetsHost.h"
#include "model/document/KVDocument.h"
#include "model/locations/KVFileLocation.h"

#include <QFile>
#include <QMainWindow>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

// A workspace window stand-in that records what the sheets asked of it.
class SheetsTestHost : public KVProjectSheetsHost {
public:
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    std::unique_ptr<KVDocument> document = std::make_unique<KVDocument>();
    QString tempSourceDirPath;
    QStringList tabs;               // URL strings of added tabs
    QStringList tempSourceDirAtTab; // the temporary source folder when each tab was added
    QStringList locations;          // URL strings shown in the current tab
    int sourceDirNavigations = 0;
    int focusRequests = 0;
    int closes = 0;
    int filesystemReloads = 0;

    SheetsTestHost() { window->show(); }

    QWidget* sheetsHostWindow() override { return window.get(); }
    KVDocument* projectDocument() override { return document.get(); }
    bool addTabWithContentsOfURLStringTypeError(const QString& URLString, const QString& type,
                                                platform::Error*) override {
        tabs << URLString + QLatin1Char(' ') + type;
        tempSourceDirAtTab << tempSourceDirPath;
        return true;
    }
    void setTempSourceDirPath(const QString& path) override { tempSourceDirPath = path; }
    void navigateToSourceDir() override { ++sourceDirNavigations; }
    void navigateToFileLocationInCurrentTab(const KVFileLocation& location) override {
        locations << location.URLString() + QStringLiteral(":%1").arg(location.lineNumber());
    }
    void reloadFilesystemView() override { ++filesystemReloads; }
    void focusSelectedSourceEditor() override { ++focusRequests; }
    void closeSheetsHostWindow() override {
        ++closes;
        window->close();
    }
};

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the Trash keeps the files moved there.
inline QString trashFilesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files");
}
