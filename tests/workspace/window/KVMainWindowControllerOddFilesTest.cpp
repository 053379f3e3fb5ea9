// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Odd files under a project window. Files taken from under an open tab by another program:
// replaced by what the window cannot read, removed with their folder, replaced by links that lead
// nowhere; the tab keeps its text, marked unsaved, and the notice says what saving will do, which
// is then what it does. UTF-16 without a byte-order mark. Names that are not valid UTF-8.

#include "tests/workspace/window/ProjectWindowFixture.h"

#include "editor/textview/LXTextView.h"
#include "model/encoding/KVFileEncodingDialogController.h"
#include "model/support/KVPaths.h"
#include "platform/ExtendedAttributes.h"
#include "platform/Presenter.h"
#include "toolkit/tabs/WTTabModel.h"
#include "workspace/filesystem/KVFilesystemViewController.h"

#include <QCryptographicHash>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using korvane::testing::addTab;
using korvane::testing::ProjectWindow;
using korvane::testing::textOf;

namespace {

constexpr int kWait = 60000; // only catches a hang

// The tab's title with its unsaved mark, as the strip draws it ("*main.py" while unsaved).
QString tabTitle(KVMainWindowController* window, std::uint64_t index) {
    const WTTabModel* tab = window->tabModelAtIndex(index);
    return tab ? (tab->isEdited() ? QStringLiteral("*") : QString()) + tab->title()
               : QStringLiteral("<no tab>");
}

QByteArray checksum(const QString& path) {
    return QCryptographicHash::hash(ProjectWindow::readFile(path), QCryptographicHash::Sha256).toHex();
}

mode_t typeOf(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace

// A clean tab whose file becomes something the window cannot read keeps its text, marked
// unsaved, through tab switches and moves of the tab to another file and back; the notice
// names what took the file's place and says that a save cannot write there until it is gone.
TEST(ProjectWindowOddFiles, AFileReplacedByWhatCannotBeReadKeepsItsTabsTextMarkedUnsaved) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> replace;
        const char* message;
        const char* informative;
    };
    const Case cases[] = {
        {"named pipe",
         [](const QString& path) {
             return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         "“main.py” was replaced by a named pipe.",
         "Its tab keeps the text, unsaved: it can’t be saved while the named pipe is in its place. Remove or "
         "rename that, then save."},
        {"folder", [](const QString& path) { return QFile::remove(path) && QDir().mkdir(path); },
         "“main.py” was replaced by a folder.",
         "Its tab keeps the text, unsaved: it can’t be saved while the folder is in its place. Remove or "
         "rename that, then save."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project(
            {{QStringLiteral("main.py"), "kept = 1\n"}, {QStringLiteral("other.py"), "o\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("main.py"));
        const QString other = project.sourcePath(QStringLiteral("other.py"));
        ASSERT_EQ(textOf(project.editorAt(0)), QStringLiteral("kept = 1\n"));
        ASSERT_EQ(tabTitle(window, 0), QStringLiteral("main.py"));

        ASSERT_TRUE(c.replace(path));
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
        EXPECT_EQ(presenter->alerts.front().alert.messageText, QString::fromUtf8(c.message));
        EXPECT_EQ(presenter->alerts.front().alert.informativeText, QString::fromUtf8(c.informative));
        EXPECT_TRUE(window->isFileDirtyAtPath(path));
        EXPECT_EQ(tabTitle(window, 0), QStringLiteral("*main.py"));

        // Another tab and back; the tab to another file and back.
        const std::uint64_t second = addTab(window, other);
        window->setSelectedTabIndex(0);
        EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("kept = 1\n"));
        window->setSelectedTabIndex(second);
        window->setSelectedTabIndex(0);
        window->navigateToFileLocationInCurrentTab(
            KVFileLocation::fileLocationWithURLStringLineNumber(other, 1));
        EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("o\n"));
        window->navigateToFileLocationInCurrentTab(
            KVFileLocation::fileLocationWithURLStringLineNumber(path, 1));
        EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("kept = 1\n"));
        EXPECT_FALSE(project.editorAt(0)->isTextUnavailable());
        // The disk looked at again (the window comes to the front): the other tab's file, changed,
        // is read in, and what was said of this one is not said again.
        ASSERT_TRUE(ProjectWindow::writeFile(other, "o2\n"));
        window->sourceFiles()->checkFilesOnDisk();
        QTRY_COMPARE_WITH_TIMEOUT(textOf(project.editorAt(second)), QStringLiteral("o2\n"), kWait);
        EXPECT_EQ(presenter->alerts.size(), 1u) << "nothing said twice, no load failure";

        // What the notice said: no save while it is there, and the text stays.
        const mode_t type = typeOf(path);
        window->saveAllDirtyFiles();
        EXPECT_EQ(typeOf(path), type);
        EXPECT_TRUE(window->isFileDirtyAtPath(path));
        // Once it is gone, the save writes the text.
        ASSERT_TRUE(::remove(QFile::encodeName(path).constData()) == 0);
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("kept = 1\n"));
        EXPECT_FALSE(window->isFileDirtyAtPath(path));
        QCoreApplication::processEvents();
    }
}

// A file taken away (deleted, or something unreadable in its place) and put back as the window
// last read it: a tab not edited since is saved again, with no question; one with typed text
// keeps it, unsaved.
TEST(ProjectWindowOddFiles, AFilePutBackAsTheTabReadItIsSavedAgainUnlessTheTabWasEdited) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> takeAway;
    };
    const Case cases[] = {
        {"deleted", [](const QString& path) { return QFile::remove(path); }},
        {"named pipe",
         [](const QString& path) {
             return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         }},
        {"folder", [](const QString& path) { return QFile::remove(path) && QDir().mkdir(path); }},
    };
    for (const Case& c : cases) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (typed ? ", typed" : ", not typed"));
            platform::ScopedRecordingPresenter presenter;
            ProjectWindow project(
                {{QStringLiteral("main.py"), "kept = 1\n"}, {QStringLiteral("other.py"), "o\n"}});
            ASSERT_TRUE(project.open());
            KVMainWindowController* window = project.controller;
            const QString path = project.sourcePath(QStringLiteral("main.py"));
            const QString other = project.sourcePath(QStringLiteral("other.py"));
            const std::uint64_t second = addTab(window, other);
            window->setSelectedTabIndex(0);
            if (typed)
                korvane::testing::typeAtEnd(project.editorAt(0), QStringLiteral("typed = 2\n"));

            ASSERT_TRUE(c.takeAway(path));
            QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
            ASSERT_EQ(tabTitle(window, 0), QStringLiteral("*main.py"));

            // Put back; the other tab's file changed too, so that its reload shows that the disk
            // was looked at.
            ASSERT_TRUE(::remove(QFile::encodeName(path).constData()) == 0 || errno == ENOENT);
            ASSERT_TRUE(ProjectWindow::writeFile(path, "kept = 1\n"));
            ASSERT_TRUE(ProjectWindow::writeFile(other, "o2\n"));
            window->sourceFiles()->checkFilesOnDisk();
            QTRY_COMPARE_WITH_TIMEOUT(textOf(project.editorAt(second)), QStringLiteral("o2\n"), kWait);

            EXPECT_EQ(presenter->alerts.size(), 1u) << "no question about a change";
            EXPECT_EQ(window->isFileDirtyAtPath(path), typed);
            EXPECT_EQ(tabTitle(window, 0), typed ? QStringLiteral("*main.py") : QStringLiteral("main.py"));
            EXPECT_EQ(textOf(project.editorAt(0)),
                      typed ? QStringLiteral("kept = 1\ntyped = 2\n") : QStringLiteral("kept = 1\n"));
            // What the tab says is what a save does.
            window->saveAllDirtyFiles();
            EXPECT_EQ(ProjectWindow::readFile(path),
                      typed ? QByteArray("kept = 1\ntyped = 2\n") : QByteArray("kept = 1\n"));
            EXPECT_EQ(tabTitle(window, 0), QStringLiteral("main.py"));
            QCoreApplication::processEvents();
        }
    }
}

// The folder of an open file removed: the notice says that saving makes it again, and so it
// does, inside the project's folder; a link that leads into a folder outside the project that
// does not exist is said to be unsavable, and the save writes nothing.
TEST(ProjectWindowOddFiles, ASaveAfterTheFoldersRemovalDoesWhatTheNoticeSaid) {
    struct Case {
        const char* name;
        const char* file; // below the source folder
        std::function<bool(ProjectWindow&)> remove;
        std::function<QString(ProjectWindow&)> message;
        std::function<QString(ProjectWindow&)> informative;
        std::function<QString(ProjectWindow&)> writtenAt; // empty: nothing can be written
    };
    const auto shown = [](const QString& path) { return KVTildeAbbreviatedPath(path); };
    const QString outside = QStringLiteral("/nonexistent-korvane-folder/x.py");
    const Case cases[] = {
        {"its folder", "pkg/mod.py",
         [](ProjectWindow& p) { return QDir(p.sourcePath(QStringLiteral("pkg"))).removeRecursively(); },
         [](ProjectWindow&) { return QStringLiteral("“mod.py” was deleted or moved by another program."); },
         [shown](ProjectWindow& p) {
             return QStringLiteral(
                        "Its folder “%1” is gone too. Its tab keeps the text; saving makes the folder "
                        "again and writes the file at “%2”.")
                 .arg(shown(p.sourcePath(QStringLiteral("pkg"))),
                      shown(p.sourcePath(QStringLiteral("pkg/mod.py"))));
         },
         [](ProjectWindow& p) { return p.sourcePath(QStringLiteral("pkg/mod.py")); }},
        {"the source folder", "pkg/mod.py",
         [](ProjectWindow& p) { return QDir(p.sourceDir).removeRecursively(); },
         [](ProjectWindow&) { return QStringLiteral("“mod.py” was deleted or moved by another program."); },
         [shown](ProjectWindow& p) {
             return QStringLiteral(
                        "Its folder “%1” is gone too. Its tab keeps the text; saving makes the folder "
                        "again and writes the file at “%2”.")
                 .arg(shown(p.root + QStringLiteral("/source")),
                      shown(p.sourcePath(QStringLiteral("pkg/mod.py"))));
         },
         [](ProjectWindow& p) { return p.sourcePath(QStringLiteral("pkg/mod.py")); }},
        {"a link into a missing folder of the project", "mod.py",
         [](ProjectWindow& p) {
             return QFile::remove(p.sourcePath(QStringLiteral("mod.py"))) &&
                    QFile::link(QStringLiteral("gone/mod.py"), p.sourcePath(QStringLiteral("mod.py")));
         },
         [shown](ProjectWindow& p) {
             return QStringLiteral("“mod.py” was replaced by a link to “%1”, which does not exist.")
                 .arg(shown(p.sourcePath(QStringLiteral("gone/mod.py"))));
         },
         [shown](ProjectWindow& p) {
             return QStringLiteral(
                        "Its tab keeps the text, unsaved; saving makes the folder “%1” again and writes "
                        "the file at “%2”, where the link leads.")
                 .arg(shown(p.sourcePath(QStringLiteral("gone"))),
                      shown(p.sourcePath(QStringLiteral("gone/mod.py"))));
         },
         [](ProjectWindow& p) { return p.sourcePath(QStringLiteral("gone/mod.py")); }},
        {"a link into a missing folder elsewhere", "mod.py",
         [outside](ProjectWindow& p) {
             return QFile::remove(p.sourcePath(QStringLiteral("mod.py"))) &&
                    QFile::link(outside, p.sourcePath(QStringLiteral("mod.py")));
         },
         [outside](ProjectWindow&) {
             return QStringLiteral("“mod.py” was replaced by a link to “%1”, which does not exist.")
                 .arg(outside);
         },
         [](ProjectWindow&) {
             return QStringLiteral(
                 "Its tab keeps the text, unsaved: the link leads into the folder "
                 "“/nonexistent-korvane-folder”, which does not exist, so it can’t be saved. "
                 "Remove the link or make that folder, then save.");
         },
         [](ProjectWindow&) { return QString(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project(
            {{QStringLiteral("main.py"), "m\n"}, {QString::fromLatin1(c.file), "kept = 1\n"}},
            {QString::fromLatin1(c.file)});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QString::fromLatin1(c.file));
        ASSERT_EQ(textOf(project.editorAt(0)), QStringLiteral("kept = 1\n"));

        ASSERT_TRUE(c.remove(project));
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
        EXPECT_EQ(presenter->alerts.front().alert.messageText, c.message(project));
        EXPECT_EQ(presenter->alerts.front().alert.informativeText, c.informative(project));
        EXPECT_EQ(tabTitle(window, 0), QStringLiteral("*") + QFileInfo(path).fileName());
        // The window comes to the front: the navigator lists the folder without the file.
        KVFilesystemViewController* navigator = window->filesystemViewController();
        ASSERT_NE(navigator, nullptr);
        navigator->reloadData();
        const QString written = c.writtenAt(project);
        if (!written.isEmpty())
            ASSERT_EQ(navigator->sourceDirItem()->descendantAtFullPath(written), nullptr);

        window->saveAllDirtyFiles();
        // The file written again has its row again, and the tab's file its row selected.
        if (!written.isEmpty()) {
            EXPECT_NE(navigator->sourceDirItem()->descendantAtFullPath(written), nullptr);
            const KVFilesystemItemRef selected = navigator->selectedFilesystemItem();
            EXPECT_EQ(selected ? selected->fullPath() : QString(), path);
        }
        if (written.isEmpty()) {
            EXPECT_TRUE(window->isFileDirtyAtPath(path));
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent-korvane-folder")));
            EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("kept = 1\n"));
        } else {
            EXPECT_EQ(checksum(written),
                      QCryptographicHash::hash("kept = 1\n", QCryptographicHash::Sha256).toHex());
            EXPECT_FALSE(window->isFileDirtyAtPath(path));
            EXPECT_EQ(tabTitle(window, 0), QFileInfo(path).fileName());
        }
        project.close();
    }
}

// A UTF-16 file without a byte-order mark, as Windows writes it: the sheet offers the byte
// order its NUL bytes show, which reads it; a kept choice that reads it as no text (the
// attribute says UTF-16, which reads big-endian) is not trusted: the sheet comes again.
TEST(ProjectWindowOddFiles, UnmarkedUtf16IsOfferedInItsByteOrderAndAWrongKeptChoiceAsksAgain) {
    const QString text = QStringLiteral("print('h\u00e9llo')\nvalue = 42\n");
    QByteArray little(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray big;
    for (qsizetype i = 0; i < little.size(); i += 2)
        big.append(little.at(i + 1)).append(little.at(i));
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray attribute; // kept before the file is opened
        platform::StringEncoding offered;
    };
    const Case cases[] = {
        {"little-endian", little, {}, platform::UTF16LittleEndianStringEncoding},
        {"big-endian", big, {}, platform::UTF16BigEndianStringEncoding},
        {"little-endian kept as UTF-16", little, "utf-16;256", platform::UTF16LittleEndianStringEncoding},
        {"little-endian kept as Latin 1", little, "iso-8859-1;513",
         platform::UTF16LittleEndianStringEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("win.py"), c.bytes}});
        const QString path = project.sourcePath(QStringLiteral("win.py"));
        if (!c.attribute.isEmpty() &&
            !platform::writeExtendedAttribute(path, platform::TextEncodingAttributeName, c.attribute))
            continue; // a file system without user attributes
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QByteArray before = checksum(path);
        platform::Error error;
        window->addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error);
        const std::uint64_t index = window->selectedTabIndex();
        QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
        KVFileEncodingDialogController* sheet = window->fileEncodingDialogController();
        EXPECT_EQ(textOf(project.editorAt(index)), QString()) << "no boxes shown";
        EXPECT_EQ(sheet->displayedEncodings().at(qsizetype(sheet->selectedIndex())), c.offered);
        if (!c.attribute.isEmpty())
            EXPECT_TRUE(sheet->failureText().contains(QStringLiteral("plainly not text")))
                << sheet->failureText().toStdString();
        sheet->ok();
        QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
        EXPECT_EQ(textOf(project.editorAt(index)), text);
        EXPECT_EQ(project.editorAt(index)->sourceStringEncoding(), c.offered);
        EXPECT_EQ(tabTitle(window, index), QStringLiteral("win.py"));
        EXPECT_EQ(checksum(path), before);
        EXPECT_TRUE(presenter->alerts.empty());

        // The choice is kept, and opens the file from now on without a question.
        project.close();
        ASSERT_TRUE(project.open());
        window = project.controller;
        window->addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &error);
        EXPECT_EQ(textOf(window->selectedSourceViewController()), text);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->fileEncodingDialogController());
        project.close();
    }
}

// A file whose name is not valid UTF-8 is listed with replacement characters; opening that
// name says why it cannot be opened, instead of "can't be found", the window stays as it was,
// and nothing is written.
TEST(ProjectWindowOddFiles, AFileWhoseNameIsNotUtf8SaysWhyItDoesNotOpen) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}});
    const QByteArray real = QFile::encodeName(project.sourceDir) + "a\xff.py";
    {
        const int fd = ::open(real.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x = 1\n", 6), 6);
        ::close(fd);
    }
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString shown = project.sourcePath(QStringLiteral("a\uFFFD.py"));
    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(shown, 1));
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("“a\uFFFD.py” couldn’t be opened."));
    EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(QStringLiteral("not valid UTF-8")))
        << presenter->alerts.front().alert.informativeText.toStdString();
    // The window stays as it was: the tab still shows main.py.
    EXPECT_EQ(textOf(window->selectedSourceViewController()), QStringLiteral("m\n"));
    window->saveAllDirtyFiles();
    EXPECT_FALSE(QFileInfo::exists(shown));
    struct stat info;
    ASSERT_EQ(::stat(real.constData(), &info), 0);
    EXPECT_EQ(info.st_size, 6);
    project.close();
    ::unlink(real.constData()); // a name the temporary folder's clean-up cannot reach
}

// A tab restored with the project on a name that is not valid UTF-8 says why it is not open.
TEST(ProjectWindowOddFiles, ARestoredTabOfANameThatIsNotUtf8SaysWhy) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}}, {QStringLiteral("a\uFFFD.py")});
    const QByteArray real = QFile::encodeName(project.sourceDir) + "a\xff.py";
    const int fd = ::open(real.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(project.open());
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_EQ(
        presenter->alerts.front().alert.informativeText,
        QStringLiteral("“%1” is a name that is not valid UTF-8, and Korvane opens files by UTF-8 names only: "
                       "rename the file to open it.")
            .arg(KVTildeAbbreviatedPath(project.sourcePath(QStringLiteral("a\uFFFD.py")))));
    project.close();
    ::unlink(real.constData()); // a name the temporary folder's clean-up cannot reach
}
