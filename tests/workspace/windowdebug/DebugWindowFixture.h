// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A real project on disk (a project file and its source folder in a temporary folder) opened
// in a real, loaded project window, for the run, debug and breakpoint tests.

#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVShellTextView.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "model/settings/KVUserDefaults.h"
#include "workspace/window/KVMainWindowController.h"
#include "workspace/window/KVRunCoordinator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace korvane::testing {

class DebugWindowFixture : public ::testing::Test {
protected:
    // Generous: a real interpreter starts, and the machine may be busy.
    static constexpr int kWait = 60000;

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_variablesWereVisible = KVUserDefaults::instance().debugLocalVariablesVisible();
        KVUserDefaults::instance().setDebugLocalVariablesVisible(true);
        m_projectDir = m_dir.filePath(QStringLiteral("Demo"));
        ASSERT_TRUE(QDir().mkpath(m_projectDir + QStringLiteral("/source")));
        m_document = std::make_unique<KVDocument>();
        m_document->setSourceDirName(QStringLiteral("source"));
        runAction()->setPythonExePath(QStringLiteral("/usr/bin/python3"));
    }

    void TearDown() override {
        if (m_document) {
            m_document->close();
            QCoreApplication::processEvents();
            m_document.reset();
        }
        QCoreApplication::processEvents();
        KVUserDefaults::instance().setDebugLocalVariablesVisible(m_variablesWereVisible);
    }

    // The source folder, ending with "/".
    QString sourceDir() const { return m_projectDir + QStringLiteral("/source/"); }

    void writeSource(const QString& name, const QByteArray& text) {
        QFile file(sourceDir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Saves the new project (made in SetUp; it runs main.py with /usr/bin/python3) as
    // Demo.korvane, opens it in a loaded window, and shows main.py in a tab when `openMain` is
    // set.
    void openProject(bool openMain = true) {
        bool saved = false;
        m_document->moveToPath(m_projectDir + QStringLiteral("/Demo.korvane"),
                               [&saved](const platform::Result<void>& result) { saved = result.ok(); });
        ASSERT_TRUE(saved);
        m_window = new KVMainWindowController;
        m_document->addWindowController(m_window);
        ASSERT_TRUE(m_window->window());
        m_window->showWindow();
        QCoreApplication::processEvents();
        if (openMain) {
            platform::Error error;
            ASSERT_TRUE(m_window->addTabWithContentsOfURLString(sourceDir() + QStringLiteral("main.py"),
                                                                KVTabModelTypeSourceCodeFile, &error))
                << qPrintable(error.description());
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<KVRunAction> runAction() const {
        return m_document->selectedTarget()->scheme()->runAction();
    }

    void addBreakpoint(quint64 line, bool enabled = true) {
        m_document->breakpoints()->addBreakpoint(
            LXBreakpoint(0, QStringLiteral("main.py"), QString(), line, enabled));
        m_document->setBreakpointsEnabled(true);
    }

    KVConsoleViewController* console() const { return m_window->consoleViewController(); }
    QString consoleText() const {
        return console() && console()->textView() ? console()->textView()->toPlainText() : QString();
    }
    LXViewController* editor() const { return m_window->selectedSourceViewController(); }
    // The line the debugger's mark is on in the selected editor; 0 for none.
    quint64 markedLine() const {
        return editor() && editor()->gutterView() ? editor()->gutterView()->highlightedLineNumber() : 0;
    }
    bool isIdle() const {
        return m_window->runCoordinator()->canRun() && !m_window->canStop() && !m_window->busy();
    }
    // Paused at a stop with the stack and the local variables gathered.
    bool isPausedAndGathered() const {
        return m_window->statusText() == QStringLiteral("Paused…") && m_window->canStop() &&
               m_window->runCoordinator()->canRun() && !m_window->busy() &&
               console()->debugInfo().has_value() &&
               m_window->runCoordinator()->currentConsoleStrategy() ==
                   &m_window->runCoordinator()->strategies().filterConsoleStrategy();
    }
    // The value shown for a local variable in the console's list; none when it is not shown.
    std::optional<QString> localValue(const QString& name) const {
        if (!console()->debugInfo())
            return std::nullopt;
        for (const QVariantMap& row : *console()->debugInfo()) {
            if (row.value(QStringLiteral("name")).toString() == name)
                return row.value(QStringLiteral("value")).toString();
        }
        return std::nullopt;
    }

    // Types the line where the caret goes at the end of the transcript, and presses Return.
    static void typeLine(LXTextView* view, const QString& line) {
        view->setFocus();
        QTextCursor cursor = view->textCursor();
        cursor.movePosition(QTextCursor::End);
        view->setTextCursor(cursor);
        QTest::keyClicks(view, line);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // The debugger waits at its prompt, shown at the console's end.
    bool debuggerWaits() const {
        return m_window->runCoordinator()->state() == KVRunState::AtPrompt &&
               consoleText().endsWith("(Pdb) ");
    }

    QTemporaryDir m_dir;
    bool m_variablesWereVisible = true;
    QString m_projectDir;
    std::unique_ptr<KVDocument> m_document;
    KVMainWindowController* m_window = nullptr; // owned by the document
};

} // namespace korvane::testing
