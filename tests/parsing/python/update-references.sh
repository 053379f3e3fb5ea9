#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: Korvane developers
# Regenerates the Python grammar's golden traces from tests/parsing/input/python-* with
# korvane-parse. Run it only when a change of the traces is meant, and review the diff:
#
#     tests/parsing/python/update-references.sh [BUILD_DIR]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
tool=$build/tools/korvane-parse/korvane-parse
if [ ! -x "$tool" ]; then
    echo "update-references: no $tool; build the korvane-parse target first" >&2
    exit 1
fi
for input in "$root"/tests/parsing/input/python-*; do
    name=$(basename "$input")
    "$tool" "$input" >"$root/tests/parsing/reference/${name%.*}.ref"
    echo "wrote tests/parsing/reference/${name%.*}.ref"
done
