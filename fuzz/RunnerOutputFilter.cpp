// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The code runner's filter of terminal output (control sequences, backspaces, prompts), fed
// in pieces as reads deliver them: no output crashes it or makes it grow beyond its input. What
// it shows, cut into the console's rows, keeps its text and its own line ends.
#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/runner/ZRTerminalOutput.h"
#include "debug/views/KVShellViewController.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    static ZRCoprocessCodeRunner runner(nullptr, {QStringLiteral("(Pdb)")}, QStringLiteral("FUZZ"));
    const qsizetype piece = korvane::fuzz::pieceLength(data, size);
    const auto* bytes = reinterpret_cast<const char*>(data);
    ZRTerminalOutput terminal;
    QString shown;
    for (qsizetype at = 0; at < qsizetype(size); at += piece) {
        terminal.appendTo(shown,
                          QByteArrayView(bytes + at, std::min<qsizetype>(piece, qsizetype(size) - at)));
        // Every character shown comes from at least one byte read so far.
        KORVANE_FUZZ_EXPECT(shown.size() <= std::min<qsizetype>(at + piece, qsizetype(size)));
    }
    shown += terminal.finish();
    KORVANE_FUZZ_EXPECT(shown.size() <= qsizetype(size));
    (void)runner.isAtPrompt(shown);
    // Rows as narrow as the input's first byte says, continuing a row as long as its second.
    const qsizetype width = size > 0 ? 1 + data[0] % 64 : 1;
    const qsizetype rowLength = size > 1 ? data[1] % (width + 1) : 0;
    std::vector<bool> breaks;
    const QString rows = KVShellViewController::wrappedRows(shown, rowLength, width, &breaks, 1 + width / 4);
    KORVANE_FUZZ_EXPECT(qsizetype(breaks.size()) == rows.count(QLatin1Char('\n')));
    QString joined;
    qsizetype row = rowLength;
    std::size_t next = 0;
    for (const QChar c : rows) {
        if (c != QLatin1Char('\n')) {
            joined += c;
            // A row grows past the width only where a surrogate pair could not be cut.
            KORVANE_FUZZ_EXPECT(++row <= width + 1);
            continue;
        }
        if (!breaks[next++])
            joined += c;
        row = 0;
    }
    KORVANE_FUZZ_EXPECT(joined == shown);
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        const platform::Range prompt = runner.rangeOfPromptInLine(line);
        if (prompt.location != platform::NotFound)
            KORVANE_FUZZ_EXPECT(prompt.location + prompt.length <= std::uint64_t(line.size()));
    }
    return 0;
}
