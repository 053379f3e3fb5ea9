// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/runner/KVCodeRunnerDelegate.h"
#include "debug/views/KVShellViewController.h"

#include <QString>

#include <memory>
#include <optional>

class KVReplViewControllerDelegate;
class ZRCoprocessCodeRunner;

// Posted (object: the controller) one main-queue turn after every title change of a REPL tab.
inline const QString KVReplViewControllerTitleDidChangeNotification =
    QStringLiteral("KVReplViewControllerTitleDidChangeNotification");

// A document tab talking to an interactive Python interpreter on a pseudo-terminal. The
// interpreter starts the first time the tab's view is placed in a window and lives as long as
// the controller; each command typed at the ">>>" or "..." prompt is written to it.
class KVReplViewController : public KVShellViewController, public KVCodeRunnerDelegate {
    Q_OBJECT

public:
    explicit KVReplViewController(QObject* parent = nullptr);
    ~KVReplViewController() override;

    KVReplViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVReplViewControllerDelegate* delegate) { m_delegate = delegate; }
    ZRCoprocessCodeRunner* coprocessRunner() const { return m_coprocessRunner.get(); }

    void killCoprocessRunner();
    void viewDidLoad() override;
    void viewDidMoveToWindow() override;
    // Starts the interpreter: the delegate's executable, as the only element of the argument
    // vector, in its working folder and environment.
    void run();
    void append(const QString& string) override;
    QStringList prompts() const override;
    void handleUserCommand(const QString& command) override;
    // The interpreter reads every line typed after its output, at its prompts or for a
    // program's input().
    bool takesInputWithoutPrompt() const override { return m_coprocessRunner && !m_ended; }
    bool takesEndOfInput() const override { return m_coprocessRunner && !m_ended; }
    // Ctrl+D: the interpreter ends, as exit() ends it.
    void endChildInput() override;
    void interruptChild() override { interrupt(); }
    // Several lines pasted at the prompt are sent as a terminal hands them over: the first
    // (after what was typed) at once, each later one typed at the interpreter's next prompt and
    // sent, the part after the last line break left typed.
    bool pasteAtInput(const QString& text) override;
    // Sends SIGINT to the interpreter, which stops the command it runs.
    void interrupt();
    void setTitle(const QString& title);

    // KVCodeRunnerDelegate.
    // The interpreter has ended: a fresh prompt takes the next command, which starts a new one.
    void codeRunnerDidSucceed(const QString&, const QVariant&) override { interpreterDidEnd(); }
    void codeRunnerDidFail(const QString&, const platform::Error&) override { interpreterDidEnd(); }
    void codeRunnerWantsQuit(const QString& identifier) override;
    void codeRunnerMessageFromStdout(const QString& identifier, const QString& text) override;

    // The executable path with the blanks and then the single and double quotes around it trimmed.
    static QString trimmedExePath(const QString& path);

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    void startRunner();
    void interpreterDidEnd();
    // After the interpreter has ended: a new one starts and runs `command` at its first prompt.
    void startNewInterpreterFor(const QString& command);
    // After output that ends in a prompt: the next pasted line is typed there, and sent unless
    // it is the last.
    void typePastedLineAtPrompt(const QString& output);

    KVReplViewControllerDelegate* m_delegate = nullptr;
    std::unique_ptr<ZRCoprocessCodeRunner> m_coprocessRunner;
    bool m_ended = false;
    // The command that started a new interpreter, sent at its first prompt.
    std::optional<QString> m_pendingCommand;
    // The lines of a paste still to be typed at the interpreter's next prompts.
    QStringList m_pastedLines;
};
