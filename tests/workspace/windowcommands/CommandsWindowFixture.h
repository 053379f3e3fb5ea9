// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A real project on disk (a project file and its source folder in a temporary folder) opened
// in a real, loaded project window, for the command, navigator, find and completion tests.

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "model/settings/KVUserDefaults.h"
#include "model/tabs/KVTabModel.h"
#include "platform/Presenter.h"
#include "workspace/window/KVMainWindowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace korvane::testing {

class CommandsWindowFixture : public ::testing::Test {
protected:
    static constexpr int kWait = 60000;

    void SetUp() override {
        // The web engine refuses to start as root with its sandbox on.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        ASSERT_TRUE(m_dir.isValid());
        m_projectDir = m_dir.filePath(QStringLiteral("Demo"));
        ASSERT_TRUE(QDir().mkpath(m_projectDir + QStringLiteral("/source")));
        auto& defaults = KVUserDefaults::instance();
        // Web tabs open a local page: no test reaches the network.
        const QString docs = m_dir.filePath(QStringLiteral("docs"));
        ASSERT_TRUE(QDir().mkpath(docs));
        for (const char* page : {"index.html", "search.html"}) {
            QFile file(docs + QLatin1Char('/') + QLatin1String(page));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html><head><title>Docs</title></head><body>docs</body></html>");
        }
        defaults.setDocumentationHomeURLString(QUrl::fromLocalFile(docs).toString());
        defaults.setNavigatorViewVisible(true);
        defaults.setConsoleViewVisible(true);
        writeSource(QStringLiteral("main.py"), "print('main')\n");
    }

    void TearDown() override {
        if (m_document) {
            m_document->close();
            QCoreApplication::processEvents();
            m_document.reset();
        }
        QCoreApplication::processEvents();
    }

    // The source folder, ending with "/".
    QString sourceDir() const { return m_projectDir + QStringLiteral("/source/"); }
    QString sourcePath(const QString& name) const { return sourceDir() + name; }

    void writeSource(const QString& name, const QByteArray& text) {
        const QString path = sourcePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Saves a new project Demo.korvane and opens it in a loaded window, without tabs.
    void openProject() {
        m_document = std::make_unique<KVDocument>();
        m_document->setSourceDirName(QStringLiteral("source"));
        m_document->selectedTarget()->scheme()->runAction()->setPythonExePath(
            QStringLiteral("/usr/bin/python3"));
        bool saved = false;
        m_document->moveToPath(m_projectDir + QStringLiteral("/Demo.korvane"),
                               [&saved](const platform::Result<void>& result) { saved = result.ok(); });
        ASSERT_TRUE(saved);
        m_window = new KVMainWindowController;
        m_document->addWindowController(m_window);
        ASSERT_TRUE(m_window->window());
        m_window->showWindow();
        QCoreApplication::processEvents();
    }

    // Adds a tab of that type (a source file named relative to the source folder).
    void addTab(const QString& urlString, const QString& type = KVTabModelTypeSourceCodeFile) {
        platform::Error error;
        const QString address = type == KVTabModelTypeSourceCodeFile ? sourcePath(urlString) : urlString;
        ASSERT_TRUE(m_window->addTabWithContentsOfURLString(address, type, &error))
            << qPrintable(error.description());
        QCoreApplication::processEvents();
    }

    LXViewController* editor() const { return m_window->selectedSourceViewController(); }
    LXTextView* textView() const { return editor() ? editor()->textView() : nullptr; }
    QString selectedPath() const {
        return m_window->selectedTabModel() ? m_window->absolutePathForTabModel(m_window->selectedTabModel())
                                            : QString();
    }
    QStringList tabPaths() const {
        QStringList paths;
        for (const WTTabModel* model : m_window->tabModels())
            paths << m_window->absolutePathForTabModel(model);
        return paths;
    }

    QTemporaryDir m_dir;
    QString m_projectDir;
    std::unique_ptr<KVDocument> m_document;
    KVMainWindowController* m_window = nullptr; // owned by the document
    platform::ScopedRecordingPresenter m_presenter;
};

} // namespace korvane::testing
