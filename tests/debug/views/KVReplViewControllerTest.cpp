// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVReplViewController.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/views/KVReplContainerView.h"
#include "debug/views/KVReplViewControllerDelegate.h"
#include "debug/views/KVShellTextView.h"
#include "editor/themes/KVTheme.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "tests/harness/MainQueueTurns.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Owner : public KVReplViewControllerDelegate {
public:
    QString folder;
    QString exePath = QStringLiteral("/usr/bin/python3");
    QString workingDirectoryPathForRepl(KVReplViewController*) override { return folder; }
    QString pythonExePathForRepl(KVReplViewController*) override { return exePath; }
    QMap<QString, QString> environmentVariablesPathForRepl(KVReplViewController*) override {
        return {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                {QStringLiteral("HOME"), folder},
                {QStringLiteral("PYTHONSTARTUP"), QString()}};
    }
};

class ReplTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        owner.folder = folder.path();
        repl = std::make_unique<KVReplViewController>();
        repl->setDelegate(&owner);
        titles = platform::NotificationCenter::instance().addObserver(
            KVReplViewControllerTitleDidChangeNotification, repl.get(),
            [this](const platform::Notification&) { postedTitles << repl->title(); });
    }
    void TearDown() override {
        repl.reset();
        window.reset();
    }
    void show() {
        window = std::make_unique<QWidget>();
        repl->view()->setParent(window.get());
        window->resize(500, 400);
        window->show();
    }
    QString transcript() { return repl->shellTextView()->toPlainText(); }
    bool atPrimaryPrompt() { return transcript().endsWith(QLatin1String(">>> ")); }
    void type(const QString& line) {
        KVShellTextView* text = repl->shellTextView();
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(QTextCursor::End);
        text->setTextCursor(cursor);
        text->insertPlainText(line); // as typed, without the editor's bracket pairing
        QTest::keyClick(text, Qt::Key_Return);
    }

    QTemporaryDir folder;
    Owner owner;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<KVReplViewController> repl;
    QStringList postedTitles;
    platform::ObserverToken titles;
};

TEST_F(ReplTest, ATabNeverShownStartsNoInterpreter) {
    repl->view();
    waitPastMainQueueJobsDueWithin(0);
    EXPECT_EQ(repl->coprocessRunner(), nullptr);
    EXPECT_TRUE(repl->prompts().isEmpty());
    EXPECT_EQ(postedTitles, QStringList{QStringLiteral("REPL")}) << "the initial title is announced too";
}

TEST_F(ReplTest, OnePlusOneAnswersTwoAndRetitlesTheTab) {
    owner.exePath = QStringLiteral("\"/usr/bin/python3\""); // quotes around the path are dropped
    show();
    ASSERT_NE(repl->coprocessRunner(), nullptr);
    EXPECT_EQ(repl->prompts(), (QStringList{QStringLiteral(">>>"), QStringLiteral("...")}));
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    EXPECT_TRUE(repl->isAtPrompt() || repl->isOnPromptLine());

    type(QStringLiteral("1+1"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> 1+1\n2\n>>> ")), 10000)
        << transcript().toStdString();
    EXPECT_EQ(repl->title(), QStringLiteral("REPL \u2013 1+1"));
    QTRY_VERIFY_WITH_TIMEOUT(postedTitles.contains(QStringLiteral("REPL \u2013 1+1")), 10000);
    EXPECT_EQ(transcript().count(QStringLiteral("1+1")), 1) << "the terminal's echo is not shown";

    // An empty line gets a fresh prompt and an empty command in the title.
    const qsizetype prompts = transcript().count(QStringLiteral(">>> "));
    type(QString());
    QTRY_VERIFY_WITH_TIMEOUT(transcript().count(QStringLiteral(">>> ")) > prompts && atPrimaryPrompt(),
                             10000);
    EXPECT_EQ(repl->title(), QStringLiteral("REPL \u2013 "));

    // A failing command shows Python's own message.
    type(QStringLiteral("1/0"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().contains(QLatin1String("ZeroDivisionError")) && atPrimaryPrompt(),
                             10000);
}

// The transcript is coloured as Python: the apostrophe of "3.11's" in help()'s greeting colours
// the rest of its line as a string, and the paragraphs after it keep the colours of text, with
// their quoted words as strings.
TEST_F(ReplTest, HelpTextAfterAnApostropheKeepsItsColours) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    type(QStringLiteral("help()"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("help> ")), 10000)
        << transcript().toStdString();
    const LXTextStylePtr style =
        KVThemeManager::instance().selectedTheme()->attributes().value(QStringLiteral("string"));
    ASSERT_TRUE(style && style->foregroundColor);
    const QColor string = LXQColorOf(*style->foregroundColor);
    const QString shown = transcript();
    const auto colourAt = [this](qsizetype offset) {
        const QTextBlock block = repl->shellTextView()->document()->findBlock(int(offset));
        QColor colour;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (offset - block.position() >= range.start &&
                offset - block.position() < range.start + range.length)
                colour = range.format.foreground().color();
        }
        return colour;
    };
    const qsizetype apostrophe = shown.indexOf(QLatin1String("3.11's"));
    ASSERT_GE(apostrophe, 0) << shown.toStdString();
    EXPECT_EQ(colourAt(apostrophe + 4), string);
    EXPECT_EQ(colourAt(shown.indexOf(QLatin1String("utility!"), apostrophe)), string);
    for (const char* word : {"tutorial", "Enter the name", "interpreter", "summary"}) {
        const qsizetype at = shown.indexOf(QLatin1String(word), apostrophe);
        ASSERT_GE(at, 0) << word;
        EXPECT_NE(colourAt(at), string) << word;
    }
    EXPECT_EQ(colourAt(shown.indexOf(QLatin1String("\"quit\""), apostrophe)), string);
    type(QStringLiteral("quit"));
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
}

TEST_F(ReplTest, ABlockHeaderGetsItsContinuationPromptWithoutRepeatingIt) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    type(QStringLiteral("for i in range(2):"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("for i in range(2):\n... ")), 10000)
        << transcript().toStdString();
    EXPECT_EQ(transcript().count(QStringLiteral("for i in range(2):")), 1);
    type(QStringLiteral("  print(i * 7)"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("... ")) &&
                                 transcript().count(QStringLiteral("... ")) >= 2,
                             10000);
    type(QString());
    QTRY_VERIFY_WITH_TIMEOUT(transcript().contains(QLatin1String("\n0\n7\n>>> ")), 10000);
    EXPECT_EQ(transcript().count(QStringLiteral("print(i * 7)")), 1);
}

// Typed as a user types, the editor putting in the closer of each opener: Return sends what was
// typed, never a closer the caret had not passed, so an unfinished line continues at "... ".
TEST_F(ReplTest, ReturnSendsWhatWasTypedWithoutTheClosersPutIn) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    KVShellTextView* text = repl->shellTextView();
    const auto typeKeys = [&](const QString& keys) {
        QTest::keyClicks(text, keys);
        QTest::keyClick(text, Qt::Key_Return);
    };
    typeKeys(QStringLiteral("print(1,"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> print(1,\n... ")), 10000)
        << transcript().toStdString();
    typeKeys(QStringLiteral("2)"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("... 2)\n1 2\n>>> ")), 10000)
        << transcript().toStdString();

    typeKeys(QStringLiteral("x = (1,"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> x = (1,\n... ")), 10000);
    typeKeys(QStringLiteral("2)"));
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    typeKeys(QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> x\n(1, 2)\n>>> ")), 10000)
        << transcript().toStdString();

    // A closer the caret went past is the user's: typed over, or stepped over with Right.
    typeKeys(QStringLiteral("len('ab')"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> len('ab')\n2\n>>> ")), 10000)
        << transcript().toStdString();
    QTest::keyClicks(text, QStringLiteral("abs(-3"));
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Left);
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> abs(-3)\n3\n>>> ")), 10000)
        << transcript().toStdString();
}

// A block of statements pasted at the prompt runs as a terminal runs it: each line typed at its
// prompt and sent, a blank line ending the function's block, the part after the last line break
// left typed for the user to finish.
TEST_F(ReplTest, APastedBlockRunsLineByLineAndLeavesItsLastPartTyped) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    QGuiApplication::clipboard()->setText(
        QStringLiteral("x = 1\r\ny = 2\ndef add(a, b):\n    return a + b\n\nprint(add(x, y))\nx + "));
    repl->shellTextView()->paste();
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> print(add(x, y))\n3\n>>> x + ")), 10000)
        << transcript().toStdString();
    EXPECT_TRUE(transcript().contains(
        QLatin1String(">>> x = 1\n>>> y = 2\n>>> def add(a, b):\n...     return a + b\n... \n>>> print")))
        << transcript().toStdString();
    type(QStringLiteral("y"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> x + y\n3\n>>> ")), 10000)
        << transcript().toStdString();
    // One line pasted is typed, not sent.
    QGuiApplication::clipboard()->setText(QStringLiteral("add(2, 2)"));
    repl->shellTextView()->paste();
    EXPECT_TRUE(transcript().endsWith(QLatin1String(">>> add(2, 2)")));
}

TEST_F(ReplTest, ReturnWhileACommandRunsNeitherRepeatsItNorJoinsTheNextToIt) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    KVShellTextView* text = repl->shellTextView();
    type(QStringLiteral("import time; time.sleep(0.3); print('slept')"));
    // The line just sent is no prompt line any more: Return and typing before the answer
    // send nothing.
    EXPECT_FALSE(repl->isOnPromptLine());
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("2+2"));
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("slept\n>>> ")), 10000)
        << transcript().toStdString();

    // Commands are answered in order, so anything sent twice would show before this answer.
    type(QStringLiteral("print('done')"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("done\n>>> ")), 10000)
        << transcript().toStdString();
    EXPECT_EQ(transcript().count(QStringLiteral("slept")), 2)
        << transcript().toStdString(); // the command and its answer
    EXPECT_FALSE(transcript().contains(QLatin1String("2+2"))) << transcript().toStdString();
    EXPECT_TRUE(transcript().contains(QLatin1String(
        ">>> import time; time.sleep(0.3); print('slept')\nslept\n>>> print('done')\ndone\n>>> ")))
        << transcript().toStdString();
}

// What is typed while a command prints stays whole after its output and, once the prompt
// comes, is the next command there, with the caret where the user left it in the text; before,
// the caret went to the end of the line at every output.
TEST_F(ReplTest, TextTypedWhileACommandPrintsBecomesTheNextCommandWithItsCaret) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    KVShellTextView* text = repl->shellTextView();
    const QString flag = folder.filePath(QStringLiteral("go"));
    type(QStringLiteral("import os, time; print('t 0', flush=True); "
                        "exec('while not os.path.exists(%1): time.sleep(0.01)'); print('t 1')")
             .arg(QStringLiteral("\"%1\"").arg(flag)));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("\nt 0\n")), 10000)
        << transcript().toStdString();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("x = 12"));
    QTest::keyClick(text, Qt::Key_Left);
    QFile go(flag);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("t 0\nt 1\n>>> x = 12")), 10000)
        << transcript().toStdString();
    // The interpreter's own move of the caret after its output has had its turn.
    waitPastMainQueueJobsDueWithin(0.1);
    QTest::keyClicks(text, QStringLiteral("3"));
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("t 1\n>>> x = 132\n>>> ")), 10000)
        << transcript().toStdString();
    type(QStringLiteral("x + 1"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> x + 1\n133\n>>> ")), 10000)
        << transcript().toStdString();
}

TEST_F(ReplTest, AnInterpreterThatEndsLeavesItsExitStatusAndTheTranscript) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    type(QStringLiteral("raise SystemExit(3)"));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().contains(QLatin1String("Exit status: 3")), 10000)
        << transcript().toStdString();
    EXPECT_TRUE(transcript().contains(QLatin1String(">>> raise SystemExit(3)")));
}

// A line typed for an interpreter that ends before it is sent waits at the fresh prompt, and
// Return there runs it in the new interpreter; before, the prompt came after the typed text
// ("1+1>>> ") and the line was lost.
TEST_F(ReplTest, ALineTypedWhenTheInterpreterEndsWaitsAtTheFreshPrompt) {
    show();
    QTRY_VERIFY_WITH_TIMEOUT(atPrimaryPrompt(), 10000);
    KVShellTextView* text = repl->shellTextView();
    const QString flag = folder.filePath(QStringLiteral("go"));
    type(QStringLiteral("import os, time; print('waiting', flush=True); "
                        "exec('while not os.path.exists(%1): time.sleep(0.01)'); os._exit(3)")
             .arg(QStringLiteral("\"%1\"").arg(flag)));
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("\nwaiting\n")), 10000)
        << transcript().toStdString();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("6*7"));
    QFile go(flag);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("waiting\nExit status: 3\n>>> 6*7")), 10000)
        << transcript().toStdString();
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String("\n42\n>>> ")), 10000)
        << transcript().toStdString();
}

TEST_F(ReplTest, AnExecutableThatCannotStartIsReportedInTheTranscript) {
    owner.exePath = folder.filePath(QStringLiteral("no such python"));
    show();
    QTRY_VERIFY_WITH_TIMEOUT(transcript().contains(QLatin1String("Exit status:")), 10000);
}

// An interpreter that ends without a word starts the transcript with its exit status, not
// with a blank line.
TEST_F(ReplTest, AnInterpreterEndingSilentlyStartsTheTranscriptWithItsStatus) {
    const QString silent = folder.filePath(QStringLiteral("silent-python"));
    QFile script(silent);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec /usr/bin/python3 -c 'raise SystemExit(5)'\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    owner.exePath = silent;
    show();
    QTRY_VERIFY_WITH_TIMEOUT(transcript().endsWith(QLatin1String(">>> ")), 10000)
        << transcript().toStdString();
    EXPECT_EQ(transcript(), QStringLiteral("Exit status: 5\n>>> "));
}

TEST(ReplPath, QuotesAndBlanksAroundTheExecutableAreTrimmed) {
    EXPECT_EQ(KVReplViewController::trimmedExePath(QStringLiteral("'/usr/bin/python3'")),
              QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(KVReplViewController::trimmedExePath(QStringLiteral("\"/opt/my python\"")),
              QStringLiteral("/opt/my python"));
    EXPECT_EQ(KVReplViewController::trimmedExePath(QStringLiteral("/usr/bin/python3")),
              QStringLiteral("/usr/bin/python3"));
    // Blanks a paste brought, outside the quotes; those inside are the path's.
    EXPECT_EQ(KVReplViewController::trimmedExePath(QStringLiteral(" /usr/bin/python3\t")),
              QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(KVReplViewController::trimmedExePath(QStringLiteral(" \"/opt/my python \" ")),
              QStringLiteral("/opt/my python "));
}

} // namespace

namespace {

TEST_F(ReplTest, HidingTheStatusBarGivesTheTranscriptTheFullHeight) {
    repl->view()->resize(300, 200);
    auto* container = qobject_cast<KVReplContainerView*>(repl->view());
    ASSERT_NE(container, nullptr);
    for (const bool visible : {true, false, true}) {
        KVUserDefaults::instance().setStatusBarVisible(visible);
        platform::NotificationCenter::instance().post(KVStatusBarVisibleDidChangeNotification);
        const int expected = visible ? 200 - KVReplContainerView::statusBarClassHeight : 200;
        QTRY_VERIFY_WITH_TIMEOUT(repl->sourceView()->height() == expected, 10000);
        EXPECT_EQ(container->statusBar()->isVisible(), visible && container->isVisible());
    }
    EXPECT_EQ(repl->coprocessRunner(), nullptr);
}

} // namespace
