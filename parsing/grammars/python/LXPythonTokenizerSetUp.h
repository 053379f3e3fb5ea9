// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

class GMTokenizer;

// The tokenizer configuration of the Python grammar: "_" inside words, "-" and "'" outside
// them, "#" comments reported, "//" an operator, Python's operators, numbers and strings as
// the language writes them, and the debugger's "(Pdb)" prompt and "***" error lines. The
// parser applies it at the start of every parse, on the same tokenizer, so applying it again
// changes nothing: every registration is one the tokenizer already holds.
namespace LXPythonTokenizerSetUp {

void apply(GMTokenizer& tokenizer);

// String prefixes and quote forms, in the order the string rules test them.
inline constexpr const char16_t* prefixes[] = {
    u"r", u"u", u"ur", u"R",  u"U",  u"UR", u"Ur", u"uR", u"b",  u"B",  u"br", u"Br", u"bR", u"BR",
    u"f", u"F", u"fr", u"fR", u"Fr", u"FR", u"rf", u"rF", u"Rf", u"RF", u"rb", u"rB", u"Rb", u"RB"};
inline constexpr const char16_t* quotes[] = {u"\"", u"\"\"\"", u"'", u"'''"};

} // namespace LXPythonTokenizerSetUp
