#!/usr/bin/env bash
# The repository stands on its own: no file reaches for a folder beside it (a clone has none).
# Usage: standalone.sh SOURCE_DIR
set -euo pipefail
cd "$1"
beside='\.\./'"shared"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  found=$(git grep -n -E "$beside" || true)
else
  found=$(grep -rn -E "$beside" --exclude-dir=build --exclude-dir=.git . || true)
fi
[ -z "$found" ] || { echo "FAIL: files reach outside the repository:"; echo "$found"; exit 1; }
echo "ok - no file reaches for a folder beside the repository"
