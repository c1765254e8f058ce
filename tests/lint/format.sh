#!/usr/bin/env bash
# Every tracked C and C++ file is as .clang-format lays it out.
# Usage: format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
files=$(git ls-files '*.cpp' '*.h' '*.c')
[ -n "$files" ] || { echo "no sources found (not a git checkout?)"; exit 1; }
# shellcheck disable=SC2086
clang-format --dry-run --Werror --style=file $files
echo "ok - $(wc -w <<<"$files") files as .clang-format lays them out"
