#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest, then every fuzz target for a
# few seconds. Tests that need an X server start their own Xvfb and D-Bus session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 600 "$@"
./scripts/fuzz.sh "${GLINTFOLD_FUZZ_SECONDS:-10}"
