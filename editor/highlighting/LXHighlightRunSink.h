// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <cstddef>
#include <cstdint>

class LXSyntaxHighlighter;

// A final run handed out while the text is still being highlighted: where it lies and the
// number of its selector and style in the highlighter's style table (`styleSlots()`).
struct LXStreamedRun {
    std::uint64_t offset;
    std::uint64_t length;
    std::uint32_t slot;
};

// Takes the runs of a highlight as they become final, instead of the highlighter keeping them
// all: a reader that writes them out at once (the command-line highlighter) never holds the
// runs of a large text. The runs come in order and cover the text exactly once, as the kept
// runs do; the style table may have grown between two calls. A highlight that fails (the
// parse gives up) ends without the rest of the runs.
class LXHighlightRunSink {
public:
    virtual ~LXHighlightRunSink() = default;
    virtual void highlighterDidFinishRuns(const LXSyntaxHighlighter& highlighter, const LXStreamedRun* runs,
                                          std::size_t count) = 0;
};
