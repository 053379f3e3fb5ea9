#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: Korvane developers
"""Turns tools/data/python-kinds.tsv into the C++ tables of the Python highlighting grammar.

Run by hand after editing the data file; the output is committed:

    tools/gen-python-tables.py            # writes the files below in parsing/grammars/python/
    tools/gen-python-tables.py --check    # fails when the committed output is out of date

It writes LXPythonTables.{h,cpp} (kinds, literals, groups, rule ids and names) and, for the
class LXPythonParser, LXPythonParserRules.inc (the members of every rule: body, memo entry and
memo table) and LXPythonParserRules.cpp (every memo entry, the bodies of the one-token leaf
rules and the table from a kind to the entry of its leaf rule). The other rule bodies are
written by hand in LXPythonParser.cpp.

The grammar's rule list (names, leaf or interior, and the kind of each one-token leaf rule) is
kept here beside the data, so that the rule ids, the rule names the themes select on and the
kind tables come from one place.
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tools", "data", "python-kinds.tsv")
OUT_DIR = os.path.join(ROOT, "parsing", "grammars", "python")

FIRST_KIND = 14
# Kinds 14 to 358 keep their numbers; kinds added later follow on from 359.
FIXED_KINDS = 345

# Groups in the order of the data file, with the C++ enumerator for each.
GROUPS = [
    ("keyword", "Keyword"),
    ("definition", "Definition"),
    ("constant", "Constant"),
    ("languageVariable", "LanguageVariable"),
    ("languageFunction", "LanguageFunction"),
    ("builtin", "Builtin"),
    ("braces", "Braces"),
    ("separators", "Separators"),
    ("tripleQuote", "TripleQuote"),
    ("pdbPrompt", "PdbPrompt"),
    ("docString", "DocString"),
    ("prefixedString", "PrefixedString"),
]

# Built-in token kinds that some one-token leaf rules match.
BUILT_IN_KINDS = {"Number": 1, "QuotedString": 2, "Symbol": 3, "Word": 4, "Comment": 6}

BUILT_IN_KIND_NAMES = {1: "GMTokenKindNumber", 2: "GMTokenKindQuotedString", 3: "GMTokenKindSymbol",
                       4: "GMTokenKindWord", 6: "GMTokenKindComment"}

# Leaf rules whose token is a built-in kind rather than a grammar literal.
BUILT_IN_LEAVES = [
    ("identifier", "Word"),
    ("number", "Number"),
    ("comment", "Comment"),
    ("operators", "Symbol"),
    ("functionParam", "Word"),
]

# Leaf rules written by hand: className and functionName also take built-in names, pdbError
# tests its text.
HAND_LEAVES = ["className", "functionName", "pdbError"]

# Interior rules, written by hand on the combinator layer.
INTERIOR = [
    "program", "element", "constant", "languageFunction", "keyword", "builtin", "definition",
    "classDef", "classParams", "anyClassParam", "inheritedClass", "functionDef",
    "functionNameAny", "functionParams", "anyFunctionParam", "kwarg",
    "functionParamOptDefault", "defaultValue", "literal", "braces", "separators",
    "string", "tripleQuote",
]


def read_rows():
    rows = []
    with open(DATA, encoding="utf-8") as f:
        header_seen = False
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if not header_seen:
                if fields != ["kind", "literal", "group", "rule"]:
                    sys.exit(f"{DATA}:{number}: expected the header line")
                header_seen = True
                continue
            if len(fields) != 4:
                sys.exit(f"{DATA}:{number}: expected 4 tab-separated fields")
            kind, literal, group, rule = fields
            rows.append((int(kind), literal, group, None if rule == "-" else rule, number))
    return rows


def check_rows(rows):
    errors = []
    kinds = [r[0] for r in rows]
    literals = [r[1] for r in rows]
    if len(rows) < FIXED_KINDS:
        errors.append(f"{len(rows)} kinds, expected at least {FIXED_KINDS}")
    if sorted(kinds) != list(range(FIRST_KIND, FIRST_KIND + len(rows))):
        errors.append(f"kinds are not exactly {FIRST_KIND} to {FIRST_KIND + len(rows) - 1}, each once")
    if len(set(literals)) != len(literals):
        errors.append("a literal appears twice")
    group_names = [g for g, _ in GROUPS]
    seen_order = []
    for kind, literal, group, rule, number in rows:
        if group not in group_names:
            errors.append(f"line {number}: unknown group {group}")
        elif not seen_order or seen_order[-1] != group:
            if group in seen_order:
                errors.append(f"line {number}: group {group} is split")
            seen_order.append(group)
        if "\t" in literal or not literal:
            errors.append(f"line {number}: bad literal")
    leaf_rules = [r[3] for r in rows if r[3]]
    if len(set(leaf_rules)) != len(leaf_rules):
        errors.append("a leaf rule matches two kinds")
    if errors:
        sys.exit("python-kinds.tsv: " + "; ".join(errors))


def cpp_u16(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            out.append(f"\\u{ord(ch):04x}")
    return 'u"' + "".join(out) + '"'


def constant_name(literal):
    return "constant" + literal


def rule_list(rows):
    """Every rule as (name, is_leaf, kind or None); kind is set for one-token leaf rules."""
    rules = [(name, False, None) for name in INTERIOR]
    rules += [(name, True, BUILT_IN_KINDS[kind]) for name, kind in BUILT_IN_LEAVES]
    rules += [(name, True, None) for name in HAND_LEAVES]
    rules += [(r[3], True, r[0]) for r in rows if r[3]]
    return rules


HEADER = """// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Generated by tools/gen-python-tables.py from tools/data/python-kinds.tsv. Do not edit.
"""


def write_header(rows, rules):
    kind_count = len(rows)
    lines = [HEADER, "#pragma once", "", "#include <cstdint>", ""]
    lines.append("// The token kinds, groups and rules of the Python highlighting grammar.")
    lines.append("namespace LXPythonTables {")
    lines.append("")
    lines.append(f"inline constexpr std::int64_t firstKind = {FIRST_KIND};")
    lines.append(f"inline constexpr std::int64_t lastKind = {FIRST_KIND + kind_count - 1};")
    lines.append(f"inline constexpr int kindCount = {kind_count};")
    lines.append("")
    lines.append("// The rule that tests a grammar kind; None for the built-in kinds.")
    lines.append("enum class Group : std::uint8_t {")
    lines.append("    None,")
    for _, enum in GROUPS:
        lines.append(f"    {enum},")
    lines.append("};")
    lines.append("")
    lines.append("// Every rule of the grammar; the names are the selectors a theme styles.")
    lines.append("enum class Rule : std::uint8_t {")
    for name, _, _ in rules:
        lines.append(f"    {name},")
    lines.append("};")
    lines.append(f"inline constexpr int ruleCount = {len(rules)};")
    lines.append("")
    lines.append("struct KindEntry {")
    lines.append("    std::int64_t kind;")
    lines.append("    const char16_t* literal;")
    lines.append("    Group group;")
    lines.append("};")
    lines.append("")
    lines.append("struct RuleEntry {")
    lines.append("    const char* name;")
    lines.append("    bool isLeaf;")
    lines.append("    // The kind a one-token leaf rule matches; 0 for the others.")
    lines.append("    std::int64_t kind;")
    lines.append("};")
    lines.append("")
    lines.append("// The grammar kinds, grouped, each group in the order its rule tests them.")
    lines.append("extern const KindEntry kinds[kindCount];")
    lines.append("// The rules, indexed by Rule.")
    lines.append("extern const RuleEntry rules[ruleCount];")
    lines.append("")
    lines.append(f"// The group of a kind: Group::None outside {FIRST_KIND} to {FIRST_KIND + kind_count - 1}.")
    lines.append("Group groupOf(std::int64_t kind);")
    lines.append("")
    lines.append("inline const RuleEntry& rule(Rule r) { return rules[static_cast<int>(r)]; }")
    lines.append("")
    lines.append("// Kinds the hand-written rules name, after the leaf rule that matches them.")
    lines.append("namespace Kind {")
    for kind, literal, group, rule, _ in sorted(rows, key=lambda r: r[0]):
        if rule:
            lines.append(f"inline constexpr std::int64_t {rule} = {kind};")
        elif group == "constant":
            lines.append(f"inline constexpr std::int64_t {constant_name(literal)} = {kind};")
    lines.append("} // namespace Kind")
    lines.append("")
    lines.append("} // namespace LXPythonTables")
    return "\n".join(lines) + "\n"


def write_source(rows, rules):
    enums = dict(GROUPS)
    lines = [HEADER, '#include "parsing/grammars/python/LXPythonTables.h"', ""]
    lines.append("namespace LXPythonTables {")
    lines.append("")
    lines.append("const KindEntry kinds[kindCount] = {")
    for kind, literal, group, _, _ in rows:
        lines.append(f"    {{{kind}, {cpp_u16(literal)}, Group::{enums[group]}}},")
    lines.append("};")
    lines.append("")
    lines.append("const RuleEntry rules[ruleCount] = {")
    for name, is_leaf, kind in rules:
        lines.append(f'    {{"{name}", {"true" if is_leaf else "false"}, {kind or 0}}},')
    lines.append("};")
    lines.append("")
    by_kind = {r[0]: enums[r[2]] for r in rows}
    lines.append("namespace {")
    lines.append("// Indexed by kind minus firstKind.")
    lines.append("const Group groupByKind[kindCount] = {")
    for kind in range(FIRST_KIND, FIRST_KIND + len(rows)):
        lines.append(f"    Group::{by_kind[kind]}, // {kind}")
    lines.append("};")
    lines.append("} // namespace")
    lines.append("")
    lines.append("Group groupOf(std::int64_t kind)")
    lines.append("{")
    lines.append("    if (kind < firstKind || kind > lastKind)")
    lines.append("        return Group::None;")
    lines.append("    return groupByKind[kind - firstKind];")
    lines.append("}")
    lines.append("")
    lines.append("} // namespace LXPythonTables")
    return "\n".join(lines) + "\n"


def write_rules_inc(rules):
    lines = [HEADER]
    lines.append("// Included inside class LXPythonParser: for every rule its body (x_body), its memo")
    lines.append("// entry (x_, the way every use of the rule goes) and its memo table (x_memo).")
    lines.append("public:")
    for name, _, _ in rules:
        lines.append(f"    GMMemoTable {name}_memo;")
    lines.append("")
    lines.append("private:")
    for name, _, _ in rules:
        lines.append(f"    void {name}_();")
        lines.append(f"    void {name}_body();")
    return "\n".join(lines) + "\n"


def write_rules_cpp(rows, rules):
    lines = [HEADER, '#include "parsing/grammars/python/LXPythonParser.h"', ""]
    lines.append("using LXPythonTables::Rule;")
    lines.append("namespace Kind = LXPythonTables::Kind;")
    lines.append("")
    lines.append("// Memo entries.")
    for name, _, _ in rules:
        lines.append(f"void LXPythonParser::{name}_() {{ memo({name}_memo, [this] {{ {name}_body(); }}); }}")
    lines.append("")
    lines.append("// One-token leaf rules.")
    for name, is_leaf, kind in rules:
        if is_leaf and kind:
            token = f"Kind::{name}" if kind >= FIRST_KIND else BUILT_IN_KIND_NAMES[kind]
            lines.append(f"void LXPythonParser::{name}_body() {{ leaf(ruleName(Rule::{name}), [this] {{ keep({token}); }}); }}")
    lines.append("")
    leaf_by_kind = {kind: name for name, is_leaf, kind in rules if is_leaf and kind and kind >= FIRST_KIND}
    lines.append("// The memo entry of the leaf rule that matches each grammar kind, indexed by kind minus 14.")
    lines.append("const LXPythonParser::RuleEntry LXPythonParser::leafEntryByKind[LXPythonTables::kindCount] = {")
    for kind in range(FIRST_KIND, FIRST_KIND + len(rows)):
        name = leaf_by_kind.get(kind)
        lines.append(f"    &LXPythonParser::{name}_," if name else "    nullptr,")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail when the output is out of date")
    args = parser.parse_args()
    rows = read_rows()
    check_rows(rows)
    rules = rule_list(rows)
    outputs = {
        os.path.join(OUT_DIR, "LXPythonTables.h"): write_header(rows, rules),
        os.path.join(OUT_DIR, "LXPythonTables.cpp"): write_source(rows, rules),
        os.path.join(OUT_DIR, "LXPythonParserRules.inc"): write_rules_inc(rules),
        os.path.join(OUT_DIR, "LXPythonParserRules.cpp"): write_rules_cpp(rows, rules),
    }
    stale = []
    for path, text in outputs.items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == text:
            continue
        if args.check:
            stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        sys.exit("out of date: " + ", ".join(os.path.relpath(p, ROOT) for p in stale))


if __name__ == "__main__":
    main()
