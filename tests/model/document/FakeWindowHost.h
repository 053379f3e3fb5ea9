// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A project window without panes: it keeps the tabs it is given, selects as the workspace window
// does, and records what the document asks of it.

#include "model/document/KVDocumentWindowHost.h"
#include "platform/NotFound.h"
#include "platform/WindowController.h"
#include "toolkit/tabs/WTTabModel.h"

#include <QStringList>

#include <vector>

namespace korvane::testing {

// Stands in for the project window in document tests: the document calls the overridden methods,
// and the tests read what those calls left in the public fields. typeWithoutContent and
// missingFiles work the other way, as a test sets them before window() restores the tabs.
// ProjectDocumentController installs the factory that hands out these hosts, fakeHost() finds the
// one of a given document, and the file helpers prepare and compare project files on disk.
class FakeWindowHost : public platform::WindowController, public KVDocumentWindowHost {
public:
    static constexpr std::uint64_t NoIndex = static_cast<std::uint64_t>(platform::NotFound);

    // Owns the tabs; tabModels() and selectedTabModel() lend plain pointers into it.
    std::vector<std::unique_ptr<WTTabModel>> tabs;
    // Stays NoIndex until a tab is selected, which tells "nothing selected" from tab 0.
    std::uint64_t selected = NoIndex;
    int breakpointRefreshes = 0;
    int selectedTabSaves = 0;
    QStringList projectSaveFailures; // what the window was told of failed writes of the project
    QStringList contentRequests;     // "type path", in order
    QString typeWithoutContent;      // content of this type cannot be made
    QStringList missingFiles;        // absolute paths of files that are gone
    QStringList skippedFiles;        // what the document said it did not restore

    QList<WTTabModel*> tabModels() const override {
        QList<WTTabModel*> list;
        for (const auto& tab : tabs)
            list.append(tab.get());
        return list;
    }
    std::uint64_t selectedTabIndex() const override { return selected; }
    WTTabModel* selectedTabModel() const override {
        return selected < tabs.size() ? tabs[selected].get() : nullptr;
    }
    void setSelectedTabIndex(std::uint64_t index) override {
        if (tabs.empty())
            return;
        // A saved index may lie past the end: with 3 tabs, 7 selects tab 0.
        if (index >= tabs.size())
            index = 0;
        for (std::size_t i = 0; i < tabs.size(); ++i)
            tabs[i]->setSelected(i == index);
        selected = index;
    }
    void addTabModel(std::unique_ptr<WTTabModel> tabModel) override {
        // The index is set before the move empties the pointer, and before the list grows, so the
        // first tab gets 0.
        tabModel->setIndex(tabs.size());
        tabs.push_back(std::move(tabModel));
        // Each added tab takes the selection, so a saved one must be applied after the last tab.
        setSelectedTabIndex(tabs.size() - 1);
    }
    QString absolutePathForTabModel(const WTTabModel* tabModel) const override {
        const QString url = tabModel->URLString();
        // "lib/util.py" becomes "/project/src/lib/util.py"; web addresses and absolute paths pass
        // unchanged.
        return url.contains(QLatin1String("://")) || url.startsWith(QLatin1Char('/'))
                   ? url
                   : QStringLiteral("/project/src/") + url;
    }
    std::unique_ptr<QObject>
    newRepresentedObjectWithContentsOfURLStringTypeError(const QString& URLString, const QString& type,
                                                         platform::Error* error) override {
        // Recorded before the refusal below, so refused requests are listed too.
        contentRequests.append(type + QLatin1Char(' ') + URLString);
        if (type == typeWithoutContent) {
            platform::setError(
                error, platform::Error{QStringLiteral("Test"), 1, QStringLiteral("no content"), {}, {}});
            return nullptr;
        }
        auto content = std::make_unique<QObject>();
        // The name lets a test see which address a tab's content was made for.
        content->setObjectName(URLString);
        return content;
    }
    void didSetBreakpoints() override { ++breakpointRefreshes; }
    void saveSelectedTabModel() override { ++selectedTabSaves; }
    void projectFileWasNotSaved(const platform::Error& error) override {
        projectSaveFailures.append(error.failureReason);
    }
    bool isFileOfTabModelMissing(const WTTabModel* tabModel) const override {
        // Compares full paths, so an entry "main.py" would not match.
        return missingFiles.contains(absolutePathForTabModel(tabModel));
    }
    void didSkipTabsOfMissingFiles(const QStringList& paths) override { skippedFiles += paths; }
};

} // namespace korvane::testing

#include "model/document/KVDocument.h"
#include "platform/DocumentController.h"

#include <QFile>

namespace korvane::testing {

// Opens project documents, each with one fake window.
class ProjectDocumentController : public platform::DocumentController {
public:
    ProjectDocumentController() {
        setDefaultType(KVDocument::ProjectFileType);
        // The factory is static, shared by all documents, so the destructor clears it for later
        // tests.
        KVDocument::setWindowControllerFactory([] { return new FakeWindowHost; });
    }
    ~ProjectDocumentController() override { KVDocument::setWindowControllerFactory({}); }
    platform::Document* makeDocument(const QString&) override { return new KVDocument; }
};

inline FakeWindowHost* fakeHost(KVDocument* document) {
    // Also null when the controller is of another class.
    return document ? dynamic_cast<FakeWindowHost*>(document->mainWindowController()) : nullptr;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives the same empty array as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // Opening replaces old content, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QString fixture(const QString& name) {
    return QStringLiteral(KORVANE_FIXTURES_DIR "/projects/") + name;
}

} // namespace korvane::testing
