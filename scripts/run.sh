#!/usr/bin/env bash
# Installs what is missing, builds, and starts Glintfold (it stays in the tray; arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --run
exec build/src/glintfold "$@"
