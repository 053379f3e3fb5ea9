// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The console strategies that read the debugger's output, each fed the output in pieces: no
// output crashes them, and a reported stop names a line.
#include "debug/console/KVConsoleStrategyEcho.h"
#include "debug/console/KVConsoleStrategyFilter.h"
#include "debug/console/KVConsoleStrategyLocalVars.h"
#include "debug/console/KVConsoleStrategyPartner.h"
#include "debug/console/KVConsoleStrategyStackTrace.h"
#include "debug/console/KVConsoleStrategyTable.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Stands in for the console side of a strategy: what a strategy prints is kept and handed back
// when it asks for the console text, while the source path and prompt are fixed, so the same input
// gets the same answers.
class Partner : public KVConsoleStrategyPartner {
public:
    QString console;

    QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy*) override { return console; }
    QString sourceDirPathForConsoleStrategy(KVConsoleStrategy*) override {
        return QStringLiteral("/work/Demo/source/");
    }
    QString promptForConsoleStrategy(KVConsoleStrategy*) override { return QStringLiteral("(Pdb)"); }
    void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString& file, quint64,
                                                           bool) override {
        // Only a null string fails here; an empty one that is not null passes.
        KORVANE_FUZZ_EXPECT(!file.isNull());
    }
    void consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) override {
        console += text;
        // Past 65536 characters the last 32768 stay, so a long run stays bounded and the cut is
        // not made again at each print.
        if (console.size() > 1 << 16) // a console keeps its tail
            console = console.right(1 << 15);
    }
    void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString&) override {}
    void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    const QString output = korvane::fuzz::utf8Text(data, size);
    const qsizetype piece = korvane::fuzz::pieceLength(data, size);
    KVConsoleStrategyTable table;
    KVConsoleStrategy* strategies[] = {&table.echoConsoleStrategy(), &table.filterConsoleStrategy(),
                                       &table.stackTraceConsoleStrategy(), &table.localVarsConsoleStrategy()};
    for (KVConsoleStrategy* strategy : strategies) {
        // A new partner for each strategy, so none reads console text another printed.
        Partner partner;
        // The piece length must be at least 1 or the loop would not advance. With 10 characters
        // and pieces of 4, the strategy gets 4, 4 and 2, as mid() stops at the end.
        for (qsizetype at = 0; at < output.size(); at += piece)
            strategy->handleMessagefromStdoutWithPartner(output.mid(at, piece), partner);
        strategy->reset();
    }
    return 0;
}
