// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

// Reads the debugger's prompt "(Pdb)" as one symbol where a line begins with it (at the start
// of the text or after a line end); every other "(" goes to the fallback, so that code such as
// `class Debugger(Pdb):` reads as code.
class LXPdbPromptState final : public GMTokenizerState {
public:
    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
};
