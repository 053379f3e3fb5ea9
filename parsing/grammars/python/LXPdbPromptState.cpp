// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXPdbPromptState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

GMTokenPtr LXPdbPromptState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin,
                                                                      GMTokenizer& t) {
    static const QString prompt = QStringLiteral("(Pdb)");
    const std::uint64_t start = r.offset() > 0 ? r.offset() - 1 : 0;
    // Only a text read from a string can be looked at behind the "(": from a stream, just its
    // very beginning counts as a line start.
    bool lineStart = start == 0;
    if (!lineStart && r.hasString()) {
        const char16_t before = r.string().at(qsizetype(start) - 1).unicode();
        lineStart = before == u'\n' || before == u'\r';
    }
    if (cin == '(' && lineStart) {
        qsizetype matched = 1;
        while (matched < prompt.size() && r.read() == prompt.at(matched).unicode())
            ++matched;
        if (matched == prompt.size()) {
            GMTokenPtr token =
                GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeSymbol, prompt, 0);
            token->setOffset(start);
            return token;
        }
        r.setOffset(start + 1);
    }
    GMTokenizerState* f = nextTokenizerStateForTokenizer(cin, t);
    return f && f != this ? f->nextTokenFromReaderStartingWithTokenizer(r, cin, t) : nullptr;
}
