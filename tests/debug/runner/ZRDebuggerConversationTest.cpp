// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRDebuggerConversation.h"

#include "debug/runner/ZRDebuggerCommands.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// An escape sequence opened by ESC ] and closed by BEL, which a terminal takes as a command and
// not as text. Each conversation below gets this one value, so the expected first input can be
// built with promptMarkCommand(mark).
const QByteArray mark = QByteArrayLiteral("\x1b]7717;0123abcd\x07");

// A pause with the child alive and waiting for input. The fields are the text, whether the child
// has ended, whether it waits at a prompt, and its status, which is filled in only for an end, as
// in {QString(), true, false, 256} below.
ZRPauseRecord atPrompt(const QString& output) {
    return {output, false, true, std::nullopt};
}

// Plays the child's side on a thread of its own, as the execute queue does: takes each input
// the conversation writes and answers it with the next of `replies`.
class ScriptedChild {
public:
    // The thread starts here, so a child must be made before the call that writes to it and waits
    // for answers. The replies are copied into the lambda, but `sync` is held by reference and has
    // to outlive this object.
    ScriptedChild(ZRInterpreterSync& sync, QList<ZRPauseRecord> replies)
        : m_thread([this, &sync, replies] {
              for (const ZRPauseRecord& reply : replies) {
                  // One input is taken for each reply, so reply n always answers input n. An empty
                  // result ends the script early and leaves the remaining replies unused.
                  const std::optional<ZRResumeRecord> resume = sync.awaitResume();
                  if (!resume)
                      return;
                  // Recorded before the reply is handed over, so the list keeps the order of
                  // writing even when the input is empty.
                  m_inputs.append(resume->input);
                  sync.pauseWithInfo(reply);
              }
          }) {}
    // A std::thread destroyed while still joinable terminates the process, which would hide a
    // failed ASSERT that left the test early. After inputs() there is nothing left to join, hence
    // the check.
    ~ScriptedChild() {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Once every reply has been taken: the inputs written, in order.
    QStringList inputs() {
        // Joining first means the list is complete and no longer written to, so it needs no lock.
        // A second call would join a finished thread and throw, so a test that looks at several
        // inputs keeps the returned list.
        m_thread.join();
        return m_inputs;
    }

private:
    // Declared before the thread because members are built in this order: the thread may append as
    // soon as it starts.
    QStringList m_inputs;
    std::thread m_thread;
};

// The file is relative, so the commands expected below carry the resolved folder given to start()
// in front of it.
QVariantMap breakpoint(int line, bool enabled) {
    return {{QStringLiteral("file"), QStringLiteral("main.py")},
            {QStringLiteral("lineNumber"), line},
            {QStringLiteral("enabled"), enabled}};
}

} // namespace

TEST(ZRDebuggerConversation, TheFirstPromptSetsTheBreakpointsUnseenBeforeItsStopIsShown) {
    QTemporaryDir dir;
    const QString real = ZRDebuggerCommands::realFolderPath(dir.path());
    ZRInterpreterSync sync;
    ZRDebuggerConversation conversation(sync, {QStringLiteral("(Pdb)")}, mark);
    conversation.start(QVariantList{breakpoint(3, true), breakpoint(9, false)}, dir.path());
    ScriptedChild child(sync,
                        {
                            atPrompt(QStringLiteral("(Pdb) ")), // the prompt mark taken
                            {QStringLiteral("late output\n"), false, false, std::nullopt}, // not the answer
                            atPrompt(QStringLiteral("(Pdb) ")), // the interrupt handler taken
                            atPrompt(QStringLiteral("___PLACED___4___\n(Pdb) ")), // line 3 runs nothing
                            atPrompt(QStringLiteral("Breakpoint 1 at main.py:4\n(Pdb) ")),
                        });
    const QString stop = QStringLiteral("> main.py(1)<module>()\n(Pdb) ");
    // The stop is passed in directly, not through `sync`. The whole exchange with the child
    // happens inside this one call, on the test's thread.
    const ZRDebuggerConversation::Turn turn = conversation.takePause(atPrompt(stop));

    // The line is asked where it stops, and set there; the disabled one is not sent.
    EXPECT_EQ(child.inputs(), (QStringList{ZRDebuggerCommands::promptMarkCommand(mark),
                                           ZRDebuggerCommands::interruptHandlerCommand(), QString(),
                                           ZRDebuggerCommands::placementCommand(real + "/main.py", {3}),
                                           QStringLiteral("break ") + real + "/main.py:4\n"}));
    // One entry for two breakpoints, as the disabled one was never sent. It holds both lines: 4,
    // where the debugger stops, and 3, which was asked for.
    const QList<KVBreakpointPlacement> placed = conversation.takePlacements();
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].line, 4u);
    EXPECT_EQ(placed[0].breakpoint.value("lineNumber").toInt(), 3) << "as given";
    // Only the stop is shown, then what came while the debugger was answered; no answer is.
    ASSERT_EQ(turn.output.size(), 2);
    EXPECT_EQ(turn.output[0].text, stop);
    EXPECT_TRUE(turn.output[0].atPrompt);
    EXPECT_EQ(turn.output[1].text, QStringLiteral("late output\n"));
    EXPECT_FALSE(turn.output[1].atPrompt);
    EXPECT_EQ(turn.next, ZRDebuggerConversation::Turn::Next::WaitAtPrompt);
    EXPECT_TRUE(conversation.atDebuggerPrompt());

    // A program's question is no debugger prompt and sets nothing.
    const ZRDebuggerConversation::Turn question =
        conversation.takePause(atPrompt(QStringLiteral("Your name? ")));
    // The record says "at prompt" here too. Only the text, which lacks "(Pdb)", tells the two
    // apart, and the run still waits for the user's input.
    EXPECT_FALSE(conversation.atDebuggerPrompt());
    EXPECT_EQ(question.next, ZRDebuggerConversation::Turn::Next::WaitAtPrompt);
}

TEST(ZRDebuggerConversation, TheScriptsEndQuitsWithItsStatusAndAnEndDuringTheConversationEndsIt) {
    QTemporaryDir dir;
    {
        SCOPED_TRACE("the debugger would start the script again: the run quits with the script's status");
        ZRInterpreterSync sync;
        ZRDebuggerConversation conversation(sync, {QStringLiteral("(Pdb)")}, mark);
        conversation.start(QVariantList{}, dir.path());
        // Just the two set-up commands need answers, since an empty breakpoint list adds no input.
        ScriptedChild child(sync, {atPrompt(QStringLiteral("(Pdb) ")), atPrompt(QStringLiteral("(Pdb) "))});
        ASSERT_EQ(conversation.takePause(atPrompt(QStringLiteral("(Pdb) "))).next,
                  ZRDebuggerConversation::Turn::Next::WaitAtPrompt);
        EXPECT_EQ(child.inputs().size(), 2) << "no breakpoint to clear or to set";
        EXPECT_EQ(conversation.runStatus(0), 0);
        const ZRDebuggerConversation::Turn end = conversation.takePause(atPrompt(QStringLiteral(
            "The program exited via sys.exit(). Exit status: 3\n> main.py(1)<module>()\n(Pdb) ")));
        EXPECT_EQ(end.next, ZRDebuggerConversation::Turn::Next::Quit);
        ASSERT_EQ(end.output.size(), 1);
        // The text is still shown, but not as a prompt, because the run is about to quit and
        // nobody should type at it.
        EXPECT_FALSE(end.output[0].atPrompt);
        // The status has the form wait() gives, with the exit code in the second byte: 3 becomes
        // 768. It replaces only a status of 0.
        EXPECT_EQ(conversation.runStatus(0), 3 << 8);
        EXPECT_EQ(conversation.runStatus(9), 9) << "a debugger that failed keeps its own status";
    }
    {
        SCOPED_TRACE("the child ends while its breakpoints are set");
        ZRInterpreterSync sync;
        ZRDebuggerConversation conversation(sync, {QStringLiteral("(Pdb)")}, mark);
        conversation.start(QVariantList{breakpoint(3, true)}, dir.path());
        // The third reply, an end with status 256 (exit code 1), comes in place of the placement
        // answer. No "break" follows it, so three inputs are written in all.
        ScriptedChild child(sync, {atPrompt(QStringLiteral("(Pdb) ")),
                                   atPrompt(QStringLiteral("(Pdb) ")),
                                   {QString(), true, false, 256}});
        const ZRDebuggerConversation::Turn turn = conversation.takePause(atPrompt(QStringLiteral("(Pdb) ")));
        EXPECT_EQ(child.inputs().size(), 3);
        EXPECT_EQ(turn.next, ZRDebuggerConversation::Turn::Next::End);
        ASSERT_EQ(turn.output.size(), 1);
        EXPECT_EQ(turn.output[0].text, QStringLiteral("(Pdb) "));
        EXPECT_EQ(conversation.takeEnd().status, 256);
        EXPECT_EQ(conversation.takeEnd().status, -1) << "taken once";
    }
    {
        SCOPED_TRACE("the interpreter's prompts set nothing");
        ZRInterpreterSync sync;
        ZRDebuggerConversation conversation(sync, {QStringLiteral(">>>"), QStringLiteral("...")}, mark);
        // No list at all, unlike an empty one, means that this is not a debugging run. No child is
        // scripted here, so nothing may be written that waits for an answer.
        conversation.start(std::nullopt, dir.path());
        EXPECT_FALSE(conversation.isDebugging());
        const ZRDebuggerConversation::Turn turn = conversation.takePause(atPrompt(QStringLiteral(">>> ")));
        // True for any prompt in the list given to the constructor, so ">>> " counts although
        // isDebugging() is false.
        EXPECT_TRUE(conversation.atDebuggerPrompt());
        EXPECT_EQ(turn.next, ZRDebuggerConversation::Turn::Next::WaitAtPrompt);
    }
}

// Sent again, only the breakpoints set here go (by number), so one the user typed at the prompt
// stays (all go when breakpoints are deactivated); a line whose block runs nothing after it is
// not set, and the debugger's own refusal is kept as the reason.
TEST(ZRDebuggerConversation, BreakpointsSentAgainClearOnlyTheirOwnAndRefusalsAreReported) {
    QTemporaryDir dir;
    const QString real = ZRDebuggerCommands::realFolderPath(dir.path());
    ZRInterpreterSync sync;
    ZRDebuggerConversation conversation(sync, {QStringLiteral("(Pdb)")}, mark);
    conversation.start(QVariantList{breakpoint(2, true)}, dir.path());
    ScriptedChild child(sync, {
                                  atPrompt(QStringLiteral("(Pdb) ")),
                                  atPrompt(QStringLiteral("(Pdb) ")),
                                  atPrompt(QStringLiteral("___PLACED___2___\n(Pdb) ")),
                                  atPrompt(QStringLiteral("Breakpoint 1 at main.py:2\n(Pdb) ")),
                                  // sent again
                                  atPrompt(QStringLiteral("Deleted breakpoint 1 at main.py:2\n(Pdb) ")),
                                  atPrompt(QStringLiteral("___PLACED___0 7___\n(Pdb) ")),
                                  atPrompt(QStringLiteral("*** End of file\n(Pdb) ")),
                                  // deactivated: every one goes, the typed ones too
                                  atPrompt(QStringLiteral("Clear all breaks? ")),
                                  atPrompt(QStringLiteral("Deleted breakpoint 2\n(Pdb) ")),
                              });
    // Uses up the first four replies: mark, handler, placement and "break". The debugger's answer
    // gives the breakpoint number 1, which the later "clear 1" needs.
    conversation.takePause(atPrompt(QStringLiteral("> main.py(1)<module>()\n(Pdb) ")));
    // Taking the placements here also empties the list, so the next one holds only the two sent
    // again.
    EXPECT_EQ(conversation.takePlacements().size(), 1);
    // Both lines are in one file and are asked in one command. The answer "0 7" is matched by
    // position: 5 has no place and is dropped, 7 stays 7 and goes on to "break".
    conversation.setBreakpoints(QVariantList{breakpoint(5, true), breakpoint(7, true)});
    ASSERT_TRUE(conversation.sendBreakpoints());
    const QList<KVBreakpointPlacement> placed = conversation.takePlacements();
    // With `true` the numbers no longer matter: a bare "clear" is sent, and its question is
    // answered with "yes".
    conversation.setBreakpoints(QVariantList(), true);
    ASSERT_TRUE(conversation.sendBreakpoints());
    const QStringList inputs = child.inputs();
    // Four inputs for the first stop, three for the second sending and two for the deactivation.
    ASSERT_EQ(inputs.size(), 9);
    EXPECT_EQ(inputs[7], QStringLiteral("clear\n"));
    EXPECT_EQ(inputs[8], QStringLiteral("yes\n"));
    EXPECT_EQ(inputs[4], QStringLiteral("clear 1\n"));
    EXPECT_EQ(inputs[5], ZRDebuggerCommands::placementCommand(real + "/main.py", {5, 7}));
    EXPECT_EQ(inputs[6], QStringLiteral("break ") + real + "/main.py:7\n");
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed[0].line, 0u);
    EXPECT_TRUE(placed[0].refusal.isEmpty()) << "no line after it runs in its block";
    EXPECT_EQ(placed[1].line, 0u);
    // The refusal is kept without its leading "*** ", and the line is 0 because nothing was set.
    EXPECT_EQ(placed[1].refusal, QStringLiteral("End of file"));
}
