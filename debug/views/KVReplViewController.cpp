// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVReplViewController.h"

#include "debug/process/ZRPttyCoprocess.h"
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/views/KVReplContainerView.h"
#include "debug/views/KVReplViewControllerDelegate.h"
#include "debug/views/KVShellTextView.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/views/ZRBar.h"
#include "toolkit/views/ZRView.h"

#include <QPointer>
#include <QTextCursor>

#include <algorithm>

KVReplViewController::KVReplViewController(QObject* parent)
    : KVShellViewController(QStringLiteral("KVReplView"), parent) {
    setTitle(QStringLiteral("REPL"));
}

KVReplViewController::~KVReplViewController() {
    m_delegate = nullptr;
    killCoprocessRunner();
}

void KVReplViewController::killCoprocessRunner() {
    if (!m_coprocessRunner)
        return;
    m_coprocessRunner->stop(QString());
    m_coprocessRunner->setDelegate(nullptr);
    m_coprocessRunner.reset();
}

std::unique_ptr<QWidget> KVReplViewController::newView() {
    return std::make_unique<KVReplContainerView>();
}

void KVReplViewController::viewDidLoad() {
    // The container places the editor above its status bar itself.
    buildEditor();
    if (auto* container = qobject_cast<KVReplContainerView*>(view())) {
        container->setStatusBar(new ZRBar(container));
        container->setScrollView(sourceView());
        container->setNeedsLayout();
    }
}

void KVReplViewController::viewDidMoveToWindow() {
    KVShellViewController::viewDidMoveToWindow();
    auto* zrView = qobject_cast<ZRView*>(view());
    if (!zrView || !zrView->hostWindow() || m_coprocessRunner)
        return;
    startRunner();
}

void KVReplViewController::startRunner() {
    m_ended = false;
    m_coprocessRunner = std::make_unique<ZRCoprocessCodeRunner>(
        this, QStringList{QStringLiteral(">>>"), QStringLiteral("...")}, title());
    run();
}

void KVReplViewController::interpreterDidEnd() {
    if (m_ended)
        return;
    // What was typed and not sent to the interpreter that ended is typed again at the fresh
    // prompt, as the command that starts the next one.
    QString typed;
    if (const std::optional<std::uint64_t> start = inputStartWhateverTheSelection(); start && textView()) {
        QTextCursor cursor(textView()->document());
        cursor.setPosition(int(*start));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        typed = cursor.selectedText();
        if (!typed.isEmpty())
            editAsOutput([&cursor] { cursor.removeSelectedText(); });
    }
    m_ended = true;
    m_pendingCommand.reset();
    m_pastedLines.clear();
    // Its exit-status line has been shown; a prompt line takes the next command.
    const QStringList all = prompts();
    if (!all.isEmpty())
        append(all.first() + QLatin1Char(' ') + typed);
}

void KVReplViewController::startNewInterpreterFor(const QString& command) {
    append(tr("The interpreter had ended: a new one starts.") + QLatin1Char('\n'));
    killCoprocessRunner();
    m_pendingCommand = command;
    startRunner();
}

void KVReplViewController::endChildInput() {
    if (m_coprocessRunner && !m_ended)
        m_coprocessRunner->sendEndOfInput();
}

QString KVReplViewController::trimmedExePath(const QString& path) {
    return ZRPttyCoprocess::trimmedOfQuotes(path.trimmed());
}

void KVReplViewController::run() {
    if (!m_coprocessRunner)
        return;
    QString workingDirectory;
    QString exePath;
    QMap<QString, QString> env;
    if (m_delegate) {
        workingDirectory = m_delegate->workingDirectoryPathForRepl(this);
        exePath = m_delegate->pythonExePathForRepl(this);
        env = m_delegate->environmentVariablesPathForRepl(this);
    }
    exePath = trimmedExePath(exePath);
    // The executable alone, handed over as an argument vector: no shell ever reads the path.
    m_coprocessRunner->runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
        QStringList{exePath}, workingDirectory, exePath, env, true, std::nullopt, QString());
}

void KVReplViewController::append(const QString& string) {
    QString s = string;
    // Nothing goes above the first line: an exit-status line in an empty transcript starts it.
    if (const LXTextView* view = textView(); view && view->document()->isEmpty()) {
        while (!s.isEmpty() && (s.front() == u'\n' || s.front() == u'\r'))
            s.remove(0, 1);
    }
    if (const QString* last = history().current()) {
        const QString echo = *last + QStringLiteral("\r\n... ");
        if (!last->isEmpty() && s.startsWith(echo))
            s.remove(0, last->size());
    }
    KVShellViewController::append(s);
}

QStringList KVReplViewController::prompts() const {
    return m_coprocessRunner ? m_coprocessRunner->prompts() : QStringList();
}

void KVReplViewController::handleUserCommand(const QString& command) {
    KVShellViewController::handleUserCommand(command);
    setTitle(QStringLiteral("REPL \u2013 %1").arg(command));
    if (m_ended) {
        startNewInterpreterFor(command);
        return;
    }
    QPointer<KVReplViewController> self = this;
    // Written as the interpreter's input whether it waits at its prompt or a program it runs
    // reads a line.
    platform::runOnMainQueueAfter(0, this, [self, command] {
        if (self && self->m_coprocessRunner)
            self->m_coprocessRunner->sendInput(command);
    });
}

void KVReplViewController::interrupt() {
    m_pastedLines.clear(); // an interrupted paste goes no further
    if (m_coprocessRunner && !m_ended)
        m_coprocessRunner->interrupt();
}

bool KVReplViewController::pasteAtInput(const QString& text) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    LXTextView* view = textView();
    if (!view || !lines.contains(u'\n') || !isOnPromptLine())
        return false;
    m_pastedLines = lines.split(u'\n');
    view->insertPlainText(m_pastedLines.takeFirst());
    textViewDoCommandBySelector(view, QStringLiteral("insertNewline:"));
    return true;
}

void KVReplViewController::typePastedLineAtPrompt(const QString& output) {
    if (m_pastedLines.isEmpty() || !isOnPromptLine())
        return;
    const QStringList all = prompts();
    const bool prompt = std::any_of(all.begin(), all.end(), [&output](const QString& p) {
        return output.endsWith(p) || output.endsWith(p + u' ');
    });
    if (!prompt)
        return; // output of the command the line before started: the prompt comes later
    KVShellViewController::append(m_pastedLines.takeFirst());
    if (!m_pastedLines.isEmpty())
        textViewDoCommandBySelector(textView(), QStringLiteral("insertNewline:"));
}

void KVReplViewController::setTitle(const QString& title) {
    ZRViewController::setTitle(title);
    platform::runOnMainQueueAfter(0, this, [this] {
        platform::NotificationCenter::instance().post(KVReplViewControllerTitleDidChangeNotification, this);
    });
}

void KVReplViewController::codeRunnerWantsQuit(const QString& identifier) {
    if (m_coprocessRunner)
        m_coprocessRunner->stop(identifier);
}

void KVReplViewController::codeRunnerMessageFromStdout(const QString& identifier, const QString& text) {
    Q_UNUSED(identifier);
    append(text);
    if (text.endsWith(QLatin1String(">>>")))
        append(QStringLiteral(" "));
    if (text.endsWith(QLatin1String(">>>")) || text.endsWith(QLatin1String(">>> "))) {
        // A new interpreter's first prompt: the command that started it runs there, shown as
        // if typed.
        if (m_pendingCommand && m_coprocessRunner) {
            const QString command = *std::exchange(m_pendingCommand, std::nullopt);
            appendSentCommand(command);
            m_coprocessRunner->sendInput(command);
        }
    }
    typePastedLineAtPrompt(text);
    platform::runOnMainQueueAfter(0.1, this, [this] {
        LXTextView* view = textView();
        if (!view)
            return;
        // The caret goes to where typing begins, unless it is in what the user types there.
        if (!mayEditAtSelection()) {
            QTextCursor cursor = view->textCursor();
            cursor.movePosition(QTextCursor::End);
            view->setTextCursor(cursor);
        }
        auto* zrView = qobject_cast<ZRView*>(this->view());
        if (zrView && zrView->hostWindow())
            view->setFocus();
    });
}
