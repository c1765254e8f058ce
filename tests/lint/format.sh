#!/usr/bin/env bash
# Every C and C++ file of the sources is as .clang-format lays it out (clang-format 14, the version the
# layout was made with; another lays some constructs out otherwise, so the check is skipped there).
# Usage: format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
version=$(clang-format --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "skipped - clang-format 14 is not installed (found: ${version:-none})"
  exit 77
fi
# The tracked files in a checkout; every source file in a release tarball.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h' '*.c')
else
  files=$(find src tests bench -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
fi
[ -n "$files" ] || { echo "no sources found"; exit 1; }
# shellcheck disable=SC2086
clang-format --dry-run --Werror --style=file $files
echo "ok - $(wc -w <<<"$files") files as .clang-format lays them out"
