// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRHeldOutput.h"

#include <gtest/gtest.h>

namespace {

const QStringList pdbPrompts{QStringLiteral("(Pdb)")};
const QByteArray mark = QByteArrayLiteral("\x1b]7717;0123abcd\x07");

// The child's terminal, for the rules that ask whether it reads keys: counts the questions.
struct Terminal {
    bool readsKeys = false;
    int asked = 0;
    std::function<bool()> question() {
        return [this] {
            ++asked;
            return readsKeys;
        };
    }
};

} // namespace

TEST(ZRHeldOutput, StreamingOutputGoesAfterAQuietIntervalOrAtTheLatestAfterTheLatency) {
    ZRHeldOutput output(pdbPrompts, mark, true);
    Terminal terminal;
    EXPECT_EQ(output.wait(0, terminal.question()).timeoutMilliseconds, -1) << "nothing held: wait for output";

    output.append("line one\npart", 1000);
    struct Step {
        qint64 now;
        int timeout;
    };
    // Quiet for 15 ms, but never later than 100 ms after the output began to be held.
    for (const Step& step : {Step{1000, 15}, Step{1050, 15}, Step{1090, 10}, Step{1100, 0}, Step{1300, 0}}) {
        const ZRHeldOutput::Wait wait = output.wait(step.now, terminal.question());
        EXPECT_FALSE(wait.deliverNow);
        EXPECT_FALSE(wait.atPrompt);
        EXPECT_EQ(wait.timeoutMilliseconds, step.timeout) << step.now;
    }
    EXPECT_EQ(terminal.asked, 0) << "output that looks like no prompt never asks the terminal";
    // Whole lines go; the rest waits, its latency counted from the hand-over.
    EXPECT_EQ(output.take(output.quietPieceLength(false), 1300), QStringLiteral("line one\n"));
    EXPECT_EQ(output.text(), QStringLiteral("part"));
    EXPECT_EQ(output.wait(1390, terminal.question()).timeoutMilliseconds, 10);
    EXPECT_EQ(output.quietPieceLength(false), 4) << "without a line end all of it";
}

TEST(ZRHeldOutput, APromptOrAQuestionAsksForInputOnceTheChildWaitsOrAfterItsQuiet) {
    struct Case {
        const char* name;
        bool pausing;
        const char* output;
        bool promptLike;
    };
    const Case cases[] = {
        {"the debugger's prompt", true, "> /p/main.py(1)<module>()\n(Pdb) ", true},
        {"a question", true, "Overwrite? ", true},
        {"a prompt inside a line", true, "(Pdb) is what it prints\n", false},
        {"no pausing", false, "(Pdb) ", false},
        {"only white space", true, " \n ", false},
    };
    for (const Case& c : cases) {
        for (const bool readsKeys : {false, true}) {
            ZRHeldOutput output(pdbPrompts, mark, c.pausing);
            Terminal terminal{readsKeys};
            output.append(c.output, 0);
            const ZRHeldOutput::Wait wait = output.wait(0, terminal.question());
            EXPECT_EQ(wait.deliverNow, c.promptLike && readsKeys) << c.name;
            EXPECT_EQ(wait.atPrompt, c.promptLike) << c.name;
            if (c.promptLike && !readsKeys)
                EXPECT_EQ(wait.timeoutMilliseconds, ZRHeldOutput::promptQuietMilliseconds) << c.name;
            EXPECT_EQ(terminal.asked, c.promptLike ? 1 : 0) << c.name;
            if (c.promptLike)
                EXPECT_EQ(output.quietPieceLength(true), output.text().size()) << c.name;
        }
    }
}

TEST(ZRHeldOutput, OnceTheChildsOwnPromptsAreKnownLookAlikesAreTheProgramsText) {
    {
        // After a line editor was seen waiting, prompt-like text in line mode is the program's.
        ZRHeldOutput output({QStringLiteral(">>>")}, QByteArray(), true);
        Terminal terminal{true};
        output.append(">>> ", 0);
        ASSERT_TRUE(output.wait(0, terminal.question()).deliverNow);
        output.take(output.text().size(), 0);
        terminal.readsKeys = false;
        output.append("print('>>>')\n>>>", 10);
        const ZRHeldOutput::Wait wait = output.wait(10, terminal.question());
        EXPECT_FALSE(wait.atPrompt);
        EXPECT_EQ(wait.timeoutMilliseconds, ZRHeldOutput::outputQuietMilliseconds);
    }
    {
        // Once the debugger marks its prompts, one without the mark in front is a program's;
        // a mark cut between two reads still counts, and it is never shown.
        ZRHeldOutput output(pdbPrompts, mark, true);
        Terminal terminal;
        output.append(mark.left(5), 0);
        output.append(mark.mid(5) + "(Pdb) ", 1);
        EXPECT_EQ(output.text(), QStringLiteral("(Pdb) "));
        EXPECT_TRUE(output.wait(1, terminal.question()).atPrompt);
        output.take(output.text().size(), 50);
        output.append("a program's (Pdb) ", 60);
        EXPECT_FALSE(output.wait(60, terminal.question()).atPrompt);
        output.append("\n" + mark + "(Pdb) ", 61);
        EXPECT_TRUE(output.wait(61, terminal.question()).atPrompt);
    }
}

TEST(ZRHeldOutput, MuchOutputGoesInBoundedPiecesCutAtLineEndsAndNeverInsideACharacter) {
    const qsizetype limit = ZRHeldOutput::heldOutputLimit;
    ZRHeldOutput output(pdbPrompts, mark, false);
    EXPECT_FALSE(output.pieceOverLimit());
    output.append(QByteArray(1000, 'a') + "\n" + QByteArray(limit, 'b'), 0);
    EXPECT_EQ(output.pieceOverLimit(), 1001);
    output.take(1001, 0);
    EXPECT_FALSE(output.pieceOverLimit()) << "at the limit it is still held";

    // No line end: cut at the limit, before a character that would be split there.
    ZRHeldOutput noLines(pdbPrompts, mark, false);
    noLines.append(QByteArray(limit - 1, 'c') + "\xF0\x9F\x90\x8D" + "tail", 0);
    ASSERT_GT(noLines.text().size(), limit);
    EXPECT_EQ(noLines.pieceOverLimit(), limit - 1);
}

TEST(ZRHeldOutput, TheEchoOfInputIsTakenOffTheFrontEvenWhenItComesInPieces) {
    ZRHeldOutput output(pdbPrompts, mark, true);
    *output.pendingEcho() = QStringLiteral("next");
    output.append("ne", 0);
    EXPECT_EQ(output.text(), QStringLiteral("ne")) << "held until it is known whether it is the echo";
    output.append("xt\r\n> /p/main.py(2)\n", 1);
    EXPECT_EQ(output.text(), QStringLiteral("\r\n> /p/main.py(2)\n"));
    // Output that is not the echo ends the wait for it.
    *output.pendingEcho() = QStringLiteral("step");
    output.take(output.text().size(), 2);
    output.append("stop", 3);
    EXPECT_EQ(output.text(), QStringLiteral("stop"));
    EXPECT_TRUE(output.pendingEcho()->isEmpty());
    // The end of the output: what the terminal still carried, then the run's own notice.
    output.append("\x1b[3", 4);
    output.finish(QStringLiteral("\n1 process that the script started still runs.\n"));
    EXPECT_EQ(output.text(), QStringLiteral("stop[3\n1 process that the script started still runs.\n"));
}
