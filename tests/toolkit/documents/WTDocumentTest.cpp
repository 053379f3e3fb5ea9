// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/documents/WTDocument.h"

#include "platform/DocumentController.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty one. Callers should
// therefore expect some content, as the "keep me" check does.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed assertion ends this helper only, not the
// calling test. The file is flushed and closed when it goes out of scope.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class PlainTabbedController : public platform::DocumentController {
public:
    platform::Document* makeDocument(const QString&) override { return new WTDocument; }
};

} // namespace

TEST(WTDocument, DescriptionNamesClassAddressAndDisplayName) {
    WTDocument doc;
    // Nothing creates this file: the description takes just the last part of the path.
    doc.setFilePath(QStringLiteral("/tmp/Demo.korvane"));
    const QString text = doc.description();
    const QString address = QString::number(reinterpret_cast<quintptr>(&doc), 16);
    EXPECT_EQ(text, QStringLiteral("<WTDocument 0x%1 Demo.korvane>").arg(address));
}

TEST(WTDocument, NamesNoTypeAndMakesNoWindow) {
    EXPECT_TRUE(WTDocument::defaultType().isNull());
    EXPECT_TRUE(WTDocument::windowNibName().isNull());
    WTDocument doc;
    doc.makeWindowControllers();
    EXPECT_TRUE(doc.windowControllers().isEmpty());
}

// A plain tabbed document has no file format: it cannot be read, and a save fails instead of
// replacing a file with nothing.
TEST(WTDocument, NeitherReadsNorWritesAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(path, "keep me");

    WTDocument doc;
    EXPECT_FALSE(doc.readFromData("anything", QStringLiteral("text")).ok());
    EXPECT_FALSE(doc.dataOfType(QStringLiteral("text")).ok());

    bool called = false;
    // Marked as edited first, so the later check shows that a failed save does not clear the mark.
    doc.updateChangeCount(platform::Document::ChangeDone);
    doc.saveToPath(path, QStringLiteral("text"), platform::Document::SaveOperationSave,
                   [&](const platform::Result<void>& saved) {
                       called = true;
                       EXPECT_FALSE(saved.ok());
                   });
    // The callback has run by the time saveToPath returns, so no event loop is needed here.
    EXPECT_TRUE(called);
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(readFile(path), QByteArray("keep me"));

    // Swapped in before the controller exists and swapped back after the inner scope has destroyed
    // it, so the controller sees only the temporary settings.
    auto previous = platform::SettingsStore::exchangeInstance(
        std::make_unique<platform::SettingsStore>(dir.filePath(QStringLiteral("settings.plist"))));
    {
        PlainTabbedController controller;
        EXPECT_FALSE(controller.openDocumentWithContentsOfPath(path, false).ok());
        EXPECT_TRUE(controller.documents().isEmpty());
    }
    platform::SettingsStore::exchangeInstance(std::move(previous));
}
