// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project file: what a new project writes, what opening reads back, and files that must
// not open.
#include "tests/harness/BinaryPropertyList.h"
#include "tests/model/document/FakeWindowHost.h"

#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Presenter.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace korvane::testing;

namespace {

class KVDocumentFileTest : public ::testing::Test {
protected:
    QString copyOf(const QString& source, const QString& name) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(path, readFile(source)));
        return path;
    }
    KVDocument* open(const QString& path) {
        platform::Result<platform::Document*> opened =
            m_controller.openDocumentWithContentsOfPath(path, false);
        if (!opened.ok()) {
            ADD_FAILURE() << qPrintable(opened.error().description());
            return nullptr;
        }
        return qobject_cast<KVDocument*>(opened.value());
    }
    static bool save(KVDocument* doc) {
        bool ok = false;
        doc->saveDocument([&ok](const platform::Result<void>& saved) { ok = saved.ok(); });
        return ok;
    }

    QTemporaryDir m_dir;
    ProjectDocumentController m_controller;
};

// Every window of the process is gone when a test ends.
void closeAll(platform::DocumentController& controller) {
    for (platform::Document* doc : controller.documents())
        doc->close();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(KVDocumentFileTest, NewProjectWritesTheGoldenFile) {
    KVDocument doc;
    const QString path = m_dir.filePath(QStringLiteral("New.korvane"));
    doc.saveToPath(path, KVDocument::ProjectFileType, platform::Document::SaveOperationSave, {});
    EXPECT_EQ(readFile(path), readFile(fixture(QStringLiteral("NewProject.korvane"))));
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_F(KVDocumentFileTest, KeysWithoutValuesAreLeftOut) {
    KVDocument doc;
    doc.setSourceDirName(QString());
    doc.setSelectedTargetName(QString());
    platform::Error error;
    QVariantMap dict;
    ASSERT_TRUE(doc.storeProjPlistOfTypeInDictError(KVDocument::ProjectFileType, dict, &error));
    EXPECT_FALSE(dict.contains(QStringLiteral("selectedTargetName")));
    EXPECT_FALSE(dict.contains(QStringLiteral("sourceDirName")));
    EXPECT_EQ(dict.value(QStringLiteral("tabs")).toList(), QVariantList());
    EXPECT_EQ(dict.value(QStringLiteral("selectedTabIndex")).toLongLong(), 0);
    EXPECT_EQ(dict.value(QStringLiteral("version")).toLongLong(), 2);
}

// An empty value in the file is a value: the first save wrote it and the next dropped it, so
// two saves without an edit differed (found by fuzzing).
TEST_F(KVDocumentFileTest, AnEmptyValueSavesTheSameEachTime) {
    for (const char* empty : {"<string/>", "<string></string>"}) {
        SCOPED_TRACE(empty);
        const QByteArray file =
            QByteArray(
                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key><integer>2</integer>"
                "<key>selectedTargetName</key>") +
            empty + "</dict></plist>";
        KVDocument first;
        ASSERT_TRUE(first.readFromData(file, KVDocument::ProjectFileType).ok());
        EXPECT_FALSE(first.selectedTargetName().isNull());
        const QByteArray saved = first.dataOfType(KVDocument::ProjectFileType).value();
        EXPECT_TRUE(saved.contains("<key>selectedTargetName</key>\n\t<string></string>"))
            << saved.constData();
        KVDocument second;
        ASSERT_TRUE(second.readFromData(saved, KVDocument::ProjectFileType).ok());
        EXPECT_EQ(second.dataOfType(KVDocument::ProjectFileType).value(), saved);
    }
}

// A source folder name that is refused falls back to the default setting; when that holds no
// usable name either, the project keeps "source", so the first save no longer dropped the key
// that the second then wrote (found by fuzzing).
TEST_F(KVDocumentFileTest, ARefusedSourceFolderFallsBackToAUsableName) {
    KVUserDefaults& defaults = KVUserDefaults::instance();
    const QString setting = defaults.defaultSourceDirName();
    const QByteArray file =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key><integer>2</integer>"
        "<key>sourceDirName</key><string>a/b</string></dict></plist>";
    for (const QString& fallback : {QString(), QStringLiteral("x/y"), QStringLiteral("src")}) {
        SCOPED_TRACE(fallback.toStdString());
        defaults.setDefaultSourceDirName(fallback);
        KVDocument first;
        ASSERT_TRUE(first.readFromData(file, KVDocument::ProjectFileType).ok());
        EXPECT_EQ(first.sourceDirName(),
                  fallback == QLatin1String("src") ? fallback : QStringLiteral("source"));
        const QByteArray saved = first.dataOfType(KVDocument::ProjectFileType).value();
        KVDocument second;
        ASSERT_TRUE(second.readFromData(saved, KVDocument::ProjectFileType).ok());
        EXPECT_EQ(second.dataOfType(KVDocument::ProjectFileType).value(), saved);
    }
    defaults.setDefaultSourceDirName(setting);
}

TEST_F(KVDocumentFileTest, AFileWithOnlyTheVersionOpensAsAnEmptyProject) {
    KVDocument* doc =
        open(copyOf(fixture(QStringLiteral("OnlyVersion.korvane")), QStringLiteral("Only.korvane")));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->targets().isEmpty());
    EXPECT_TRUE(doc->selectedTargetName().isNull());
    EXPECT_EQ(doc->selectedTarget(), nullptr);
    ASSERT_TRUE(doc->breakpoints());
    EXPECT_TRUE(doc->breakpoints()->isEmpty());
    EXPECT_FALSE(doc->breakpointsEnabled());
    EXPECT_EQ(doc->sourceDirName(), QStringLiteral("source"));
    EXPECT_TRUE(doc->tempTabModels().empty());
    EXPECT_FALSE(doc->isDocumentEdited());

    FakeWindowHost* host = fakeHost(doc);
    ASSERT_TRUE(host);
    host->window();
    EXPECT_TRUE(host->tabs.empty());
    EXPECT_EQ(host->selected, FakeWindowHost::NoIndex) << "no selection is applied without saved tabs";
    closeAll(m_controller);
}

// A file that is no property list, or holds no dictionary, does not open; nothing is made of
// it and the file stays as it was, so no later save can replace it with an empty project.
TEST_F(KVDocumentFileTest, AnUnreadableProjectFileFailsToOpenAndStaysUntouched) {
    struct Case {
        const char* fixture;
        bool hasPosition; // a parse error with line and column
    };
    const Case cases[] = {
        {"NotAPropertyList.korvane", true}, {"Empty.korvane", true},
        {"Truncated.korvane", true},        {"MismatchedTags.korvane", true},
        {"ArrayAtTopLevel.korvane", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path =
            copyOf(fixture(QString::fromLatin1(c.fixture)), QStringLiteral("Broken.korvane"));
        const QByteArray before = readFile(path);

        const platform::Result<platform::Document*> opened =
            m_controller.openDocumentWithContentsOfPath(path, false);
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(m_controller.documents().isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(readFile(path), before);

        const platform::Alert alert = KVDocument::alertForFailedOpen(path, opened.error());
        EXPECT_EQ(alert.messageText, QStringLiteral("The project “Broken.korvane” could not be opened."));
        EXPECT_FALSE(alert.informativeText.isEmpty());
        if (c.hasPosition) {
            EXPECT_TRUE(opened.error().userInfo.contains(QStringLiteral("line")));
            EXPECT_TRUE(opened.error().userInfo.contains(QStringLiteral("column")));
            EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("line")))
                << qPrintable(alert.informativeText);
        }
    }
}

TEST_F(KVDocumentFileTest, RevertingToAnUnreadableFileKeepsTheDocument) {
    const QString path = copyOf(fixture(QStringLiteral("Tabs.korvane")), QStringLiteral("Tabs.korvane"));
    KVDocument* doc = open(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(writeFile(path, "garbage"));
    EXPECT_FALSE(doc->revertToContentsOfFile(path, KVDocument::ProjectFileType).ok());
    EXPECT_EQ(doc->targets().size(), 2);
    EXPECT_EQ(doc->sourceDirName(), QStringLiteral("src"));
    EXPECT_TRUE(doc->breakpointsEnabled());
    EXPECT_EQ(readFile(path), QByteArray("garbage"));
    closeAll(m_controller);
}

// The source folder's name must name a folder beside the project file; anything else is
// replaced by the default folder name.
TEST_F(KVDocumentFileTest, ASourceFolderOutsideTheProjectIsRefused) {
    struct Case {
        QVariant stored;
        QString expected;
    };
    const QString fallback = KVUserDefaults::instance().defaultSourceDirName();
    ASSERT_EQ(fallback, QStringLiteral("source"));
    KVUserDefaults::instance().setDefaultSourceDirName(QStringLiteral("fallback"));
    const Case cases[] = {
        {QStringLiteral("src"), QStringLiteral("src")},
        {QStringLiteral("."), QStringLiteral("fallback")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("my code"), QStringLiteral("my code")},
        {QStringLiteral(".."), QStringLiteral("fallback")},
        {QStringLiteral("../.."), QStringLiteral("fallback")},
        {QStringLiteral("/etc"), QStringLiteral("fallback")},
        {QStringLiteral("src/../.."), QStringLiteral("fallback")},
        {QStringLiteral("a/b"), QStringLiteral("fallback")},
        {QVariant(), QStringLiteral("source")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.stored.toString()));
        QVariantMap dict{{QStringLiteral("version"), 2}};
        if (c.stored.isValid())
            dict.insert(QStringLiteral("sourceDirName"), c.stored);
        KVDocument doc;
        ASSERT_TRUE(doc.readProjPlistOfTypeInDictError(KVDocument::ProjectFileType, dict, nullptr));
        EXPECT_EQ(doc.sourceDirName(), c.expected);
    }
    KVUserDefaults::instance().setDefaultSourceDirName(fallback);
}

TEST_F(KVDocumentFileTest, TheSampleProjectOpensAndSavesBackUnchanged) {
    const QString original = QStringLiteral(KORVANE_SOURCE_DIR "/examples/Hello/Hello.korvane");
    const QString path = copyOf(original, QStringLiteral("Hello.korvane"));
    KVDocument* doc = open(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->selectedTarget());
    EXPECT_EQ(doc->selectedTarget()->scheme()->runAction()->commandString(),
              QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py"));
    // With its window, the save holds the window's tabs: none here, and nothing selected.
    doc->updateChangeCount(platform::Document::ChangeDone);
    // Saved without a window, as the sample project's file was written.
    platform::WindowController* window = doc->mainWindowController();
    doc->removeWindowController(window);
    ASSERT_TRUE(save(doc));
    EXPECT_EQ(readFile(path), readFile(original));
    EXPECT_FALSE(doc->isDocumentEdited());
    delete window;
    closeAll(m_controller);
}

// Saved tabs come back in order with their content (a tab whose content cannot be made comes
// back empty), the saved selection applies, and the next save writes the window's tabs.
TEST_F(KVDocumentFileTest, SavedTabsAreRestoredIntoTheWindowAndSavedFromIt) {
    const QString path = copyOf(fixture(QStringLiteral("Tabs.korvane")), QStringLiteral("Tabs.korvane"));
    KVDocument* doc = open(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->tempTabModels().size(), 3u);
    EXPECT_EQ(doc->tempSelectedTabIndex(), 1u);
    EXPECT_EQ(doc->selectedTarget(), doc->targets().first());
    EXPECT_EQ(doc->breakpoints()->allBreakpoints().size(), 1);

    FakeWindowHost* host = fakeHost(doc);
    ASSERT_TRUE(host);
    host->typeWithoutContent = QStringLiteral("KVTabModelTypeWebLocation");
    host->window();

    EXPECT_TRUE(doc->tempTabModels().empty());
    EXPECT_EQ(host->contentRequests,
              QStringList({QStringLiteral("KVTabModelTypeSourceCodeFile /project/src/main.py"),
                           QStringLiteral("KVTabModelTypeSourceCodeFile /project/src/lib/util.py"),
                           QStringLiteral("KVTabModelTypeWebLocation https://docs.python.org/3/")}));
    ASSERT_EQ(host->tabs.size(), 3u);
    EXPECT_EQ(host->tabs[0]->representedObject()->objectName(), QStringLiteral("/project/src/main.py"));
    EXPECT_EQ(host->tabs[2]->representedObject(), nullptr);
    EXPECT_EQ(host->tabs[2]->title(), QStringLiteral("Python docs"));
    EXPECT_EQ(host->selected, 1u);
    EXPECT_EQ(doc->displayName(), QStringLiteral("Tabs.korvane — util.py"));

    host->setSelectedTabIndex(2);
    ASSERT_TRUE(save(doc));
    EXPECT_EQ(host->selectedTabSaves, 1);
    KVDocument reread;
    ASSERT_TRUE(reread.readFromData(readFile(path), KVDocument::ProjectFileType).ok());
    ASSERT_EQ(reread.tempTabModels().size(), 3u);
    EXPECT_EQ(reread.tempTabModels()[1]->URLString(), QStringLiteral("lib/util.py"));
    EXPECT_EQ(reread.tempTabModels()[2]->type(), QStringLiteral("KVTabModelTypeWebLocation"));
    EXPECT_EQ(reread.tempSelectedTabIndex(), 2u);
    EXPECT_EQ(reread.sourceDirName(), QStringLiteral("src"));
    closeAll(m_controller);
}

TEST_F(KVDocumentFileTest, ASavedSelectionPastTheTabsSelectsTheFirstTab) {
    for (const qint64 stored : {qint64(3), qint64(7), qint64(INT64_MAX)}) {
        SCOPED_TRACE(stored);
        QByteArray data = readFile(fixture(QStringLiteral("Tabs.korvane")));
        data.replace("<key>selectedTabIndex</key>\n\t<integer>1</integer>",
                     "<key>selectedTabIndex</key>\n\t<integer>" + QByteArray::number(stored) + "</integer>");
        const QString path = m_dir.filePath(QStringLiteral("Past%1.korvane").arg(stored));
        ASSERT_TRUE(writeFile(path, data));
        KVDocument* doc = open(path);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->tempSelectedTabIndex(), quint64(stored));
        FakeWindowHost* host = fakeHost(doc);
        host->window();
        EXPECT_EQ(host->selected, 0u);
        EXPECT_TRUE(host->tabs[0]->isSelected());
    }
    closeAll(m_controller);
}

// Saved tabs of files that are gone are left out and named to the window; the selection stays
// on its tab, or goes to the restored tab before it. Nothing is written for that.
TEST_F(KVDocumentFileTest, TabsOfMissingFilesAreNotRestoredAndTheWindowIsToldWhich) {
    struct Case {
        QStringList missing;
        QStringList restored; // URL strings
        std::uint64_t selected;
    };
    const QString main = QStringLiteral("/project/src/main.py");
    const QString util = QStringLiteral("/project/src/lib/util.py");
    const Case cases[] = {
        {{util}, {QStringLiteral("main.py"), QStringLiteral("https://docs.python.org/3/")}, 0},
        {{main}, {QStringLiteral("lib/util.py"), QStringLiteral("https://docs.python.org/3/")}, 0},
        {{main, util}, {QStringLiteral("https://docs.python.org/3/")}, 0},
        {{},
         {QStringLiteral("main.py"), QStringLiteral("lib/util.py"),
          QStringLiteral("https://docs.python.org/3/")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.join(QLatin1Char(' ')).toStdString());
        const QString path =
            copyOf(fixture(QStringLiteral("Tabs.korvane")), QStringLiteral("Missing.korvane"));
        const QByteArray before = readFile(path);
        KVDocument* doc = open(path);
        ASSERT_TRUE(doc);
        FakeWindowHost* host = fakeHost(doc);
        ASSERT_TRUE(host);
        host->missingFiles = c.missing;
        host->window();
        QStringList restored;
        for (const auto& tab : host->tabs)
            restored.append(tab->URLString());
        EXPECT_EQ(restored, c.restored);
        EXPECT_EQ(host->selected, c.selected);
        EXPECT_EQ(host->skippedFiles, c.missing);
        EXPECT_FALSE(doc->isDocumentEdited());
        EXPECT_EQ(readFile(path), before);
        closeAll(m_controller);
        QFile::remove(path);
    }
}

// A save that cannot be written leaves the old file whole and the document edited, and the
// failure is reported: to the completion, or to the user when no one asked.
TEST_F(KVDocumentFileTest, AFailedSaveKeepsTheFileAndTheEditedState) {
    const QString original = QStringLiteral(KORVANE_SOURCE_DIR "/examples/Hello/Hello.korvane");
    const QString path = copyOf(original, QStringLiteral("Hello.korvane"));
    KVDocument* doc = open(path);
    ASSERT_TRUE(doc);
    auto target = std::make_shared<KVTarget>();
    target->setName(QString(4000, QLatin1Char('x')));
    KVDocument::Targets targets = doc->targets();
    targets.append(target);
    doc->setTargets(targets);
    doc->updateChangeCount(platform::Document::ChangeDone);
    ASSERT_GT(doc->dataOfType(KVDocument::ProjectFileType).value().size(), 4000);

    // Files may grow no larger than the old project file, so writing the new one fails, and the
    // window is told the system's reason (it names it with the files of the same command, in one
    // alert); the document shows no alert of its own.
    platform::ScopedRecordingPresenter presenter;
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    std::optional<bool> savedOk;
    doc->saveDocument([&savedOk](const platform::Result<void>& saved) { savedOk = saved.ok(); });
    doc->saveDocument();

    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(savedOk.has_value());
    EXPECT_FALSE(*savedOk);
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(readFile(path), readFile(original));
    EXPECT_TRUE(presenter->alerts.empty());
    ASSERT_TRUE(fakeHost(doc));
    EXPECT_EQ(fakeHost(doc)->projectSaveFailures,
              QStringList{QStringLiteral("The project “Hello.korvane” could not be saved: File too large")});
    closeAll(m_controller);
}

// Shapes that crashed or exhausted the program at open: each fails with a reason the alert
// shows, and the file keeps every byte.
TEST_F(KVDocumentFileTest, HostileProjectFilesFailToOpenWithAClearReasonAndKeepTheirBytes) {
    const QByteArray xmlHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>targets</key>\n";
    // A binary list whose every object holds the one before it twice: 2^40 values from 300 bytes.
    QByteArray diamonds = "bplist00";
    QByteArray offsets;
    for (int k = 0; k <= 40; ++k) {
        offsets += char(0) + QByteArray(1, char(diamonds.size()));
        diamonds += k == 0 ? QByteArray("\x09", 1)
                           : QByteArray("\xA2", 1) + char(0) + char(k - 1) + char(0) + char(k - 1);
    }
    const int table = int(diamonds.size());
    diamonds += offsets + QByteArray(6, '\0') + char(2) + char(2);
    for (const quint64 v : {quint64(41), quint64(40), quint64(table)})
        for (int shift = 56; shift >= 0; shift -= 8)
            diamonds += char((v >> shift) & 0xFF);
    // A binary list {"futureKey": "a<NUL>b"}: the NUL opened, but no save could write it (found by fuzzing).
    QByteArray nul = "bplist00";
    nul += QByteArray("\xD1\x01\x02", 3) + QByteArray("\x51k", 2) +
           QByteArray("\x53"
                      "a\0b",
                      4);
    nul += QByteArray("\x08\x0B\x0D", 3) + QByteArray(6, '\0') + char(1) + char(1);
    for (const quint64 v : {quint64(3), quint64(0), quint64(17)})
        for (int shift = 56; shift >= 0; shift -= 8)
            nul += char((v >> shift) & 0xFF);
    struct Case {
        const char* what;
        QByteArray data;
        const char* reason;
    };
    const Case cases[] = {
        {"text the XML form cannot carry", nul, "holds a value that this version cannot save"},
        {"XML nested 30,000 deep",
         xmlHead + QByteArray("<array>").repeated(30000) + QByteArray("</array>").repeated(30000) +
             "</dict></plist>",
         "nested more than 512 deep"},
        {"a binary list of shared references", diamonds, "expand to more than"},
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n"
         "<plist version=\"1.0\"><dict><key>sourceDirName</key><string>&e;</string></dict></plist>",
         "external entities are refused"},
        {"a newer version",
         readFile(fixture(QStringLiteral("Tabs.korvane")))
             .replace("<key>version</key>\n\t<integer>2</integer>",
                      "<key>version</key>\n\t<integer>99</integer>"),
         "newer version of Korvane (file version 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_dir.filePath(QStringLiteral("Hostile.korvane"));
        ASSERT_TRUE(writeFile(path, c.data));
        const platform::Result<platform::Document*> opened =
            m_controller.openDocumentWithContentsOfPath(path, false);
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(m_controller.documents().isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(readFile(path), c.data);
        const platform::Alert alert = KVDocument::alertForFailedOpen(path, opened.error());
        EXPECT_EQ(alert.messageText, QStringLiteral("The project “Hostile.korvane” could not be opened."));
        EXPECT_TRUE(alert.informativeText.contains(QLatin1String(c.reason)))
            << qPrintable(alert.informativeText);
    }
}

// The binary and the old text formats read as the XML form does: in the text format numbers
// and yes/no are written as text, and read as what they say.
TEST_F(KVDocumentFileTest, BinaryAndTextProjectFilesOpenLikeTheirXmlForm) {
    const QByteArray xmlForm = readFile(fixture(QStringLiteral("Tabs.korvane")));
    KVDocument xml;
    ASSERT_TRUE(xml.readFromData(xmlForm, KVDocument::ProjectFileType).ok());
    const struct {
        const char* format;
        QByteArray data;
    } forms[] = {{"binary", binaryFormOfPropertyList(xmlForm)}, {"text", textFormOfPropertyList(xmlForm)}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.format);
        ASSERT_FALSE(form.data.isEmpty());
        ASSERT_FALSE(form.data.startsWith("<?xml"));
        const QString path = m_dir.filePath(QStringLiteral("Other.korvane"));
        ASSERT_TRUE(writeFile(path, form.data));
        KVDocument* doc = open(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->targets().size(), 2);
        EXPECT_EQ(doc->sourceDirName(), QStringLiteral("src"));
        EXPECT_TRUE(doc->breakpointsEnabled());
        EXPECT_EQ(doc->breakpoints()->asPlist(), xml.breakpoints()->asPlist());
        ASSERT_EQ(doc->tempTabModels().size(), 3u);
        EXPECT_EQ(doc->tempTabModels()[1]->URLString(), QStringLiteral("lib/util.py"));
        EXPECT_EQ(doc->tempSelectedTabIndex(), 1u);
        EXPECT_FALSE(doc->isDocumentEdited());
        EXPECT_EQ(readFile(path), form.data);
        closeAll(m_controller);
    }
}

// A key this version does not know, at the top of the file, survives an edit and a save.
TEST_F(KVDocumentFileTest, ASaveKeepsTheKeysItDoesNotKnow) {
    const QByteArray original =
        readFile(fixture(QStringLiteral("Tabs.korvane")))
            .replace("<key>version</key>", "<key>futureSetting</key>\n\t<dict>\n\t\t<key>depth</key>\n"
                                           "\t\t<integer>3</integer>\n\t</dict>\n\t<key>version</key>");
    const QString path = m_dir.filePath(QStringLiteral("Future.korvane"));
    ASSERT_TRUE(writeFile(path, original));
    KVDocument* doc = open(path);
    ASSERT_TRUE(doc);
    doc->setBreakpointsEnabled(false);
    ASSERT_TRUE(save(doc));
    const QVariantMap saved = platform::propertyListFromXml(readFile(path)).value().toMap();
    EXPECT_EQ(saved.value(QStringLiteral("futureSetting")),
              QVariant(QVariantMap{{QStringLiteral("depth"), qint64(3)}}));
    EXPECT_EQ(saved.value(QStringLiteral("breakpointsEnabled")), QVariant(false));
    EXPECT_EQ(saved.value(QStringLiteral("version")).toLongLong(), 2);
    closeAll(m_controller);
}
