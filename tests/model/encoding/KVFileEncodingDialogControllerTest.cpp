// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVFileEncodingDialogController.h"

#include "model/encoding/KVTextCoding.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the owner of the sheet. Both answers end it through done(), which hides the
// window, so the tests can check visibility after a click.
class RecordingDelegate : public KVFileEncodingDialogControllerDelegate {
public:
    void fileEncodingDialogControllerDidSelectStringEncoding(KVFileEncodingDialogController* dialog,
                                                             platform::StringEncoding encoding) override {
        selected.append(encoding);
        dialog->window()->done(1);
    }
    void fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController* dialog) override {
        ++cancels;
        dialog->window()->done(0);
    }
    // A list instead of the last value, so that an answer sent twice would show up as a second
    // entry.
    QList<platform::StringEncoding> selected;
    int cancels = 0;
};

// Finds the button by its object name and gives null when there is none, so renaming okButton or
// cancelButton in the dialog breaks these tests.
QPushButton* button(KVFileEncodingDialogController& controller, const char* name) {
    return controller.window()->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Truncates because callers write several cases to the same path, and the tail of a longer earlier
// case must not remain. A short write counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(KVFileEncodingDialogController, ListsTheEncodingsWithUTF8Selected) {
    QMainWindow project;
    project.show();
    KVFileEncodingDialogController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    // Nothing needs to exist at this path for the sheet to open; the list then keeps its default
    // order with UTF-8 first.
    controller.setFilePath(QStringLiteral("/p/source/main.py"));
    controller.beginSheetModalForWindow(&project);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(controller.window()->parentWidget(), &project);

    QTableWidget* table = controller.tableView();
    ASSERT_EQ(table->rowCount(), 11);
    // The order matters beyond looks: it is also the order in which the sheet prefers encodings
    // when it picks one for a file.
    const QStringList names{"UTF-8",        "ASCII",     "ISO 8859-1 (Latin 1)",
                            "Windows-1252", "Mac Roman", "UTF-16",
                            "UTF-16BE",     "UTF-16LE",  "UTF-32",
                            "UTF-32BE",     "UTF-32LE"};
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(table->item(row, 0)->text(), names.at(row));
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_EQ(controller.selectedIndex(), 0u);
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);

    // Confirms without touching the table, so the answer must come from the preselected row 0.
    QTest::mouseClick(button(controller, "okButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.selected, (QList<platform::StringEncoding>{4}));
    EXPECT_EQ(delegate.cancels, 0);
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST(KVFileEncodingDialogController, ConfirmAnswersTheChosenRow) {
    KVFileEncodingDialogController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    // A null parent is accepted: the sheet opens without a project window.
    controller.beginSheetModalForWindow(nullptr);
    QTableWidget* table = controller.tableView();
    // visualItemRect() answers in viewport coordinates, which is why the click goes to the
    // viewport and not to the table itself. With no file set the order is the default one, so row
    // 5 is UTF-16.
    const QRect rowFive = table->visualItemRect(table->item(5, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowFive.center());
    EXPECT_EQ(controller.selectedIndex(), 5u);
    QTest::mouseClick(button(controller, "okButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.selected, (QList<platform::StringEncoding>{platform::UTF16StringEncoding}));
}

TEST(KVFileEncodingDialogController, CancelAndEscapeCallOnlyTheCancelAnswer) {
    KVFileEncodingDialogController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    controller.beginSheetModalForWindow(nullptr);
    QTest::mouseClick(button(controller, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.selected.isEmpty());

    // The same controller is opened again after a cancel, and the delegate keeps its count, so the
    // next cancel brings it to 2.
    controller.beginSheetModalForWindow(nullptr);
    // By default QDialog hides itself on Escape without telling this delegate. The count shows
    // that the key takes the same way as the Cancel button.
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_EQ(delegate.cancels, 2);
    EXPECT_TRUE(delegate.selected.isEmpty());
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST(KVFileEncodingDialogController, AFileThatDeclaresItsCodingIsOfferedThatEncodingFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* bytes;
        const char* firstRow;
        platform::StringEncoding answer;
    };
    const Case cases[] = {
        {"# -*- coding: latin-1 -*-\nx = '\xe9'\n", "ISO 8859-1 (Latin 1)",
         platform::ISOLatin1StringEncoding},
        {"#!/usr/bin/python3\n# vim: set fileencoding=cp1252 :\n", "Windows-1252",
         platform::WindowsCP1252StringEncoding},
        {"x = 1\n# coding: latin-1\n", "UTF-8", platform::UTF8StringEncoding}, // after code: no declaration
        {"\n\n# coding: latin-1\n", "UTF-8", platform::UTF8StringEncoding},    // the third line is too late
        {"# coding: no-such-thing\n", "UTF-8", platform::UTF8StringEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = dir.filePath(QStringLiteral("declared.py"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        // A new controller for each case, so that a row moved to the top by one file does not stay
        // there for the next.
        KVFileEncodingDialogController controller;
        RecordingDelegate delegate;
        controller.setDelegate(&delegate);
        // Set before the sheet opens, because the order of the rows and the selection depend on
        // the file.
        controller.setFilePath(path);
        controller.beginSheetModalForWindow(nullptr);
        QTableWidget* table = controller.tableView();
        EXPECT_EQ(table->item(0, 0)->text(), QString::fromLatin1(c.firstRow));
        EXPECT_EQ(table->currentRow(), 0);
        // No row is clicked: confirming at once must answer the encoding that was put first.
        QTest::mouseClick(button(controller, "okButton"), Qt::LeftButton);
        EXPECT_EQ(delegate.selected, QList<platform::StringEncoding>{c.answer});
    }
}

// The sheet selects the first encoding that reads the whole file as text, and when the chosen
// one does not read it, says where it fails and selects one that does.
TEST(KVFileEncodingDialogController, SelectsAnEncodingThatReadsTheFileAndSaysWhereAnotherFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* selected;
    };
    // The encodings are tried in list order. Byte 0x93 rules out UTF-8 and ASCII, Latin 1 makes it
    // a control, and Windows-1252 is the first to give text. Bytes 0x81 and 0x9D have no character
    // in Windows-1252, so that file goes on to Mac Roman. With 0x01 in the file no reading is free
    // of controls, and the choice falls back on the first that decodes at all, Latin 1.
    const Case cases[] = {
        // Latin-1 reads 0x93 0x94 0x80 as controls; Windows-1252 as quotes and the euro sign.
        {"Windows-1252 quotes", "x = 1\ns = \x93hi\x94 \x80\n", "Windows-1252"},
        {"Latin-1 letters", "nom = 'caf\xe9'\n", "ISO 8859-1 (Latin 1)"},
        // Mac Roman has a letter for every byte of 0x80 to 0xFF.
        {"Mac Roman letters", "a\x81\x9d\n", "Mac Roman"},
        // Every one of them reads a control there: the first that reads the bytes at all.
        {"controls everywhere", "a\x01\xe9\n\n", "ISO 8859-1 (Latin 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("file.py"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        KVFileEncodingDialogController controller;
        controller.setFilePath(path);
        controller.beginSheetModalForWindow(nullptr);
        // The highlighted row and selectedIndex() are checked separately, since they must name the
        // same encoding: the user sees one and code reads the other.
        EXPECT_EQ(controller.objectValueForRow(controller.tableView()->currentRow()),
                  QString::fromLatin1(c.selected));
        EXPECT_EQ(controller.objectValueForRow(int(controller.selectedIndex())),
                  QString::fromLatin1(c.selected));
    }

    // UTF-8 chosen for the Windows-1252 file: the sheet names the line and byte, and moves on.
    const QString path = dir.filePath(QStringLiteral("w2.py"));
    const QByteArray bytes = "x = 1\ny = 2\ns = \x93hi\x94 \x80\n";
    ASSERT_TRUE(writeBytes(path, bytes));
    KVFileEncodingDialogController controller;
    controller.setFilePath(path);
    controller.beginSheetModalForWindow(nullptr);
    // The error comes from the real decoder, not from a made-up value, so the test also covers
    // what the dialog takes from it for its message.
    const platform::Result<QString> asUTF8 = KVDecodeText(bytes, platform::UTF8StringEncoding);
    ASSERT_FALSE(asUTF8.ok());
    // Called while the sheet is open: it fills the failure text, shows its label and settles the
    // selection, all checked below.
    controller.showDecodingFailure(platform::UTF8StringEncoding, asUTF8.error());
    EXPECT_EQ(controller.failureText(),
              QStringLiteral("The file is not valid UTF-8 text: line 3 holds a byte (0x93) that "
                             "UTF-8 cannot read. Windows-1252 reads it and is selected."));
    // isVisibleTo() asks whether the label is hidden within the sheet, whatever the state of the
    // sheet itself on the screen.
    EXPECT_TRUE(controller.window()
                    ->findChild<QLabel*>(QStringLiteral("failureLabel"))
                    ->isVisibleTo(controller.window()));
    // The selection must agree with the encoding named in the message, or confirming would not do
    // what the text says.
    EXPECT_EQ(controller.objectValueForRow(int(controller.selectedIndex())), QStringLiteral("Windows-1252"));
}
