// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The code runner's filter of terminal output (control sequences, backspaces, prompts), fed
// in pieces as reads deliver them: no output crashes it or makes it grow beyond its input.
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/runner/ZRTerminalOutput.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    static ZRCoprocessCodeRunner runner(nullptr, {QStringLiteral("(Pdb)")}, QStringLiteral("FUZZ"));
    const qsizetype piece = korvane::fuzz::pieceLength(data, size);
    const auto* bytes = reinterpret_cast<const char*>(data);
    ZRTerminalOutput terminal;
    QString shown;
    for (qsizetype at = 0; at < qsizetype(size); at += piece) {
        terminal.appendTo(shown, QByteArrayView(bytes + at, std::min<qsizetype>(piece, qsizetype(size) - at)));
        // Every character shown comes from at least one byte read so far.
        KORVANE_FUZZ_EXPECT(shown.size() <= std::min<qsizetype>(at + piece, qsizetype(size)));
    }
    shown += terminal.finish();
    KORVANE_FUZZ_EXPECT(shown.size() <= qsizetype(size));
    (void)runner.isAtPrompt(shown);
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        const platform::Range prompt = runner.rangeOfPromptInLine(line);
        if (prompt.location != platform::NotFound)
            KORVANE_FUZZ_EXPECT(prompt.location + prompt.length <= std::uint64_t(line.size()));
    }
    return 0;
}
