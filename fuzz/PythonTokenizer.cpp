// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The tokenizer with the Python grammar's set-up: no text crashes or hangs it, and the tokens
// it gives lie inside the text, in order.
#include "fuzz/FuzzSupport.h"
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    const QString text = korvane::fuzz::utf8Text(data, size);
    GMTokenizer tokenizer(text);
    LXPythonParser grammar;
    LXPythonTokenizerSetUp::apply(tokenizer);
    tokenizer.setDelegate(&grammar);
    tokenizer.whitespaceState()->setReportsWhitespaceTokens(true);
    qint64 previousEnd = 0;
    for (const GMTokenPtr& token : tokenizer) {
        const qint64 offset = static_cast<qint64>(token->offset());
        KORVANE_FUZZ_EXPECT(offset >= previousEnd);
        KORVANE_FUZZ_EXPECT(offset + token->stringValue().size() <= text.size());
        previousEnd = offset + 1;
        (void)grammar.tokenKindForToken(*token);
    }
    return 0;
}
