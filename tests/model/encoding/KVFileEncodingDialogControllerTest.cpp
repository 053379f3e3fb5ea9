// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVFileEncodingDialogController.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public KVFileEncodingDialogControllerDelegate {
public:
    void fileEncodingDialogControllerDidSelectStringEncoding(KVFileEncodingDialogController* dialog,
                                                            platform::StringEncoding encoding) override
    {
        selected.append(encoding);
        dialog->window()->done(1);
    }
    void fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController* dialog) override
    {
        ++cancels;
        dialog->window()->done(0);
    }
    QList<platform::StringEncoding> selected;
    int cancels = 0;
};

QPushButton* button(KVFileEncodingDialogController& controller, const char* name)
{
    return controller.window()->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

TEST(KVFileEncodingDialogController, ListsTheTenEncodingsWithUTF8Selected)
{
    QMainWindow project;
    project.show();
    KVFileEncodingDialogController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    controller.setFilePath(QStringLiteral("/p/source/main.py"));
    controller.beginSheetModalForWindow(&project);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(controller.window()->parentWidget(), &project);

    QTableWidget* table = controller.tableView();
    ASSERT_EQ(table->rowCount(), 10);
    const QStringList names{"UTF-8",    "ASCII",    "ISO 8859-1 (Latin 1)", "Mac Roman", "UTF-16",
                            "UTF-16BE", "UTF-16LE", "UTF-32",               "UTF-32BE",  "UTF-32LE"};
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(table->item(row, 0)->text(), names.at(row));
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_EQ(controller.selectedIndex(), 0u);
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);

    QTest::mouseClick(button(controller, "okButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.selected, (QList<platform::StringEncoding>{4}));
    EXPECT_EQ(delegate.cancels, 0);
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST(KVFileEncodingDialogController, ConfirmAnswersTheChosenRow)
{
    KVFileEncodingDialogController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    controller.beginSheetModalForWindow(nullptr);
    QTableWidget* table = controller.tableView();
    const QRect rowFive = table->visualItemRect(table->item(5, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowFive.center());
    EXPECT_EQ(controller.selectedIndex(), 5u);
    QTest::mouseClick(button(controller, "okButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.selected, (QList<platform::StringEncoding>{0x90000100}));
}

TEST(KVFileEncodingDialogController, CancelAndEscapeCallOnlyTheCancelAnswer)
{
    KVFileEncodingDialogController controller;
    RecordingDelegate delegate;
    controller.setDelegate(&delegate);
    controller.beginSheetModalForWindow(nullptr);
    QTest::mouseClick(button(controller, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_TRUE(delegate.selected.isEmpty());

    controller.beginSheetModalForWindow(nullptr);
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_EQ(delegate.cancels, 2);
    EXPECT_TRUE(delegate.selected.isEmpty());
    EXPECT_FALSE(controller.window()->isVisible());
}

TEST(KVFileEncodingDialogController, AFileThatDeclaresItsCodingIsOfferedThatEncodingFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* bytes;
        const char* firstRow;
        platform::StringEncoding answer;
    };
    const Case cases[] = {
        {"# -*- coding: latin-1 -*-\nx = '\xe9'\n", "ISO 8859-1 (Latin 1)", platform::ISOLatin1StringEncoding},
        {"#!/usr/bin/python3\n# vim: set fileencoding=cp1252 :\n", "cp1252", platform::WindowsCP1252StringEncoding},
        {"x = 1\n# coding: latin-1\n", "UTF-8", platform::UTF8StringEncoding}, // after code: no declaration
        {"\n\n# coding: latin-1\n", "UTF-8", platform::UTF8StringEncoding},     // the third line is too late
        {"# coding: no-such-thing\n", "UTF-8", platform::UTF8StringEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = dir.filePath(QStringLiteral("declared.py"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        KVFileEncodingDialogController controller;
        RecordingDelegate delegate;
        controller.setDelegate(&delegate);
        controller.setFilePath(path);
        controller.beginSheetModalForWindow(nullptr);
        QTableWidget* table = controller.tableView();
        EXPECT_EQ(table->item(0, 0)->text(), QString::fromLatin1(c.firstRow));
        EXPECT_EQ(table->currentRow(), 0);
        QTest::mouseClick(button(controller, "okButton"), Qt::LeftButton);
        EXPECT_EQ(delegate.selected, QList<platform::StringEncoding>{c.answer});
    }
}
