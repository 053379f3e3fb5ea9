// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The theme stylesheet parser with its assembler: no text crashes it; a text that does not
// parse gives an error record.
#include "fuzz/FuzzSupport.h"
#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Gui);
    LXMiniCSSAssembler assembler;
    LXMiniCSSParser parser(&assembler);
    platform::Error error;
    const QVariant result = parser.parseStringError(korvane::fuzz::utf8Text(data, size), &error);
    if (!result.isValid())
        KORVANE_FUZZ_EXPECT(!error.domain.isEmpty());
    for (const auto& style : assembler.attributes())
        KORVANE_FUZZ_EXPECT(style != nullptr);
    return 0;
}
