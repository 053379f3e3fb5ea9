// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Parser runtime overhead per token: a grammar that classifies every token by prediction, as
// the Python highlighting grammar does, with 121 memo tables, over a generated 50,000-line
// Python file; once with a delegate that hears every syntax callback (and pops each classified
// token, as the highlighter does) and once with none (every token stays on the assembly).
#include "parsing/parser/GMCombinators.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Times a parser on generated Python text with a grammar that only sorts tokens into words,
// numbers and the rest. The start rule runs the program rule, which repeats the element rule up to
// the end of the input, and each element looks at the next token to pick one of three leaves. Both
// benchmarks go through parse(), which differs only in the delegate it hands to the grammar.
class ClassifyingGrammar : public GMCombinatorParser {
public:
    using GMCombinatorParser::GMCombinatorParser;
    // Each rule uses a table of its own, 0 to 4; the other 116 add to the parser's size without
    // being named by a rule.
    std::array<GMMemoTable, 121> memos;

protected:
    void start() override {
        recoveryPoint(
            GMTokenKindEOF,
            [this] {
                program_();
                matchEOF(true);
            },
            [this] { matchEOF(true); });
    }

private:
    void program_() {
        memo(memos[0], [this] {
            interior(QStringLiteral("program"), [this] {
                // Ends only at the end of the input, so each element must consume a token or the
                // loop would not finish. Empty input gives a program without elements.
                while (!predicts({GMTokenKindEOF}))
                    element_();
            });
        });
    }
    void element_() {
        memo(memos[1], [this] {
            interior(QStringLiteral("element"), [this] {
                // Any covers what Word and Number leave, so no token is without a branch: `x` goes
                // to identifier, `1.5` to number and `=` to other.
                predictChoice(QStringLiteral("element"),
                              {
                                  {{GMTokenKindWord},
                                   [this] {
                                       memo(memos[2], [this] {
                                           leaf(QStringLiteral("identifier"), [this] { matchWord(false); });
                                       });
                                   }},
                                  {{GMTokenKindNumber},
                                   [this] {
                                       memo(memos[3], [this] {
                                           leaf(QStringLiteral("number"), [this] { matchNumber(false); });
                                       });
                                   }},
                                  {{GMTokenKindAny},
                                   [this] {
                                       memo(memos[4], [this] {
                                           leaf(QStringLiteral("other"), [this] { matchAny(false); });
                                       });
                                   }},
                              });
            });
        });
    }
};

class CountingDelegate : public GMParserDelegate {
public:
    std::int64_t events = 0;
    // Answers true whatever the callback, so the parser has no ground to skip a notification and
    // the full cost of listening is measured.
    bool respondsToCallback(GMParserCallback) const override { return true; }
    void parserWillMatchLeaf(GMParser&, const QString&) override { ++events; }
    // As the highlighter does, the leaf's token leaves the assembly once it is classified.
    void parserDidMatchLeaf(GMParser& parser, const QString&) override {
        ++events;
        parser.assembly()->pop();
    }
    void parserWillMatchInterior(GMParser&, const QString&) override { ++events; }
    void parserDidMatchInterior(GMParser&, const QString&) override { ++events; }
};

QString generatedSource(int lines) {
    QString out;
    // A round writes four lines, the last one blank: 50,000 lines take 12,500 rounds. A count that
    // is not a multiple of four is rounded up, so 5 gives 8 lines.
    for (int i = 0; i * 4 < lines; ++i) {
        out += QStringLiteral("def f%1(self, x=1.5, *args):\n").arg(i);
        out += QStringLiteral("    return [y ** 2 for y in range(10) if y % 2 == 0] # note\n");
        // Only the def line goes through arg(), so the percent signs here and in the line above
        // stay as Python operators and formats.
        out += QStringLiteral("    print(\"value: %d\" % x, len(args))\n\n");
    }
    return out;
}

void parse(benchmark::State& state, GMParserDelegate* delegate) {
    // Built once and shared by both benchmarks, outside the timed loop.
    static const QString text = generatedSource(50000);
    ClassifyingGrammar grammar(delegate);
    std::int64_t tokens = 0;
    for (auto _ : state) {
        const QVariant result = grammar.parseStringError(text, nullptr);
        // A QVariant that holds another type, or nothing, gives a null pointer here, which is how
        // a failed parse is told apart.
        if (const auto assembly = result.value<std::shared_ptr<GMAssembly>>())
            tokens += std::int64_t(assembly->objectsConsumed());
        else
            state.SkipWithError("the parse failed");
    }
    // The token count already sums over the iterations, so it is not multiplied by them as the
    // byte count is.
    state.SetItemsProcessed(tokens);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void BM_ClassifyTokensNoDelegate(benchmark::State& state) {
    parse(state, nullptr);
}
BENCHMARK(BM_ClassifyTokensNoDelegate)->Unit(benchmark::kMillisecond);

void BM_ClassifyTokensListeningDelegate(benchmark::State& state) {
    // Lives here and not in parse(), so it outlasts the grammar that points to it and its count
    // can be read afterwards.
    CountingDelegate delegate;
    parse(state, &delegate);
    benchmark::DoNotOptimize(delegate.events);
}
BENCHMARK(BM_ClassifyTokensListeningDelegate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
