// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Adds the built-in module "korvane_names" to the interpreter about to start (call it before
// the interpreter is initialised). Its `used_names(tree)` lists every leaf of type "name" of a
// parsed syntax tree by its text, each list in the tree's order: the index parso builds with a
// recursive walk in Python after each parse of the edited file, which is a large share of a
// completion question in a long file; the walk here gives the same lists.
void KVAddPythonNameIndexModule();
