# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: Korvane developers
"""Completion and go-to-definition answers for the editor, computed with jedi.

The application calls the two functions below from its embedded interpreter.
Positions come from the editor, which counts characters in UTF-16 code units;
they are turned into jedi's positions (1-based lines, columns in code points)
here. Answers never raise: a position or source jedi cannot handle answers an
empty list or None.
"""

import jedi


def _text(value):
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    return value if isinstance(value, str) else ""


def _utf16_prefix(text, units):
    """The start of `text` that spans `units` UTF-16 code units."""
    data = text.encode("utf-16-le", "surrogatepass")
    return data[: max(0, units) * 2].decode("utf-16-le", "ignore")


def _position(source, line, col):
    """jedi's (line, column) for a 1-based line and a UTF-16 column, or None."""
    lines = source.split("\n")
    if line < 1 or line > len(lines):
        return None
    text = lines[line - 1].rstrip("\r")
    column = len(_utf16_prefix(text, col))
    return line, min(column, len(text))


def _position_of_index(source, index):
    """jedi's (line, column) of a UTF-16 index into the source, or None."""
    if index < 0:
        return None
    before = _utf16_prefix(source, index)
    if len(before.encode("utf-16-le", "surrogatepass")) != index * 2:
        return None  # past the end
    line = before.count("\n") + 1
    return line, len(before) - (before.rfind("\n") + 1)


def _template(completion):
    """'name(${a}, ${b})' for a callable with required parameters, 'name()'
    for one without, or the plain name for everything else."""
    name = completion.name
    if completion.type not in ("function", "class"):
        return name
    try:
        signatures = completion.get_signatures()
    except Exception:
        return name
    if not signatures:
        return name
    params = []
    for param in signatures[0].params:
        text = param.to_string()
        if "=" in text or text.startswith("*") or param.name in ("self", "cls", "/"):
            continue
        params.append("${%s}" % param.name)
    return "%s(%s)" % (name, ", ".join(params))


def _script(source, path):
    return jedi.Script(_text(source), path=_text(path) or None)


def findCompletions(source, line, col, path, lineStartIndex, insertionIndex, selectionIndex):
    """The completion texts at the caret: a list of str."""
    source = _text(source)
    # The caret index is exact; the line and column serve when it is not usable.
    position = _position_of_index(source, selectionIndex) or _position(source, line, col)
    if position is None:
        return []
    try:
        completions = _script(source, path).complete(*position)
    except Exception:
        return []
    answer = []
    for completion in completions:
        try:
            answer.append(_template(completion))
        except Exception:
            answer.append(completion.name)
    return answer


def findDefinition(source, line, col, path):
    """'path:line' of the definition of the name at the position, or None."""
    source = _text(source)
    position = _position(source, line, col)
    if position is None:
        return None
    try:
        names = _script(source, path).goto(*position, follow_imports=True)
    except Exception:
        return None
    for name in names:
        if name.in_builtin_module() or name.module_path is None or name.line is None:
            continue
        return "%s:%d" % (name.module_path, name.line)
    return None
