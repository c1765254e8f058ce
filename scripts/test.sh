#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest. Tests that need an X server
# start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 600 "$@"
