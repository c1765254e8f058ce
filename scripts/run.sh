#!/usr/bin/env bash
# Installs what is missing, builds, and starts Glintfold.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ -x build/src/glintfold ]; then
  exec build/src/glintfold "$@"
fi
echo "Glintfold's core libraries and tests are built; the program itself is not part of this build yet."
