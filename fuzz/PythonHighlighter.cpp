// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The Python grammar through the highlighter, with the default theme: no text crashes it, and
// every run lies inside the text.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Runs the highlighter with the "py" grammar over arbitrary bytes decoded as text and checks the
// bounds of each run it returns. The provider answers with styles loaded from the default theme on
// the first request and kept for later inputs, whatever grammar name is asked for.
class ThemeProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override {
        static const LXThemeStyles styles =
            KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath() + QLatin1Char('/') +
                                            KVThemeManager::filenameForThemeName(QStringLiteral("Default")))
                ->attributes();
        return styles;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Gui);
    const QString text = korvane::fuzz::utf8Text(data, size);
    ThemeProvider provider;
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    if (!runs)
        return 0;
    // The offset is tested before the subtraction, which is unsigned: in a text of 10 characters,
    // offset 8 leaves room for length 2, but offset 11 would wrap to a huge limit.
    for (const LXHighlightRun& run : *runs)
        KORVANE_FUZZ_EXPECT(run.offset <= std::uint64_t(text.size()) &&
                            run.length <= std::uint64_t(text.size()) - run.offset);
    return 0;
}
