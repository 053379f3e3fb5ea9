// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Unsaved text passed between the source-file stores of two windows of one project, each store
// given a window of a few lines: the tabs it shows and its source folder.
#include "workspace/window/KVTabTransfer.h"
#include "model/tabs/KVTabModel.h"
#include "platform/StringEncodings.h"
#include "workspace/window/KVSourceFileStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A window with source tabs of the given files and no editors.
class FakeWindow : public KVSourceTabsHost {
public:
    explicit FakeWindow(const QString& sourceDir) : m_sourceDir(sourceDir) {}

    // The path must be absolute: absolutePathForTabModel() hands the tab's URL string back
    // unchanged, so it has to equal the path the test later asks the store about.
    void addTabOfFile(const QString& path) {
        auto tab = std::make_unique<KVTabModel>();
        tab->setType(KVTabModelTypeSourceCodeFile);
        tab->setURLStringStoreInHistory(path, false);
        m_tabs.push_back(std::move(tab));
    }

    KVDocument* projectDocument() const override { return nullptr; }
    QString sourceDirPath() const override { return m_sourceDir; }
    // The pointers are borrowed: the window keeps owning the tabs, so they hold only as long as it
    // lives. Adding tabs does not invalidate them, since the vector moves the owners and not the
    // models.
    QList<WTTabModel*> tabModels() const override {
        QList<WTTabModel*> tabs;
        for (const auto& tab : m_tabs)
            tabs.append(tab.get());
        return tabs;
    }
    WTTabModel* selectedTabModel() const override { return nullptr; }
    LXViewController* selectedSourceViewController() const override { return nullptr; }
    QString absolutePathForTabModel(const WTTabModel* tab) const override { return tab->URLString(); }
    KVTabModel* lastModifiedTabModelForAbsolutePath(const QString&) const override { return nullptr; }
    void setEditorSource(LXViewController*, const QString&, quint64, bool) override {}
    void setEditorTextUnavailable(LXViewController*, const QString&) override {}
    void navigateToFileLocationInCurrentTabAndSelectStoreInHistory(const KVFileLocation&, bool,
                                                                   bool) override {}
    void showFindIndicatorForLineNumber(quint64) override {}
    QWidget* sheetWindow() override { return nullptr; }

private:
    QString m_sourceDir;
    std::vector<std::unique_ptr<KVTabModel>> m_tabs;
};

// Two windows of one project, each with its store.
struct TwoWindows {
    // The order of the members matters: the windows take their path from the folder and the stores
    // are built on the windows. Destruction runs the other way, so the folder is removed last.
    QTemporaryDir dir;
    // QTemporaryDir::path() has no trailing slash, so one is added for the source folder. Both
    // windows get the same folder, so one path names the same file in both stores.
    FakeWindow closingWindow{dir.path() + QLatin1Char('/')};
    FakeWindow remainingWindow{dir.path() + QLatin1Char('/')};
    KVSourceFileStore closing{closingWindow};
    KVSourceFileStore remaining{remainingWindow};

    // Only builds the path; no file is created there.
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Reads the text through the store's own loading call. The marker keeps "no source at all"
    // apart from a source whose text is empty.
    static QString keptText(KVSourceFileStore& store, const QString& path) {
        const std::optional<LXSource> source = store.loadSourceForFileAtPath(path, nullptr);
        return source ? source->text() : QStringLiteral("<none>");
    }
};

constexpr platform::StringEncoding utf8 = platform::UTF8StringEncoding;

TEST(KVTabTransfer, aClosingWindowHandsOverWhatTheOtherDoesNotHoldAndNamesTheRest) {
    TwoWindows windows;
    const QString a = windows.file("a.py"), b = windows.file("b.py");
    // File a is unsaved in one store only, b in both with different texts, so an overwritten b
    // would show in the last check.
    windows.closing.putDirtySourceForFilePath(LXSource(QStringLiteral("a typed here"), utf8), a);
    windows.closing.putDirtySourceForFilePath(LXSource(QStringLiteral("b typed here"), utf8), b);
    windows.remaining.putDirtySourceForFilePath(LXSource(QStringLiteral("b typed there"), utf8), b);

    // Asked before the handover, while a is still unsaved in the closing window alone; afterwards
    // the remaining store has a as well.
    EXPECT_EQ(KVTabTransfer::filesWithUnsavedTextInBoth(windows.closing, windows.remaining), QStringList{b});
    EXPECT_EQ(KVTabTransfer::handOverUnsavedText(windows.closing, windows.remaining), QStringList{a});
    EXPECT_EQ(TwoWindows::keptText(windows.remaining, a), QStringLiteral("a typed here"));
    // The remaining window's own text of a file both held is never overwritten.
    EXPECT_EQ(TwoWindows::keptText(windows.remaining, b), QStringLiteral("b typed there"));
}

TEST(KVTabTransfer, aMovedTabTakesItsFileTextAndTheSourceKeepsItOnlyWhileATabThereShowsTheFile) {
    struct Case {
        const char* name;
        // Both the setup and the expected result: whether the source window has a tab of the file,
        // and so whether its store still holds the text after the move.
        bool sourceStillShowsFile;
    };
    for (const Case& c : {Case{"last tab of the file moved", false}, Case{"another tab of it stays", true}}) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no text or tab of the first case reaches the second.
        TwoWindows windows;
        const QString a = windows.file("a.py");
        if (c.sourceStillShowsFile)
            windows.closingWindow.addTabOfFile(a);
        windows.closing.putDirtySourceForFilePath(LXSource(QStringLiteral("typed"), utf8), a);

        KVTabTransfer::moveUnsavedTextOfFile(a, windows.closing, windows.remaining);

        // The receiving window has no tab of the file in either case; the text has to arrive
        // without one.
        EXPECT_TRUE(windows.remaining.isFileDirtyAtPath(a));
        EXPECT_EQ(TwoWindows::keptText(windows.remaining, a), QStringLiteral("typed"));
        // With false the text has left the source store; with true both stores hold it as unsaved.
        EXPECT_EQ(windows.closing.isFileDirtyAtPath(a), c.sourceStillShowsFile);
        // The tab was given to the window and not to the store, so this also shows that the store
        // sees its host's tabs and that the move leaves them as they were.
        EXPECT_EQ(windows.closing.hasTabOfFile(a), c.sourceStillShowsFile);
    }
}

} // namespace
