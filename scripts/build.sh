#!/usr/bin/env bash
# Installs what is missing and builds into build/ (Ninja, RelWithDebInfo): everything, or with --run
# the program alone (its tests and benchmarks off, and none of their packages installed).
# Usage: build.sh [--run]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh "$@"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
everything=ON
if [ "${1:-}" = --run ]; then everything=OFF; fi
cmake -S . -B build -G Ninja -DGLINTFOLD_WERROR="$werror" -DGLINTFOLD_BUILD_TESTS="$everything" \
  -DGLINTFOLD_BUILD_BENCH="$everything" >/dev/null
cmake --build build --parallel "$(nproc)"
