// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The code runner's filter of terminal output (control sequences, backspaces, prompts), fed
// in pieces as reads deliver them: no output crashes it or makes it grow beyond its input.
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    static ZRCoprocessCodeRunner runner(nullptr, {QStringLiteral("(Pdb)")}, QStringLiteral("FUZZ"));
    const QString output = korvane::fuzz::utf8Text(data, size);
    const qsizetype piece = korvane::fuzz::pieceLength(data, size);
    QString held;
    for (qsizetype at = 0; at < output.size(); at += piece) {
        const QString read = output.mid(at, piece);
        const qsizetype before = held.size();
        ZRCoprocessCodeRunner::appendApplyingBackspaces(held, read);
        KORVANE_FUZZ_EXPECT(held.size() <= before + read.size());
    }
    const QString shown = ZRCoprocessCodeRunner::withoutTerminalControls(held);
    KORVANE_FUZZ_EXPECT(shown.size() <= held.size());
    (void)runner.isAtPrompt(shown);
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        const platform::Range prompt = runner.rangeOfPromptInLine(line);
        if (prompt.location != platform::NotFound)
            KORVANE_FUZZ_EXPECT(prompt.location + prompt.length <= std::uint64_t(line.size()));
    }
    return 0;
}
